/*
 * Builds the lines of directory lists from DosFileSystem searches, and changes or reports the
 * current drive and directory. Texts are converted from ANSI to OEM on the way in and back on the
 * way out, and names are handled in their short form throughout. change_to_directory works in two
 * steps, drive and then directory, and takes the first back when the second fails.
 */
#include "platform/dos/directory_listing.h"

namespace zorv::dos {

namespace {

constexpr std::uint16_t ddl_directory = 0x0010, ddl_drives = 0x4000, ddl_exclusive = 0x8000;
constexpr std::uint8_t file_kinds = attribute::read_only | attribute::hidden | attribute::system | attribute::archive;

// Small letters of ANSI text: A-Z and the capitals with accents.
std::string lower(std::string text)
{
    for (char& ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // 0xD7 is the multiplication sign and has no small form; the other capitals lie 0x20 below
        // theirs, as 0xC4 and 0xE4.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            ch = static_cast<char>(c + 0x20);
    }
    return text;
}

} // namespace

std::optional<std::vector<std::string>> list_for_lists(DosFileSystem& fs, std::string_view pattern,
    std::uint16_t attributes)
{
    std::string oem = fs.oem().AnsiToOem(pattern);
    if (oem.empty() || oem.back() == '\\' || oem.back() == ':')
        oem += "*.*";
    std::vector<std::string> out;
    FindState state;
    const std::uint8_t mask = static_cast<std::uint8_t>(attributes & (file_kinds | attribute::directory));
    Result<DosEntry> e = fs.find_first(oem, mask, NameMode::short_names, state);
    // Finding no match is no failure: the list is then empty and may still receive drives below.
    if (!e && e.error != error::no_more_files && e.error != error::file_not_found)
        return std::nullopt;
    for (; e; e = fs.find_next(state)) {
        const DosEntry& entry = e.value;
        if (entry.attributes & attribute::volume)
            continue;
        const std::string name = lower(fs.oem().OemToAnsi(entry.short_name));
        if (entry.attributes & attribute::directory) {
            // "." is left out, while ".." is listed as "[..]" so that the user can go up.
            if ((attributes & ddl_directory) && name != ".")
                out.push_back("[" + name + "]");
            continue;
        }
        // With 0x8001 a read-only file stays and one with just the archive bit is dropped.
        // Directories were dealt with above, so this bit does not affect them.
        if ((attributes & ddl_exclusive) && !(entry.attributes & attributes & file_kinds))
            continue;
        out.push_back(name);
    }
    if (attributes & ddl_drives)
        for (int d = 0; d < drive_count; ++d)
            if (fs.drive_exists(d))
                out.push_back(std::string("[-") + static_cast<char>('a' + d) + "-]");
    return out;
}

bool change_to_directory(DosFileSystem& fs, std::string_view path)
{
    std::string oem = fs.oem().AnsiToOem(path);
    const int before = fs.current_drive();
    if (oem.size() >= 2 && oem[1] == ':') {
        const char letter = oem[0];
        // A character that is no letter can fall outside the range, as '1' gives -16, and is
        // refused below.
        const int drive = (letter >= 'a' && letter <= 'z') ? letter - 'a' : letter - 'A';
        if (drive < 0 || drive >= drive_count || fs.select_drive(drive) != error::none)
            return false;
        oem.erase(0, 2);
    }
    // "C:" alone ends here: the drive is selected and keeps the directory it had.
    if (oem.empty())
        return true;
    // "\DATA\" loses its last backslash, but a lone "\" must stay, as it means the root.
    if (oem.size() > 1 && oem.back() == '\\')
        oem.pop_back();
    if (fs.change_directory(oem, NameMode::short_names) != error::none) {
        fs.select_drive(before);
        return false;
    }
    return true;
}

std::string current_drive_and_directory(const DosFileSystem& fs)
{
    const int drive = fs.current_drive();
    const Result<std::string> dir = fs.current_directory(drive, NameMode::short_names);
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + fs.oem().OemToAnsi(dir ? dir.value : std::string());
}

} // namespace zorv::dos
