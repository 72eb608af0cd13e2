/*
 * Turns the folder of each letter into an absolute path, checks that it is a directory and mounts
 * a HostDrive on it, so that a later change of the process's directory does not move a drive.
 */
#include "platform/dos/drive_mapping.h"

#include "platform/dos/host_drive.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace zorv::dos {

bool mount_host_folders(DosFileSystem& system, const std::map<char, std::string>& folders,
    std::string& error, const std::set<char>& inside_links_only)
{
    auto mount = [&](char letter, const std::string& folder) {
        char resolved[PATH_MAX];
        struct stat st;
        if (::realpath(folder.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0
            || !S_ISDIR(st.st_mode)) {
            error = std::string("drive ") + letter + ": the folder " + folder + " does not exist";
            return false;
        }
        const Links links = inside_links_only.count(letter) ? Links::inside_only : Links::follow;
        // Letters must be 'A' to 'Z' to give drives 0 to 25.
        system.mount(letter - 'A', std::make_unique<HostDrive>(resolved, system.oem(), links));
        return true;
    };
    if (!folders.count('C') && !mount('C', std::string(1, '.')))
        return false;
    // The first failure ends the loop; drives mounted before it stay mounted.
    for (const auto& [letter, folder] : folders)
        if (!mount(letter, folder))
            return false;
    system.select_drive(drive_c);
    return true;
}

} // namespace zorv::dos
