#pragma once
// The drive letters of a run: C: is the current directory of the process unless the run maps
// it elsewhere; every other letter exists only when the run maps it (--drive L=DIR).

#include "platform/dos/dos_file_system.h"

#include <map>
#include <set>
#include <string>

namespace zorv::dos {

// Mounts the host folders (letter -> folder) and C: = the current directory when C is not
// among them; C: is selected. The letters in `inside_links_only` refuse links that lead out of
// their folder. False with `error` set when a folder does not exist.
bool mount_host_folders(DosFileSystem& system, const std::map<char, std::string>& folders,
    std::string& error, const std::set<char>& inside_links_only = {});

} // namespace zorv::dos
