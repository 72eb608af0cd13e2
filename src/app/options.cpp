/*
 * Turns the command line into a RuntimeOptions value and holds the usage text. Parsing walks the
 * leading words that start with "--", checks each value as it is met and stores it straight into
 * the options; the first other word ends the walk, and the rest belongs to the program. The walk
 * is separate from the full parse so that it can also be laid over options that already hold
 * values, as the runtime does with its settings files. Failures are reported through an error
 * string and an empty optional.
 */
#include "app/options.h"

#include "platform/host/scripted_input.h"

#include <cctype>
#include <string_view>
#include <cstdlib>

namespace zorv {

namespace {

// Cuts at commas and keeps empty pieces: "ok," gives "ok" and "", and an empty string gives one
// empty piece.
std::vector<std::string> split_commas(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t comma = s.find(',', start);
        if (comma == std::string::npos)
            comma = s.size();
        // "text:" answers may hold commas of their own only when written as "\,".
        std::string part = s.substr(start, comma - start);
        // Each pass turns the trailing backslash into a comma and joins the next piece:
        // "text:a\,b" is first cut to "text:a\", then becomes "text:a,b". A backslash at the very
        // end of the string has no comma after it and stays as it is.
        while (!part.empty() && part.back() == '\\' && comma < s.size()) {
            part.back() = ',';
            std::size_t next = s.find(',', comma + 1);
            if (next == std::string::npos)
                next = s.size();
            part += s.substr(comma + 1, next - comma - 1);
            comma = next;
        }
        out.push_back(part);
        start = comma + 1;
    }
    return out;
}

// Accepts decimal digits only and leaves `out` alone on failure. The digit check comes first
// because strtoull itself would take leading blanks and signs, wrapping "-1" to a huge number. A
// number too large for the type comes back as its maximum, so a caller with an upper bound still
// refuses it.
bool parse_unsigned(const std::string& s, unsigned long long& out)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return true;
}

// The answers --answers knows: a button, a text for a text field, an entry of a list.
bool known_answer(const std::string& word)
{
    static const char* const buttons[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
    for (const char* b : buttons)
        if (word == b)
            return true;
    unsigned long long n = 0;
    // "text:" may be followed by nothing, but "pick:" needs a number; `n` only receives the parsed
    // value and is dropped.
    return word.rfind("text:", 0) == 0 || (word.rfind("pick:", 0) == 0 && parse_unsigned(word.substr(5), n));
}

} // namespace

// Builds the options from defaults. For "zorvrun --scale 2 PROG.ZVC a" the walk stops at index 2
// of `args`, which leaves program_arguments as "zorvrun", "PROG.ZVC", "a". The runtime's own path
// always takes slot 0, even when argc is 0.
std::optional<RuntimeOptions> parse_runtime_options(int argc, const char* const* argv,
    std::string& error)
{
    RuntimeOptions o;
    o.program_arguments.push_back(argc > 0 ? argv[0] : "zorvrun");
    std::vector<std::string> args;
    for (int k = 1; k < argc; ++k)
        args.emplace_back(argv[k]);
    auto first = apply_runtime_options(o, args, error);
    if (!first)
        return std::nullopt;
    for (std::size_t k = *first; k < args.size(); ++k)
        o.program_arguments.push_back(args[k]);
    return o;
}

// Writes into `o` as it goes, so after a failure `o` keeps the options read before the bad one; a
// caller must not take it as unchanged.
std::optional<std::size_t> apply_runtime_options(RuntimeOptions& o,
    const std::vector<std::string>& args, std::string& error)
{
    const int argc = static_cast<int>(args.size());
    int i = 0;
    // Tells the first --type of this call from later ones, which add to it.
    bool typed = false;
    // Moves `i` onto the value, so the loop's own increment then steps past it. The next word is
    // taken whatever it looks like: "--log --stdio" names a log file "--stdio".
    auto value = [&](const std::string& name) -> std::optional<std::string> {
        if (i + 1 >= argc) {
            error = "option " + name + " needs a value";
            return std::nullopt;
        }
        return args[static_cast<std::size_t>(++i)];
    };
    for (; i < argc; ++i) {
        std::string a = args[static_cast<std::size_t>(i)];
        // Steps over the "--" itself, so the returned index points at the word after it, which may
        // then start with "--".
        if (a == "--") {
            ++i;
            break;
        }
        // A word with a single dash, such as "-x", also ends the options and goes to the program.
        if (a.rfind("--", 0) != 0)
            break;
        if (a == "--help") {
            // The walk goes on after --help, so a bad option later on the line is still an error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--stdio") {
            o.stdio = true;
        } else if (a == "--stdio=ansi" || a == "--stdio=lines") {
            o.stdio = true;
            // Drops the 8 characters of "--stdio=", leaving "ansi" or "lines". Plain --stdio
            // leaves a mode set earlier in place.
            o.stdio_mode = a.substr(8);
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--scale") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            unsigned long long n = 0;
            if (!parse_unsigned(*v, n) || n < 1 || n > 8) {
                error = "--scale takes a whole number from 1 to 8";
                return std::nullopt;
            }
            o.scale = static_cast<int>(n);
        } else if (a == "--screen") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            std::size_t x = v->find('x');
            unsigned long long w = 0, h = 0;
            // The size is cut at the first lower-case "x": "1024x768" gives 1024 and 768, while
            // "800X600" is refused. Both sides must lie within 64 to 8192, which also makes the
            // casts to int below lossless.
            if (x == std::string::npos || !parse_unsigned(v->substr(0, x), w)
                || !parse_unsigned(v->substr(x + 1), h) || w < 64 || h < 64 || w > 8192
                || h > 8192) {
                error = "--screen takes WIDTHxHEIGHT, for example 1024x768";
                return std::nullopt;
            }
            o.screen_width = static_cast<int>(w);
            o.screen_height = static_cast<int>(h);
        } else if (a == "--answers") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            // An empty value clears the list. Splitting it would give one empty word, which the
            // check below refuses.
            o.answers = v->empty() ? std::vector<std::string>{} : split_commas(*v);
            for (const auto& answer : o.answers)
                if (!known_answer(answer)) {
                    error = "--answers: unknown answer \"" + answer
                        + "\" (ok, cancel, abort, retry, ignore, yes, no, text:..., pick:N)";
                    return std::nullopt;
                }
        } else if (a == "--type") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            std::string escape_error;
            // Parsed here only to report a bad escape early; the text is stored below with its
            // escapes still unparsed.
            parse_typed_text(*v, &escape_error);
            if (!escape_error.empty()) {
                error = "--type: " + escape_error;
                return std::nullopt;
            }
            // The first --type replaces text held from before the call and later ones append: with
            // "x" held, "--type a --type b" leaves "ab".
            o.type_text = (typed ? o.type_text : std::string()) + *v;
            typed = true;
        } else if (a == "--events" || a == "--windows-dir" || a == "--log"
            || a == "--console-dump" || a == "--screenshot" || a == "--windows-version"
            || a == "--printer-dir" || a == "--printer") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            if (a == "--events")
                o.events_file = *v;
            else if (a == "--windows-dir")
                o.windows_dir = *v;
            else if (a == "--log")
                o.log_file = *v;
            else if (a == "--console-dump")
                o.console_dump = *v;
            else if (a == "--screenshot")
                o.screenshot = *v;
            else if (a == "--printer-dir")
                o.printer_dir = *v;
            else if (a == "--printer") {
                if (*v != "none") {
                    error = "--printer takes none (the default printer is the one WIN.INI names)";
                    return std::nullopt;
                }
                o.printer = *v;
            }
            else {
                // Only --windows-version reaches this branch, as the other names of the group are
                // tested above. A name added to the group needs its own test before it.
                if (*v != "3.95" && *v != "3.10") {
                    error = "--windows-version takes 3.95 or 3.10";
                    return std::nullopt;
                }
                o.windows_version = *v;
            }
        } else if (a == "--max-statements") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            // Parses straight into the field. Zero is refused because it is the field's default,
            // the value that stands when the option isn't given.
            if (!parse_unsigned(*v, o.max_statements) || o.max_statements == 0) {
                error = "--max-statements takes a positive number";
                return std::nullopt;
            }
        } else if (a == "--drive") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            // The length is tested first so that reading the first two characters is within
            // bounds; it also refuses "C=" with no folder.
            if (v->size() < 3 || (*v)[1] != '=' || !std::isalpha(static_cast<unsigned char>((*v)[0]))) {
                error = "--drive takes L=DIR, for example C=/home/me/dos";
                return std::nullopt;
            }
            // Upper case makes "c=" and "C=" the same drive, so the later one wins.
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>((*v)[0])));
            std::string folder = v->substr(2);
            // ",nolinks": links inside the folder may not lead out of it.
            constexpr std::string_view nolinks = ",nolinks";
            // The suffix counts only when a folder remains in front of it; "C=,nolinks" maps C to
            // a folder named ",nolinks".
            if (folder.size() > nolinks.size() && folder.ends_with(nolinks)) {
                folder.resize(folder.size() - nolinks.size());
                o.drives_without_outside_links.insert(letter);
            } else {
                // A later --drive for the same letter without the suffix lifts the restriction an
                // earlier one set.
                o.drives_without_outside_links.erase(letter);
            }
            o.drives[letter] = folder;
        } else if (a == "--no-exec") {
            o.no_exec = true;
        } else if (a == "--no-3d") {
            o.no_3d = true;
        } else if (a == "--help-viewer") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            o.help_viewer = *v;
        } else if (a == "--com") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            if (v->size() < 3 || (*v)[0] < '1' || (*v)[0] > '9' || (*v)[1] != '=') {
                error = "--com takes N=DEVICE with N 1..9, for example 1=/dev/ttyS0";
                return std::nullopt;
            }
            // The digit's character code minus that of '0' gives the port number: "1=/dev/ttyS0"
            // stores the device under 1.
            o.com_ports[(*v)[0] - '0'] = v->substr(2);
        } else if (a == "--dll") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            const std::size_t equals = v->find('=');
            // Name and path must both be non-empty. The first "=" divides them, so the path may
            // contain more of them.
            if (equals == 0 || equals == std::string::npos || equals + 1 == v->size()) {
                error = "--dll takes NAME=PATH, for example MYLIB=/usr/local/lib/libmylib.so";
                return std::nullopt;
            }
            o.dlls[v->substr(0, equals)] = v->substr(equals + 1);
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Equals args.size() when every word was an option or an option's value.
    return static_cast<std::size_t>(i);
}

// One string literal joined from its lines, so the caller has nothing to free. The limits and
// defaults in it are typed by hand and must be changed along with the checks above and the
// defaults in RuntimeOptions.
const char* runtime_usage_text()
{
    return "usage: zorvrun [runtime options] [program [arguments...]]\n"
           "Runs a compiled program (.ZVC): bound to this executable, named here, or chosen in\n"
           "the file dialog. Runtime options (\"--\" ends them):\n"
           "  --headless              no host window (also when no display is reachable)\n"
           "  --screen WxH            the screen's size (default 1024x768)\n"
           "  --answers A,B,...       answers for message boxes and dialogs, in order: ok, cancel,\n"
           "                          abort, retry, ignore, yes, no, text:..., pick:N\n"
           "  --type TEXT             keys typed (\\n Enter, \\e Escape, \\b, \\t, \\xNN, \\\\)\n"
           "  --events FILE           scripted input, one event per line\n"
           "  --max-statements N      end the run after N statements (exit code 255)\n"
           "  --windows-dir DIR       the Windows directory (WIN.INI, the system directory)\n"
           "  --drive L=DIR[,nolinks] drive L: is the host folder DIR (repeatable); nolinks:\n"
           "                          links inside it may not lead out of it\n"
           "  --windows-version V     3.95 (default, long names) or 3.10 (8.3 names)\n"
           "  --log FILE              JSON Lines: message boxes, dialogs, pages, the exit\n"
           "  --console-dump FILE     at the end, the console's rows as UTF-8 text\n"
           "  --screenshot FILE       at the end, the screen as a PNG file\n"
           "  --stdio                 console output also to standard output, input from\n"
           "                          standard input (--stdio=ansi on a terminal, else lines)\n"
           "  --stdio=ansi            the console drawn full-screen on the terminal\n"
           "  --stdio=lines           the console as a plain line stream (for pipes)\n"
           "  --scale N               the window enlarges each pixel N x N times (1..8)\n"
           "  --fullscreen            the window covers the display\n"
           "  --printer-dir DIR       where the PDF printer writes its documents\n"
           "  --printer none          no default printer\n"
           "  --com N=DEVICE          serial port COMn is the host tty DEVICE (repeatable)\n"
           "  --dll NAME=PATH         the DLL NAME is the host shared library PATH (repeatable)\n"
           "  --no-exec               every program start fails as \"file not found\"\n"
           "  --no-3d                 no three-dimensional controls library: dialogs draw flat\n"
           "  --help-viewer CMD       the host program that shows help files\n"
           "  --help, --version       this text; the version\n"
           "Settings: zorvrun.ini beside the program, or in $XDG_CONFIG_HOME/zorvrun\n"
           "(~/.config/zorvrun); options given here win. See zorvrun(1).\n"
           "Exit codes: 0 normal end, 1 not a compiled program, 2 not found or a bad command\n"
           "line, 3 a runtime error, 255 window closed, Ctrl+C or the statement limit.\n";
}

} // namespace zorv
