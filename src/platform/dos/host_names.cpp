/*
 * Translates paths between the host and the DOS drives. Towards the host, a path is either matched
 * against real folders one component at a time, or parsed by the DosFileSystem and resolved by the
 * HostDrive it names. Towards DOS, a host path is compared with the root of each host drive. Paths
 * on drives that are not a HostDrive have no host path, so those lookups come back empty.
 */
#include "platform/dos/host_names.h"

#include "platform/dos/host_drive.h"

#include <dirent.h>
#include <sys/stat.h>

namespace zorv::dos {

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string folded(std::string_view host_name, const OemCodePage& oem)
{
    return oem.upper(oem.from_utf8(host_name));
}

// The entry of `folder` that is `name` without regard to case; `name` itself when none is.
std::string match_in_folder(const std::string& folder, const std::string& name, const OemCodePage& oem)
{
    // An exact name wins over one that differs only in case, so with both "Readme" and "README"
    // present the one asked for is used.
    if (name == "." || name == ".." || exists(folder + "/" + name))
        return name;
    std::string found = name;
    if (DIR* d = ::opendir(folder.c_str())) {
        const std::string wanted = folded(name, oem);
        // When several entries differ only in case, the first one readdir delivers is taken, and
        // that order is up to the host.
        while (dirent* e = ::readdir(d)) {
            if (folded(e->d_name, oem) == wanted) {
                found = e->d_name;
                break;
            }
        }
        ::closedir(d);
    }
    return found;
}

} // namespace

std::string find_host_path(std::string_view path, const OemCodePage& oem)
{
    std::string given(path);
    // Tried before backslashes are converted, since a backslash is a legal character in a host
    // file name.
    if (given.empty() || exists(given))
        return given;
    std::string p = given;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    const bool absolute = p[0] == '/';
    std::string out = absolute ? "/" : "";
    std::size_t i = absolute ? 1 : 0;
    while (i <= p.size()) {
        std::size_t slash = p.find('/', i);
        if (slash == std::string::npos)
            slash = p.size();
        std::string part = p.substr(i, slash - i);
        if (!part.empty()) {
            std::string folder = out.empty() ? "." : out;
            if (!out.empty() && out.back() != '/')
                out += '/';
            // A component without a match is kept as given, so a path to a missing file still
            // comes back: "Games\new.txt" beside a folder "GAMES" gives "GAMES/new.txt".
            out += match_in_folder(folder, part, oem);
        }
        i = slash + 1;
    }
    return out.empty() ? given : out;
}

std::optional<std::string> program_host_path(DosFileSystem& system, std::string_view name)
{
    // Without a drive letter the name is taken as a UTF-8 host path, and the result may not exist.
    if (name.size() < 2 || name[1] != ':')
        return find_host_path(name, system.oem());
    auto full = system.parse(system.oem().from_utf8(name));
    if (!full)
        return std::nullopt;
    auto* host = dynamic_cast<HostDrive*>(system.drive(full.value.drive));
    if (!host)
        return std::nullopt;
    auto resolved = host->host_path(full.value.components, NameMode::long_names);
    if (!resolved)
        return std::nullopt;
    return resolved.value;
}

std::string current_host_folder(DosFileSystem& system)
{
    auto full = system.parse(".");
    if (!full)
        return {};
    auto* host = dynamic_cast<HostDrive*>(system.drive(full.value.drive));
    if (!host)
        return {};
    auto resolved = host->host_path(full.value.components, NameMode::long_names);
    return resolved ? resolved.value : std::string();
}

} // namespace zorv::dos

namespace zorv::dos {

// Drives are tried from A: upwards and the first root containing the path wins, even if a later
// root is deeper. Returns an empty string when none does.
std::string dos_path_of_host(DosFileSystem& system, const std::string& host_path)
{
    for (int d = 0; d < drive_count; ++d) {
        auto* host = dynamic_cast<HostDrive*>(system.drive(d));
        if (!host)
            continue;
        const std::string& root = host->root();
        std::string rest;
        // The character after the root must be a slash: root "/dos" holds "/dos/a" but not
        // "/dosbox/a".
        if (host_path == root)
            rest = "";
        else if (host_path.size() > root.size() && host_path.compare(0, root.size(), root) == 0
            && (host_path[root.size()] == '/' || root == "/"))
            rest = host_path.substr(root == "/" ? 1 : root.size() + 1);
        else
            continue;
        std::string dos_form = std::string(1, static_cast<char>('A' + d)) + ":\\";
        for (char c : system.oem().from_utf8(rest))
            dos_form.push_back(c == '/' ? '\\' : c);
        // Stops at three characters so that "C:\" keeps its backslash.
        while (dos_form.size() > 3 && dos_form.back() == '\\')
            dos_form.pop_back();
        auto short_form = system.short_path(dos_form);
        return short_form ? short_form.value : dos_form;
    }
    return {};
}

std::string existing_host_path(DosFileSystem& system, std::string_view oem_path, std::uint16_t& error)
{
    auto full = system.parse(oem_path);
    if (!full) {
        error = error::path_not_found;
        return {};
    }
    auto* host = dynamic_cast<HostDrive*>(system.drive(full.value.drive));
    if (!host) {
        error = error::path_not_found;
        return {};
    }
    auto resolved = host->host_path(full.value.components, NameMode::long_names);
    if (!resolved) {
        // Other failures, such as a refused link, are reported as path_not_found.
        error = resolved.error == error::file_not_found ? error::file_not_found : error::path_not_found;
        return {};
    }
    error = error::none;
    return resolved.value;
}

} // namespace zorv::dos
