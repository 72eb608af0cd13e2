#pragma once
// The library-file search: where the runtime looks for a library file before loading it.

#include <string_view>

namespace zorv {

class Platform;

// Searches for `file_name` in the current directory, the Windows directory, the system
// directory (where the platform's built-in modules lie), the directory of the module
// `module_name` (the runtime's own, "ZORVAN"), then the directories of PATH. True as soon as
// one of them holds the file.
bool LibraryFileSearch(Platform& platform, std::string_view file_name, std::string_view module_name);

} // namespace zorv
