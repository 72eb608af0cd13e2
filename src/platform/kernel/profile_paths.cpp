#include "platform/kernel/profile_paths.h"

#include "platform/dos/host_names.h"

#include <sys/stat.h>

namespace zorv {

namespace {

bool exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::string profile_host_path(dos::DosFileSystem& system, std::string_view name)
{
    std::string host = dos::program_host_path(system, name);
    if (exists(host))
        return host;
    std::size_t cut = name.find_last_of("\\/:");
    if (cut == std::string_view::npos)
        return host;
    // The directory must exist; the file is made there under its own name.
    std::string directory(name.substr(0, cut + 1));
    std::string host_directory = dos::program_host_path(system, directory + ".");
    if (!exists(host_directory))
        return host;
    return host_directory + "/" + std::string(name.substr(cut + 1));
}

} // namespace zorv
