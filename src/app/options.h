#pragma once
// The runtime's command line: runtime options (starting with "--", before the program; "--"
// ends them), then the program and its arguments.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorv {

struct RuntimeOptions {
    bool headless = false;
    int screen_width = 1024;
    int screen_height = 768;
    std::vector<std::string> answers;
    std::string type_text;
    std::string events_file;
    unsigned long long max_statements = 0;
    std::string windows_dir;
    std::string log_file;
    std::string console_dump;
    std::string screenshot;
    bool stdio = false;
    std::string stdio_mode; // --stdio=ansi or --stdio=lines; empty: ansi on a terminal
    int scale = 1;          // --scale N: the window's pixels enlarged N times
    bool fullscreen = false;
    std::map<char, std::string> drives; // upper-case letter -> host folder
    std::set<char> drives_without_outside_links; // --drive L=DIR,nolinks
    std::map<std::string, std::string> dlls; // DLL name -> host shared library (--dll NAME=PATH)
    std::string windows_version = "3.95";
    std::string printer_dir;
    std::string printer; // empty: the PDF printer; "none": no default printer
    std::map<int, std::string> com_ports; // COM number (1..9) -> host device
    bool no_exec = false;                 // every program start fails as "file not found"
    bool no_3d = false;                   // no three-dimensional controls library (flat dialogs)
    std::string help_viewer;              // the program that shows help files; empty: none
    bool help = false;    // --help: the usage text, nothing run
    bool version = false; // --version

    // What remains for the program: argument 0 (the runtime's path), then the program
    // arguments.
    std::vector<std::string> program_arguments;
};

// Parses the command line. On a bad option returns nothing and sets `error`.
std::optional<RuntimeOptions> parse_runtime_options(int argc, const char* const* argv,
    std::string& error);

// Applies the runtime options at the front of `args` to `o`, over what it holds (a later
// value wins; --drive per letter; the first --type of the call replaces the text held).
// Returns the index of the first argument that is not a runtime option, or nothing with
// `error` set.
std::optional<std::size_t> apply_runtime_options(RuntimeOptions& o,
    const std::vector<std::string>& args, std::string& error);

// The runtime's usage text: every runtime option, one line each.
const char* runtime_usage_text();

} // namespace zorv
