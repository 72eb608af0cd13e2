/*
 * Reads and writes single entries of INI files by scanning the whole text anew on each call, with
 * no cache between calls. The public functions end in read_value or write_value, the WIN.INI pair
 * with a fixed file name. Both load the file through read_file, split it into lines and recognize
 * headings and entries with section_of and entry_of; write_value then changes or adds lines and
 * hands the full text to write_file. A bare name leads to the Windows directory, any other name to
 * m_files.
 */
#include "platform/kernel/profile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zorv {

namespace {

constexpr char win_ini[] = "WIN.INI";

// Windows-1252 upper case, as the profile functions compare names.
char upper(char c)
{
    auto b = static_cast<unsigned char>(c);
    // 0xF7 is the division sign in the middle of the small letters, so it is left as it is.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<char>(b - 0x20);
    return c;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// The result is a view into the caller's text. A line feed is not removed here, which is why line
// parsers call without_line_end first.
std::string_view trim(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// Names are zero-terminated texts on the platform: a zero byte ends them.
std::string_view until_zero(std::string_view s) { return s.substr(0, s.find('\0')); }

std::string cut_to_buffer(std::string_view s, std::size_t buffer_size)
{
    // Such a buffer has no room even for the terminator, and buffer_size - 1 below would wrap to a
    // huge count.
    if (buffer_size == 0)
        return {};
    // A size of 5 cuts "Hello" to "Hell", leaving one byte for the terminator.
    return std::string(s.substr(0, buffer_size - 1));
}

// The lines of a file, each with its line end; the last one may have none.
std::vector<std::string> split_lines(const std::string& content)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        // Line ends stay on their lines, so joining the lines gives back the same bytes: "a\r\nb"
        // splits into "a\r\n" and "b". Empty content gives no lines at all.
        std::size_t nl = content.find('\n', start);
        std::size_t end = nl == std::string::npos ? content.size() : nl + 1;
        lines.push_back(content.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string_view without_line_end(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The section a line opens, or nothing when it opens none.
bool section_of(std::string_view line, std::string_view& name)
{
    std::string_view t = trim(without_line_end(line));
    if (t.empty() || t.front() != '[')
        return false;
    std::size_t close = t.find(']');
    // "[ Desk ] x" gives "Desk": text after the bracket is ignored. Without a closing bracket the
    // rest of the line is the name.
    name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

// The key and value of a "key=value" line; false for comments and other lines.
bool entry_of(std::string_view line, std::string_view& key, std::string_view& value)
{
    std::string_view t = trim(without_line_end(line));
    if (t.empty() || t.front() == ';')
        return false;
    // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c".
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

ProfileFiles::Read read_host_file(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        struct stat st{};
        // Only a path that does not exist counts as missing, which lets write_value create the
        // file. Every other failure to open stops a write.
        return ::stat(path.c_str(), &st) != 0 && errno == ENOENT ? ProfileFiles::Read::missing
                                                                 : ProfileFiles::Read::failed;
    }
    std::ostringstream s;
    // An empty file sets the fail bit of s, not the bad bit of in, so it still reads as ok with
    // empty content.
    s << in.rdbuf();
    content = s.str();
    return in.bad() ? ProfileFiles::Read::failed : ProfileFiles::Read::ok;
}

bool is_directory(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` whose name matches `name` without regard to case; `name` when none does.
std::string find_in_directory(const std::string& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    // A directory that does not exist yet ends up here, and the name is used as given.
    if (!d)
        return name;
    std::string found = name;
    bool exact = false;
    while (dirent* e = ::readdir(d)) {
        std::string candidate = e->d_name;
        // The exact spelling wins over names that differ in case. Without an exact match, the last
        // matching entry the directory lists is taken.
        if (candidate == name) {
            exact = true;
            break;
        }
        if (same_name(candidate, name))
            found = candidate;
    }
    ::closedir(d);
    return exact ? name : found;
}

std::string join(const std::string& dir, const std::string& name)
{
    // A slash put before the name would turn a relative path into one at the root.
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool make_directories(const std::string& path)
{
    if (path.empty() || is_directory(path))
        return true;
    // Parents come first: "/a/b" makes "/a", then itself. A slash at position 0 is the root and
    // ends the recursion.
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_directories(path.substr(0, slash)))
        return false;
    // The second test accepts a directory that appeared in the meantime, and a path with a
    // trailing slash whose directory the recursion has just made.
    return ::mkdir(path.c_str(), 0755) == 0 || is_directory(path);
}

// Writes the file through a temporary file beside it, so a failed write leaves the old one.
// A read-only file is refused, as the DOS layer refuses it.
bool replace_host_file(const std::string& path, const std::string& content)
{
    struct stat st{};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // A rename needs write permission on the directory, not on the file, so without this test a
    // read-only file would be replaced.
    if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0))
        return false;
    // Beside the target it is on the same file system in the ordinary case, as rename requires.
    std::string temp = path + ".zorv-tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // The call stands before "&& ok" so that it runs even after a short write; the same order
    // below makes sure the file is closed. Errors on buffered data may show only in these two
    // calls.
    ok = (std::fflush(f) == 0) && ok;
    // The temporary file starts with default permissions; the mask takes over the old file's
    // permission bits without its type bits.
    if (exists)
        ::fchmod(::fileno(f), st.st_mode & 07777);
    ok = (std::fclose(f) == 0) && ok;
    // The old file stays in place until the rename succeeds; on failure only the temporary file is
    // removed.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool is_bare_name(std::string_view name)
{
    return name.find_first_of("\\/:") == std::string_view::npos;
}

} // namespace

bool profile_entry_is_safe(std::string_view section, std::string_view key, std::string_view value)
{
    auto has_line_break = [](std::string_view s) {
        return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
    };
    if (has_line_break(section) || has_line_break(key) || has_line_break(value))
        return false;
    // section_of ends a name at the first "]", so "a]b" would read back as "a".
    if (section.find(']') != std::string_view::npos)
        return false;
    // Checked after trimming, as entry_of sees it. Key "a=b" would read back as "a", and a leading
    // "[" would open a section. An empty key is allowed, and the test for it guards front().
    std::string_view k = trim(key);
    return k.find('=') == std::string_view::npos && (k.empty() || k.front() != '[');
}

ProfileService::ProfileService(std::string windows_dir)
    : m_windows_dir(windows_dir.empty() ? default_windows_dir() : std::move(windows_dir))
{
}

std::string ProfileService::default_windows_dir()
{
    // A variable that is set but empty counts as not set, here and for HOME.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home)
        return std::string(data_home) + "/zorvrun/windows";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share/zorvrun/windows";
    // With neither variable the directory is relative to the current one.
    return "zorvrun-windows";
}

ProfileFiles::Read ProfileService::read_file(std::string_view name, std::string& content) const
{
    if (is_bare_name(name)) {
        std::string file(name);
        return read_host_file(join(m_windows_dir, find_in_directory(m_windows_dir, file)), content);
    }
    // Without m_files the answer is failed, not missing, so write_value gives up before it
    // composes any text.
    return m_files ? m_files->read(name, content) : ProfileFiles::Read::failed;
}

bool ProfileService::write_file(std::string_view name, const std::string& content)
{
    if (is_bare_name(name)) {
        // The Windows directory comes to life with its first profile.
        std::string file(name);
        // The directory must exist before the temporary file can be created in it. The lookup then
        // keeps the spelling on disk: a write to "WIN.INI" goes into an existing "win.ini".
        return make_directories(m_windows_dir)
            && replace_host_file(join(m_windows_dir, find_in_directory(m_windows_dir, file)), content);
    }
    return m_files && m_files->write(name, content);
}

std::string ProfileService::read_value(std::string_view file, std::string_view section,
    std::string_view key, std::string_view default_value, std::size_t buffer_size) const
{
    section = until_zero(section);
    key = until_zero(key);
    std::string_view fallback = until_zero(default_value);
    // The default loses only its trailing spaces; leading spaces and tabs stay, unlike a value
    // from the file, which is trimmed on both sides.
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    std::string content;
    // A missing file and an unreadable one are treated alike here; only write_value tells them
    // apart.
    if (read_file(until_zero(file), content) != ProfileFiles::Read::ok)
        return cut_to_buffer(fallback, buffer_size);
    bool in_section = false;
    for (const std::string& line : split_lines(content)) {
        std::string_view name;
        if (section_of(line, name)) {
            // The first section of the name holds the answer.
            if (in_section)
                break;
            // Until a heading matches, entries are passed over, including those before the first
            // heading.
            in_section = same_name(name, trim(section));
            continue;
        }
        std::string_view k;
        std::string_view v;
        // The first matching key wins. A line "key=" returns the empty text, not the default.
        if (in_section && entry_of(line, k, v) && same_name(k, trim(key)))
            return cut_to_buffer(v, buffer_size);
    }
    return cut_to_buffer(fallback, buffer_size);
}

bool ProfileService::write_value(std::string_view file, std::string_view section,
    std::string_view key, std::string_view value)
{
    // Trimmed as the parsers trim, so the names written are the ones a later search compares. The
    // value keeps its outer blanks in the file, but reading drops them.
    section = trim(until_zero(section));
    key = trim(until_zero(key));
    value = until_zero(value);
    if (!profile_entry_is_safe(section, key, value))
        return false;
    file = until_zero(file);
    if (file.empty())
        return false;
    // A file that exists but cannot be read is not replaced by one holding only the entry.
    std::string content;
    // A missing file passes with empty content, and the code below then builds it from nothing.
    if (read_file(file, content) == ProfileFiles::Read::failed)
        return false;
    std::vector<std::string> lines = split_lines(content);
    const std::string entry = std::string(key) + "=" + std::string(value);

    // Where the section starts and ends, and the line of the key.
    std::size_t section_line = lines.size();
    // In section_line and key_line the value lines.size() means not found, as no real line has
    // that index.
    std::size_t key_line = lines.size();
    std::size_t insert_at = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (section_of(lines[i], name)) {
            // The next heading ends the search, even one of the same name, so a write changes the
            // same section that read_value reads.
            if (section_line != lines.size())
                break;
            if (same_name(name, section)) {
                section_line = i;
                // A section without entries takes the new one directly below its heading.
                insert_at = i + 1;
            }
            continue;
        }
        if (section_line == lines.size())
            continue;
        // For "[A]", "x=1", a blank line and "[B]" this ends at 2, so a new entry goes before the
        // blank line. Comment lines count as not blank.
        if (!trim(without_line_end(lines[i])).empty())
            insert_at = i + 1; // after the last line of the section that is not blank
        std::string_view k;
        std::string_view v;
        if (entry_of(lines[i], k, v) && same_name(k, key)) {
            key_line = i;
            break;
        }
    }

    // A replaced line keeps its own line end (or its lack of one at the end of the file).
    auto line_end_of = [](const std::string& line) {
        return line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0 ? "\r\n"
            : (!line.empty() && line.back() == '\n') ? "\n" : "";
    };
    auto end_last_line = [&lines] {
        // Without this a new line would run on from an unfinished last one. split_lines yields no
        // empty strings, so back() has a character to look at.
        if (!lines.empty() && lines.back().back() != '\n')
            lines.back() += "\r\n";
    };
    if (key_line != lines.size()) {
        // The whole old line goes, with its spelling of the key and any blanks around "=".
        lines[key_line] = entry + line_end_of(lines[key_line]);
    } else if (section_line != lines.size()) {
        // Only an insertion at the very end can follow a line without a line end; all earlier
        // lines have one.
        if (insert_at == lines.size())
            end_last_line();
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), entry + "\r\n");
    } else {
        // Comes before the blank-line test, so the separator is a line of its own. "a=1" without a
        // line end becomes "a=1", a blank line, "[S]" and "k=v"; an empty file gets no blank line.
        end_last_line();
        if (!lines.empty() && !trim(without_line_end(lines.back())).empty())
            lines.push_back("\r\n");
        lines.push_back("[" + std::string(section) + "]\r\n");
        lines.push_back(entry + "\r\n");
    }
    std::string out;
    for (const auto& line : lines)
        out += line;
    return write_file(file, out);
}

std::string ProfileService::GetProfileString(std::string_view section, std::string_view key,
    std::string_view default_value, std::size_t buffer_size) const
{
    // WIN.INI is a bare name, so it is looked up in the Windows directory and never goes through
    // m_files.
    return read_value(win_ini, section, key, default_value, buffer_size);
}

std::string ProfileService::GetPrivateProfileString(std::string_view section, std::string_view key,
    std::string_view default_value, std::size_t buffer_size, std::string_view file) const
{
    return read_value(file, section, key, default_value, buffer_size);
}

bool ProfileService::WriteProfileString(std::string_view section, std::string_view key,
    std::string_view value)
{
    return write_value(win_ini, section, key, value);
}

bool ProfileService::WritePrivateProfileString(std::string_view section, std::string_view key,
    std::string_view value, std::string_view file)
{
    return write_value(file, section, key, value);
}

} // namespace zorv
