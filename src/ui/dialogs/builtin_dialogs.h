#pragma once
// The ready-made modal dialogs: message boxes for the script, the input dialog, the edit
// dialog over the item list, the list dialogs, and the file and directory dialogs.

#include "core/interpreter.h"

#include <optional>
#include <string>
#include <vector>

namespace zorv {

// MESSAGE, @MESSAGEBOX, @INPUTBOX$, @EDITBOX, @CHOOSE$, ADDFILES, ADDWINDOWS, ADDFONTS,
// @OPENFILE$, @SAVEFILE$, @CHOOSEDIR$.
void register_builtin_dialog_handlers(HandlerTables& tables);

// The list dialog `template_name` ("LISTBOX1".."LISTBOX8") over `entries` (shown sorted for
// the sorted variants): the entry chosen, or nothing after Cancel or OK without a choice.
// Logged as a dialog.
std::optional<std::string> ChooseFromList(Interpreter& in, const std::string& template_name,
    const std::string& caption, const std::vector<std::string>& entries);

// The loader's question for a program: the file-open dialog with `pattern`; the chosen path
// (its short form when long names are in use), nothing when cancelled.
std::optional<std::string> ChooseProgramFile(Interpreter& in, const std::string& title,
    const std::string& pattern);

// The statements that fill the item list from the system (item_sources.cpp).
void register_item_source_handlers(HandlerTables& tables);
// The file and directory dialogs' functions (file_dialogs.cpp).
void register_file_dialog_handlers(HandlerTables& tables);

} // namespace zorv
