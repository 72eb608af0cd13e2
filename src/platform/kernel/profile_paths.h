#pragma once
// Host paths of INI files named with a DOS path, through the drive mapping. A file that does
// not exist yet (a profile write creates it) lies in the host folder of its directory.

#include "platform/dos/dos_file_system.h"

#include <string>
#include <string_view>

namespace zorv {

std::string profile_host_path(dos::DosFileSystem& system, std::string_view name);

} // namespace zorv
