#pragma once
// The directory listings of list boxes, combo boxes and the dialog directory helpers, made
// from the classic (8.3) DOS services: files by name, directories as "[name]", drives as
// "[-x-]", all in small letters as the classic lists show them. Texts in and out are ANSI.

#include "platform/dos/dos_file_system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::dos {

// The entries for a pattern ("*.TXT", "C:\DATA\*.*"; a path ending in "\" or ":" lists all)
// with the attribute bits of LB_DIR: 0x0010 directories, 0x4000 drives, 0x8000 only the kinds
// given (no plain files), 0x0001/0x0002/0x0004/0x0020 read-only, hidden, system and archive
// files. Nullopt when the drive or directory does not exist.
std::optional<std::vector<std::string>> list_for_lists(DosFileSystem& fs, std::string_view pattern,
    std::uint16_t attributes);
// Makes "C:", "C:\DATA", "..", "SUB" or "C:SUB" the current drive and directory; false (and
// nothing changed) when it names no directory.
bool change_to_directory(DosFileSystem& fs, std::string_view path);
// "C:\DATA", or "C:\" at the root.
std::string current_drive_and_directory(const DosFileSystem& fs);

} // namespace zorv::dos
