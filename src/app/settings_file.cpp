/*
 * Turns ini files into command-line words, so that a file and the command line share one option
 * parser. settings_file_paths names the files that exist, in the order to apply them.
 * apply_settings_file reads one file line by line, tracks whether it is in the right section, has
 * words_of build the words of each line and passes them to apply_runtime_options. Reading stops at
 * the first bad line, and the lines before it have already been applied by then.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zorv {

namespace {

namespace fs = std::filesystem;

std::string trimmed(std::string s)
{
    // The carriage return counts as blank, so a file with CRLF line ends reads the same where
    // getline leaves it in.
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && blank(static_cast<unsigned char>(s[start])))
        ++start;
    return s.substr(start);
}

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values, hence the detour through unsigned char for
    // bytes above 127.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Options that always take a value, so that `key=value` is the option and its value.
bool takes_value(const std::string& key)
{
    // For these keys a value such as "on" or "0" is passed on as it stands: `log=on` gives the two
    // words "--log" and "on", not a switch.
    static const char* const keys[] = {"screen", "answers", "type", "events", "max-statements",
        "windows-dir", "log", "console-dump", "screenshot", "drive", "windows-version",
        "printer-dir", "printer", "scale", "com", "dll", "help-viewer"};
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

// A folder of the file: "~/" is the home folder, a relative one lies beside the file.
std::string folder_beside(const std::string& value, const fs::path& base)
{
    if (value.rfind("~/", 0) == 0) {
        // With HOME=/home/me, "~/win" becomes "/home/me/win"; substr(1) keeps the slash. Without
        // HOME the value stays as written.
        const char* home = std::getenv("HOME");
        return (home && *home) ? std::string(home) + value.substr(1) : value;
    }
    fs::path p(value);
    // An empty value stays empty instead of turning into the base folder. The path is only tidied
    // as text: "../win" beside "/cfg/a" gives "/cfg/win".
    return p.is_absolute() || value.empty() ? value : (base / p).lexically_normal().string();
}

// The command-line words of one `key[=value]` line.
std::vector<std::string> words_of(const std::string& key, const std::optional<std::string>& value,
    const fs::path& base)
{
    const std::string option = "--" + key;
    if (takes_value(key)) {
        std::string v = value.value_or("");
        // In `drive=D=daten` only the part after "D=" is a folder, so the two-character prefix is
        // cut off and put back.
        if (key == "windows-dir" || key == "printer-dir" || key == "events")
            v = folder_beside(v, base);
        else if (key == "drive" && v.size() > 2 && v[1] == '=')
            v = v.substr(0, 2) + folder_beside(v.substr(2), base);
        return {option, v};
    }
    if (!value)
        return {option};
    const std::string v = lower(*value);
    if (v == "1" || v == "yes" || v == "true" || v == "on")
        return {option};
    // No words at all: the line sets nothing, and it does not take back a switch that an earlier
    // file turned on.
    if (v == "0" || v == "no" || v == "false" || v == "off")
        return {};
    // A form of the option itself, as `--stdio=ansi`.
    return {option + "=" + *value};
}

} // namespace

std::vector<std::string> settings_file_paths(const std::string& program_path)
{
    std::vector<std::string> out;
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = fs::path(xdg) / "zorvrun";
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = fs::path(home) / ".config" / "zorvrun";
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    if (!config.empty() && fs::is_regular_file(config / "zorvrun.ini", ec))
        out.push_back((config / "zorvrun.ini").string());
    if (!program_path.empty()) {
        fs::path beside = fs::path(program_path).parent_path() / "zorvrun.ini";
        if (beside.parent_path().empty())
            beside = "zorvrun.ini";
        if (fs::is_regular_file(beside, ec)) {
            // Compares the files on disk, not their spelling, so one file reached by two paths is
            // not applied twice.
            auto same = [&](const std::string& p) { return fs::equivalent(p, beside, ec); };
            if (std::none_of(out.begin(), out.end(), same))
                out.push_back(beside.string());
        }
    }
    return out;
}

bool apply_settings_file(const std::string& path, RuntimeOptions& o, std::string& error)
{
    std::ifstream f(path);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    const fs::path base = fs::path(path).parent_path();
    bool in_section = true;
    std::string line;
    for (int number = 1; std::getline(f, line); ++number) {
        auto fail = [&](const std::string& what) {
            error = path + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']')
                return fail("a section header ends with \"]\"");
            // A lone "[" has failed the check above, so the line has at least two characters and
            // size() - 2 cannot wrap.
            in_section = lower(trimmed(line.substr(1, line.size() - 2))) == "zorvrun";
            continue;
        }
        if (!in_section)
            continue;
        // Only the first "=" splits: `drive=D=/x` has the key "drive" and the value "D=/x".
        // Without one, substr takes the whole line as the key.
        std::size_t eq = line.find('=');
        std::string key = lower(trimmed(line.substr(0, eq)));
        if (key.rfind("--", 0) == 0)
            key = key.substr(2);
        std::optional<std::string> value;
        if (eq != std::string::npos)
            value = trimmed(line.substr(eq + 1));
        if (key.empty() || key == "help" || key == "version")
            return fail("not a runtime option: " + line);
        std::vector<std::string> words = words_of(key, value, base);
        std::string option_error;
        auto used = apply_runtime_options(o, words, option_error);
        if (!used)
            return fail(option_error.rfind("unknown option", 0) == 0
                    ? "not a runtime option: " + line : option_error);
        // Every word must be used up; a line taken only in part is an error too.
        if (*used != words.size())
            return fail("not a runtime option: " + line);
    }
    return true;
}

} // namespace zorv
