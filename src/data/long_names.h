#pragma once
// The long-name services that every part handing a file name to the system uses. Names are
// ANSI texts here; they are converted to OEM on the way to the DOS layer and back.

#include "core/interpreter.h"
#include "platform/dos/dos_types.h"

#include <string>
#include <string_view>

namespace zorv {

// True when the long-name setting is on, or automatic and the Windows version is 3.95 or
// later (a major version of 4 or more, or a minor version of 95 or more).
bool UseLongNames(Interpreter& in);
// The services the file statements use: long-name or classic.
dos::NameMode CurrentNameMode(Interpreter& in);

// With long names in use: the full short (8.3) form of an existing path, the empty text when
// it does not exist. Without: the name unchanged. Sets the pending DOS error.
Text ShortName(Interpreter& in, std::string_view name);
// The same with the long form.
Text LongName(Interpreter& in, std::string_view name);
// Opens a file the script names: the one way from a script's file name to a file. The name
// goes to the DOS file system with the services in use, so it is relative to the current
// drive and directory and never leaves the drives; a name that does not resolve fails with
// its DOS error. Does not touch the pending DOS error.
dos::Result<std::unique_ptr<dos::DosFile>> OpenScriptFile(Interpreter& in, std::string_view name,
    dos::Access access);
// Renames with the long-name service; true on failure, with the pending DOS error set.
bool RenameLong(Interpreter& in, std::string_view old_name, std::string_view new_name);
// Creates (or empties) the file under its long name, in its own directory; true on failure,
// with the pending DOS error set.
bool CreateLong(Interpreter& in, std::string_view name);

} // namespace zorv
