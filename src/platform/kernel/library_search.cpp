/*
 * A library name is tried against a fixed sequence of places, and the first hit ends the search.
 * DOS and the module table answer for the current directory and the built-in modules; the other
 * places are host folders checked without regard to case.
 */
#include "platform/kernel/library_search.h"

#include "platform/dos/host_names.h"
#include "platform/platform.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zorv {

namespace {

// A host folder holds the file under any case of its name.
bool host_folder_holds(const std::string& folder, std::string_view file_name, const OemCodePage& oem)
{
    // A name with a path in it matches in no folder, and an empty folder would otherwise turn into
    // the host's root directory.
    if (folder.empty() || file_name.find_first_of("/\\") != std::string_view::npos)
        return false;
    std::error_code ec;
    const std::string found = dos::find_host_path(folder + "/" + std::string(oem.to_utf8(file_name)), oem);
    // The error code form makes a missing or unreadable path count as false instead of throwing.
    return std::filesystem::is_regular_file(found, ec);
}

std::string runtime_folder()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

} // namespace

bool LibraryFileSearch(Platform& platform, std::string_view file_name, std::string_view module_name)
{
    const OemCodePage& oem = platform.oem();
    // The current directory of the current drive.
    if (platform.dos().holds_file(oem.AnsiToOem(file_name)))
        return true;
    const std::string& windows = platform.profile().windows_dir();
    if (host_folder_holds(windows, file_name, oem))
        return true;
    // The module table is asked first, because built-in modules need no file in the folder.
    if (platform.modules().find(file_name) || host_folder_holds(windows + "/SYSTEM", file_name, oem))
        return true;
    if (module_name == "ZORVAN" && host_folder_holds(runtime_folder(), file_name, oem))
        return true;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            // Without a colon the substr takes the last entry whole. Empty entries, as in
            // "/a::/b", are passed over by the folder check.
            const std::size_t colon = rest.find(':');
            const std::string folder(rest.substr(0, colon));
            if (host_folder_holds(folder, file_name, oem))
                return true;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    return false;
}

} // namespace zorv
