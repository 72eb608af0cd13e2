#pragma once
// Host paths found the way DOS finds files, for names that come from the host side (the
// program named on the command line).

#include "platform/dos/dos_file_system.h"

#include <optional>
#include <string>
#include <string_view>

namespace zorv::dos {

// As given when it exists; else with "\" taken as "/" and every component matched without
// regard to case. The user named it on the host, so ".." and absolute host paths count.
std::string find_host_path(std::string_view path, const OemCodePage& oem);

// The host file of a program name: a name with a drive letter ("C:\PROG.ZVC", as the file
// dialog gives it) goes through that drive, and is nothing when the drive is not mounted or
// the file does not exist there; any other name is the user's host name (find_host_path).
std::optional<std::string> program_host_path(DosFileSystem& system, std::string_view name);

// The host folder of the current directory of the current drive; empty when that drive is
// not a host folder.
std::string current_host_folder(DosFileSystem& system);

} // namespace zorv::dos

namespace zorv::dos {

// The DOS path (short form, OEM) of a host file or folder inside a mounted drive; empty when
// no drive holds it.
std::string dos_path_of_host(DosFileSystem& system, const std::string& host_path);

// The host path of a DOS path that exists, found through its drive; empty otherwise. `error`
// tells why: 2 no such file, 3 no such folder or drive.
std::string existing_host_path(DosFileSystem& system, std::string_view oem_path, std::uint16_t& error);

} // namespace zorv::dos
