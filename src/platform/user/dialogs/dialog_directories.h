#pragma once
// The directory helpers of dialogs: a list box or combo box of a dialog filled with the
// entries of a path (and a static showing the directory listed), and the text of the chosen
// entry taken back as a name to navigate with or to open.

#include "platform/user/window_manager.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

// `path`: a pattern with or without a directory ("C:\DATA\*.TXT", "..\*.*", "*.ZVC"), a
// directory ("SUB", "C:\DATA\"), or a drive ("A:"). Makes the directory of the path the
// current drive and directory, fills the list `list_id` (0: none) with what the pattern
// matches (attributes as LB_DIR), shows the current directory in the static `static_id` (0:
// none) and leaves the pattern alone in `path`. False when the directory cannot be listed;
// nothing changes then.
bool DlgDirList(WindowManager& user, std::uint16_t dialog, std::string& path, std::uint16_t list_id,
    std::uint16_t static_id, std::uint16_t attributes);
bool DlgDirListComboBox(WindowManager& user, std::uint16_t dialog, std::string& path,
    std::uint16_t combo_id, std::uint16_t static_id, std::uint16_t attributes);

// The selected entry of the list: a directory as its name followed by "\", a drive as "X:",
// a file as its name. True when it is a directory or a drive; false for a file and when
// nothing is selected (`out` is then empty).
bool DlgDirSelect(WindowManager& user, std::uint16_t dialog, std::string& out, std::uint16_t list_id);
bool DlgDirSelectComboBox(WindowManager& user, std::uint16_t dialog, std::string& out, std::uint16_t combo_id);

// The name an entry of such a list stands for, by the rule of DlgDirSelect: "[-c-]" the drive
// "C:", "[name]" the directory "name\" (both true), any other entry the file of that name.
bool DirectoryEntryName(std::string_view entry, std::string& out);

} // namespace zorv
