#include "app/options.h"

#include <cctype>
#include <string_view>
#include <cstdlib>

namespace zorv {

namespace {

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

} // namespace

std::optional<RuntimeOptions> parse_runtime_options(int argc, const char* const* argv,
    std::string& error)
{
    RuntimeOptions o;
    o.program_arguments.push_back(argc > 0 ? argv[0] : "zorvrun");
    int i = 1;
    auto value = [&](const std::string& name) -> std::optional<std::string> {
        if (i + 1 >= argc) {
            error = "option " + name + " needs a value";
            return std::nullopt;
        }
        return std::string(argv[++i]);
    };
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.rfind("--", 0) != 0)
            break;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--stdio") {
            o.stdio = true;
        } else if (a == "--stdio=ansi" || a == "--stdio=lines") {
            o.stdio = true;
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
            o.answers = split_commas(*v);
        } else if (a == "--type") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            o.type_text += *v;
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
            if (!parse_unsigned(*v, o.max_statements) || o.max_statements == 0) {
                error = "--max-statements takes a positive number";
                return std::nullopt;
            }
        } else if (a == "--drive") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            if (v->size() < 3 || (*v)[1] != '=' || !std::isalpha(static_cast<unsigned char>((*v)[0]))) {
                error = "--drive takes L=DIR, for example C=/home/me/dos";
                return std::nullopt;
            }
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>((*v)[0])));
            std::string folder = v->substr(2);
            // ",nolinks": links inside the folder may not lead out of it.
            constexpr std::string_view nolinks = ",nolinks";
            if (folder.size() > nolinks.size() && folder.ends_with(nolinks)) {
                folder.resize(folder.size() - nolinks.size());
                o.drives_without_outside_links.insert(letter);
            } else {
                o.drives_without_outside_links.erase(letter);
            }
            o.drives[letter] = folder;
        } else if (a == "--no-exec") {
            o.no_exec = true;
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
            o.com_ports[(*v)[0] - '0'] = v->substr(2);
        } else if (a == "--dll") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            const std::size_t equals = v->find('=');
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
    for (; i < argc; ++i)
        o.program_arguments.push_back(argv[i]);
    return o;
}

} // namespace zorv
