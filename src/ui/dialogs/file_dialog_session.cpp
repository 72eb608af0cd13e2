/*
 * Runs the file and directory dialogs by really changing the drive and directory of the emulated
 * DOS file system while the user browses. A path goes through navigate to update_lists, which
 * changes directory, rebuilds the lists and keeps only the name part as the file pattern. Scripted
 * answers and control messages both end in press_ok or navigate, so they follow the same rules;
 * show then copies the state to the controls and reads the lists back in displayed order. The
 * constructor records each drive's directory, and cancelled must run to restore them, since
 * accepting a result leaves the new place current.
 */
#include "ui/dialogs/file_dialog_session.h"

#include "platform/dos/dos_file_system.h"
#include "platform/user/dialogs/dialog_directories.h"
#include "platform/user/dialogs/dialog_manager.h"

namespace zorv {

namespace {

// The file-name field takes 79 characters, as the dialog path does.
constexpr std::size_t name_field_limit = 79;
// No longer name is returned: a longer one beeps and the dialog stays open.
constexpr std::size_t result_limit = 255;

bool has_drive(std::string_view s)
{
    return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Expects a letter that has_drive has accepted: 'C' and 'c' both give 2.
int drive_number(char letter) { return (letter >= 'a' ? letter - 'a' : letter - 'A'); }

// Index of the first character after the last backslash or colon: 7 for "C:\DOS\A.TXT", 2 for
// "C:A.TXT" and 0 for a bare name. A path ending in a separator gives its own length, so the name
// part is empty.
std::size_t name_start(std::string_view path)
{
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string lower(std::string s)
{
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        // In Windows-1252 the capitals from 0xC0 to 0xDE lie 0x20 below their small letters, so
        // 0xC4 becomes 0xE4. 0xD7 is the multiplication sign and has to stay.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = static_cast<char>(u + 0x20);
    }
    return s;
}

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Empty parts are dropped, so "\A\\B\" gives just "A" and "B". A leading backslash is lost this
// way, which is why resolve tests for it separately.
std::vector<std::string> split_components(std::string_view path)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t end = path.find('\\', i);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > i)
            out.emplace_back(path.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

} // namespace

// Takes whole paths as well as names, so backslash, colon and wildcards pass. The comparison with
// 32 needs the unsigned value, as umlauts could be negative in a signed char and be refused.
bool name_characters_allowed(std::string_view name, bool long_names)
{
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || ch == '<' || ch == '>' || ch == '|' || ch == '"')
            return false;
        if (!long_names && (ch == '+' || ch == ',' || ch == ';' || ch == '=' || ch == '[' || ch == ']' || ch == ' '))
            return false;
    }
    return true;
}

const char* FileDialogSession::template_name(FileDialogKind kind, bool long_names)
{
    switch (kind) {
    case FileDialogKind::open: return long_names ? "FILEOPEN" : "SFILEOPEN";
    case FileDialogKind::save: return long_names ? "FILESAVE" : "SFILESAVE";
    default: return long_names ? "DIRWAHL" : "SDIRWAHL";
    }
}

FileDialogSession::FileDialogSession(Platform& platform, FileDialogKind kind, bool long_names, std::string initial)
    : m_platform(platform), m_kind(kind), m_long_names(long_names)
{
    dos::DosFileSystem& fs = m_platform.dos();
    m_start_drive = fs.current_drive();
    for (int d = 0; d < dos::drive_count; ++d)
        if (fs.drive_exists(d))
            if (auto dir = fs.current_directory(d, dos::NameMode::short_names))
                m_start_directories[static_cast<std::size_t>(d)] = dir.value;

    // The start text is cut to what the field can hold, whereas answer refuses a scripted text
    // that is too long.
    if (initial.size() > name_field_limit)
        initial.resize(name_field_limit);
    m_path = initial;
    // The default extension starts at the first "." of the name part; a pattern's is none.
    const std::string name = initial.substr(name_start(initial));
    // At most four characters are kept, dot included: "A.TEXT" gives ".TEX". Only a wildcard
    // within them prevents a default, so "*.TXT" still gives ".TXT" while "*.*" gives none.
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) {
        std::string extension = name.substr(dot, 4);
        if (!has_wildcard(extension))
            m_default_extension = extension;
    }
    // An unusable start directory falls back to "*.*" where the file system already stands. That
    // path has no directory part, so the second call cannot fail in change_to.
    if (!update_lists()) {
        m_path = "*.*";
        update_lists();
    }
}

// Selects the drive first, because the directory is then passed on without its letter. If the
// directory change fails the new drive stays selected, so the caller has to restore the old place,
// as update_lists does.
bool FileDialogSession::change_to(const std::string& directory)
{
    dos::DosFileSystem& fs = m_platform.dos();
    std::string rest = directory;
    if (has_drive(rest)) {
        if (fs.select_drive(drive_number(rest[0])) != dos::error::none)
            return false;
        rest = rest.substr(2);
    }
    if (rest.empty())
        return true;
    // "\DOS\" has to lose its last backslash before the change, but a lone "\" is the root and
    // must keep it.
    if (rest.size() > 1 && rest.back() == '\\')
        rest.pop_back();
    return fs.change_directory(to_oem(rest), mode()) == dos::error::none;
}

// Yields "C:\" at the root and "C:\DOS" below it. The first three characters are thus always
// drive, colon and backslash, which resolve relies on when it cuts them off.
std::string FileDialogSession::current_directory_text() const
{
    dos::DosFileSystem& fs = m_platform.dos();
    const int drive = fs.current_drive();
    std::string text(1, static_cast<char>('A' + drive));
    text += ":\\";
    if (auto dir = fs.current_directory(drive, mode()))
        text += to_ansi(dir.value);
    return text;
}

void FileDialogSession::list_directories()
{
    dos::DosFileSystem& fs = m_platform.dos();
    std::vector<std::string> entries;
    dos::FindState state;
    // The search can also deliver plain files, so each hit's directory attribute is tested again
    // inside the loop.
    for (auto e = fs.find_first("*.*", dos::attribute::directory | dos::attribute::read_only | dos::attribute::archive,
             mode(), state);
         e; e = fs.find_next(state)) {
        // The directory itself is no place to go; its parent comes as "[..]".
        if (!(e.value.attributes & dos::attribute::directory) || e.value.short_name == ".")
            continue;
        const std::string name = to_ansi(m_long_names ? e.value.long_name : e.value.short_name);
        entries.push_back("[" + (m_long_names ? name : lower(name)) + "]");
    }
    for (int d = 0; d < dos::drive_count; ++d)
        if (fs.drive_exists(d))
            entries.push_back(std::string("[-") + static_cast<char>('a' + d) + "-]");
    m_directories = sorted_as_list_box(std::move(entries));
}

bool FileDialogSession::update_lists()
{
    dos::DosFileSystem& fs = m_platform.dos();
    // Drive and directory are noted before change_to touches them. A failed change to another
    // drive has only selected that drive, so restoring this one pair is enough.
    const int drive = fs.current_drive();
    const std::string here = fs.current_directory(drive, dos::NameMode::short_names).value;
    const std::size_t cut = name_start(m_path);
    const std::string directory = m_path.substr(0, cut);
    std::string name = m_path.substr(cut);
    if (!change_to(directory)) {
        // A directory that cannot be listed leaves everything where it was.
        fs.select_drive(drive);
        fs.change_directory("\\" + here, dos::NameMode::short_names);
        return false;
    }
    if (has_file_list()) {
        // An empty name searches for everything, but m_file_spec below stays empty, and show makes
        // the same substitution for itself.
        const std::string pattern = name.empty() ? "*.*" : name;
        std::vector<std::string> entries;
        dos::FindState state;
        for (auto e = fs.find_first(to_oem(pattern), dos::attribute::read_only | dos::attribute::archive, mode(), state);
             e; e = fs.find_next(state)) {
            if (e.value.attributes & dos::attribute::directory)
                continue;
            const std::string entry = to_ansi(m_long_names ? e.value.long_name : e.value.short_name);
            entries.push_back(m_long_names ? entry : lower(entry));
        }
        if (m_long_names) {
            // The long-name list shows the directories among the files.
            list_directories();
            // Drive entries such as "[-c-]" are kept out of the file list and remain in the
            // directory control.
            for (const std::string& d : m_directories)
                if (!d.starts_with("[-"))
                    entries.push_back(d);
        }
        m_files = sorted_as_list_box(std::move(entries));
    }
    list_directories();
    m_directory = current_directory_text();
    // With the directory now current, only the name part is kept: "C:\DOS\*.TXT" leaves
    // m_directory as "C:\DOS" and both the pattern and the field as "*.TXT". On failure none of
    // these is reached.
    m_file_spec = name;
    m_path = m_file_spec;
    m_edit = m_path;
    return true;
}

std::string FileDialogSession::selected_name(const std::string& entry)
{
    std::string name;
    DirectoryEntryName(entry, name);
    return name;
}

void FileDialogSession::beep()
{
    ++m_beeps;
    m_platform.MessageBeep(0);
}

// On success update_lists has put the pattern into m_edit. On failure the rejected path goes there
// instead, so that it can be corrected in the field.
void FileDialogSession::navigate(const std::string& path)
{
    m_path = path;
    if (!update_lists()) {
        beep();
        m_edit = path;
    }
}

// Keeps the pattern while moving: "*.TXT" becomes "..\*.TXT", which update_lists splits into the
// directory "..\" and the same pattern.
void FileDialogSession::go_up() { navigate("..\\" + m_file_spec); }
void FileDialogSession::go_to_root() { navigate("\\" + m_file_spec); }

// Works on the text alone and asks the file system only about drives. With m_directory
// "C:\DOS\SUB", the name "..\A.TXT" drops SUB and gives "C:\DOS\A.TXT"; ".." at the root has no
// effect. An unknown drive gives an empty string, which press_ok answers with a beep.
std::string FileDialogSession::resolve(const std::string& name) const
{
    dos::DosFileSystem& fs = m_platform.dos();
    int drive = fs.current_drive();
    std::string rest = name;
    std::vector<std::string> components = split_components(m_directory.size() > 3 ? m_directory.substr(3) : "");
    if (has_drive(rest)) {
        drive = drive_number(rest[0]);
        if (!fs.drive_exists(drive))
            return {};
        rest = rest.substr(2);
        // A path with a drive letter starts from that drive's own current directory, so "D:A.TXT"
        // need not mean the root of D.
        components = split_components(to_ansi(fs.current_directory(drive, mode()).value));
    }
    if (!rest.empty() && rest.front() == '\\')
        components.clear();
    for (const std::string& part : split_components(rest)) {
        if (part == "..") {
            if (!components.empty())
                components.pop_back();
        } else if (part != ".") {
            components.push_back(part);
        }
    }
    std::string full(1, static_cast<char>('A' + drive));
    full += ":";
    for (const std::string& c : components)
        full += "\\" + c;
    if (components.empty())
        full += "\\";
    return full;
}

// Decides between moving and finishing. A wildcard or a closing separator makes the text a place
// to go and the dialog stays open; other text becomes a full path in m_result. The file is not
// looked up, so a name that does not exist yet is returned just the same.
DialogStep FileDialogSession::press_ok()
{
    if (m_kind == FileDialogKind::directory) {
        // The root of a drive is "X:\\", not "X:\\\\".
        m_result = m_directory.ends_with('\\') ? m_directory : m_directory + "\\";
        return DialogStep::ok;
    }
    std::string path = m_edit;
    if (path.empty())
        return DialogStep::open; // OK is disabled
    // "." and ".." name directories, never a file to return.
    if (const std::string name = path.substr(name_start(path)); name == "." || name == "..")
        path += '\\';
    if (has_wildcard(path) || path.back() == '\\' || path.back() == ':') {
        // A bare place gets the current pattern: "SUB\" with "*.TXT" becomes "SUB\*.TXT", so the
        // filter survives the move.
        if (path.back() == '\\' || path.back() == ':')
            path += m_file_spec;
        if (!name_characters_allowed(path, m_long_names)) {
            beep();
            return DialogStep::open;
        }
        navigate(path);
        return DialogStep::open;
    }
    if (!name_characters_allowed(path, m_long_names)) {
        beep();
        return DialogStep::open;
    }
    // Searching from the name part keeps a dot in a directory name from counting. "LETTER" takes
    // the default extension, while "LETTER." has its dot and stays as it is.
    if (path.find('.', name_start(path)) == std::string::npos)
        path += m_default_extension;
    std::string full = resolve(path);
    if (!m_long_names)
        full = lower(full);
    if (full.empty() || full.size() > result_limit) {
        beep();
        return DialogStep::open;
    }
    m_result = full;
    return DialogStep::ok;
}

// The index must already be checked against m_files. Going through press_ok lets a directory entry
// in the long-name list open that directory instead of being returned.
DialogStep FileDialogSession::open_file_entry(std::size_t index)
{
    const std::string name = selected_name(m_files[index]);
    m_edit = name;
    return press_ok();
}

// The name goes directly before the pattern, so it has to bring its own backslash or colon: "SUB\"
// and "*.TXT" give "SUB\*.TXT". The caller checks the index.
void FileDialogSession::open_directory_entry(std::size_t index)
{
    navigate(selected_name(m_directories[index]) + m_file_spec);
}

DialogStep FileDialogSession::answer(const DialogAnswer& a, bool& refused)
{
    switch (a.kind) {
    case DialogAnswer::Kind::cancel: return DialogStep::cancel;
    case DialogAnswer::Kind::ok:
        if (has_name_field() && m_edit.empty()) {
            refused = true; // OK is disabled while the field is empty
            return DialogStep::cancel;
        }
        return press_ok();
    case DialogAnswer::Kind::text:
        // The field holds 79 characters: a longer name is not cut but refused.
        if (!has_name_field() || a.text.empty() || a.text.size() > name_field_limit) {
            refused = true;
            return DialogStep::cancel;
        }
        m_edit = a.text;
        return press_ok();
    case DialogAnswer::Kind::pick:
        // A pick counts from 0 in the file list if there is one, otherwise in the directories. A
        // pick equal to the list's size is already refused.
        if (has_file_list()) {
            if (a.pick >= m_files.size())
                break;
            return open_file_entry(a.pick);
        }
        if (a.pick >= m_directories.size())
            break;
        open_directory_entry(a.pick);
        return DialogStep::open;
    default: break;
    }
    refused = true;
    return DialogStep::cancel;
}

// The result can still be open, for instance with "*.TXT" in the field, where OK only lists again.
DialogStep FileDialogSession::press_default()
{
    if (has_name_field() && m_edit.empty())
        return DialogStep::cancel;
    return press_ok();
}

void FileDialogSession::cancelled()
{
    // Cancel leaves the drives as the dialog found them.
    dos::DosFileSystem& fs = m_platform.dos();
    // The stored directories have no leading backslash, so it is added after the drive letter. The
    // start drive is selected last, once every directory is back.
    for (int d = 0; d < dos::drive_count; ++d)
        if (fs.drive_exists(d))
            fs.change_directory(std::string(1, static_cast<char>('A' + d)) + ":\\"
                + m_start_directories[static_cast<std::size_t>(d)], dos::NameMode::short_names);
    fs.select_drive(m_start_drive);
    m_result.clear();
}

std::string FileDialogSession::result_json(DialogStep end) const
{
    return json_text(end == DialogStep::ok ? m_result : std::string());
}

void FileDialogSession::show(WindowManager& user, std::uint16_t dialog)
{
    using namespace dialog_controls;
    if (has_name_field()) {
        SendDlgItemMessage(user, dialog, 100, em::limittext, name_field_limit, 0);
        SetDlgItemText(user, dialog, 100, m_edit);
        // The low word is the start and the high word the end of the selection, so 0 to 0xFFFF
        // marks the whole text and typing replaces it.
        SendDlgItemMessage(user, dialog, 100, em::setsel, 0, static_cast<std::int32_t>(0xFFFF0000u));
        enable(user, dialog, 1, !m_edit.empty());
    }
    if (!m_long_names) {
        // The short-name set lists through the platform's directory helpers, in the
        // directory the dialog has changed to; the lists and the path as they show them are
        // what picks count and OK returns.
        std::string files = m_file_spec.empty() ? "*.*" : m_file_spec;
        std::string all = "*.*";
        // Only one call names control 101, so the path is written once: with the files if they are
        // listed, otherwise with the directories. If a call fails, the lists built by update_lists
        // are shown further down.
        const bool listed = has_file_list()
            ? DlgDirList(user, dialog, files, 102, 101, 0) && DlgDirList(user, dialog, all, 103, 0, 0xC010)
            : DlgDirList(user, dialog, all, 103, 101, 0xC010);
        if (listed) {
            if (has_file_list())
                m_files = entries_of(user, dialog, 102, false);
            m_directories = entries_of(user, dialog, 103, false);
            m_directory = text_of(user, dialog, 101);
            for (std::uint16_t id : {102, 103})
                SendDlgItemMessage(user, dialog, id, lb::setcaretindex, 0, 0);
            return;
        }
    }
    SetDlgItemText(user, dialog, 101, m_directory);
    // The lists as the controls show them are what picks count.
    if (has_file_list()) {
        if (m_long_names)
            SendDlgItemMessage(user, dialog, 102, lb::setcolumnwidth, 200, 0);
        m_files = fill_list(user, dialog, 102, m_files, false);
    }
    // The last argument tells whether 103 is a combo box, which in the templates holds for the
    // long-name set only.
    m_directories = fill_list(user, dialog, 103, m_directories, m_long_names);
    // Gives the closed combo box an entry to show. In Windows setting the selection by message
    // sends no selchange, so this does not start another move.
    if (m_long_names)
        SendDlgItemMessage(user, dialog, 103, cb::setcursel, 0, 0);
}

DialogStep FileDialogSession::command(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::uint16_t code)
{
    using namespace dialog_controls;
    // Also runs after a failed move, because the field then has to show the rejected path that
    // navigate left in m_edit.
    auto changed = [&] {
        show(user, dialog);
        return DialogStep::open;
    };
    switch (id) {
    case 1: {
        // Enter in the directory list opens the entry it shows selected.
        if (const std::uint16_t list = GetDlgItem(user, dialog, 103); has_name_field() && list && user.GetFocus() == list) {
            const int sel = selection(user, dialog, 103, m_long_names);
            if (sel >= 0 && static_cast<std::size_t>(sel) < m_directories.size()) {
                open_directory_entry(static_cast<std::size_t>(sel));
                return changed();
            }
        }
        // Typing changes only the control, so the text has to be fetched here before press_ok
        // judges m_edit.
        if (has_name_field())
            m_edit = text_of(user, dialog, 100);
        const DialogStep step = press_ok();
        if (step == DialogStep::open)
            show(user, dialog);
        return step;
    }
    case 2: return DialogStep::cancel;
    case 100:
        if (code == en::change)
            enable(user, dialog, 1, !text_of(user, dialog, 100).empty());
        return DialogStep::open;
    case 104: go_up(); return changed();
    case 105: go_to_root(); return changed();
    case 102: {
        const int sel = selection(user, dialog, 102, false);
        if (sel < 0 || static_cast<std::size_t>(sel) >= m_files.size())
            return DialogStep::open;
        // A double click acts like choosing the name and pressing OK, while the single click below
        // only copies the name into the field.
        if (code == lbn::dblclk) {
            const DialogStep step = open_file_entry(static_cast<std::size_t>(sel));
            if (step == DialogStep::open)
                show(user, dialog);
            return step;
        }
        if (code == lbn::selchange) {
            m_edit = selected_name(m_files[static_cast<std::size_t>(sel)]);
            SetDlgItemText(user, dialog, 100, m_edit);
            SendDlgItemMessage(user, dialog, 100, em::setsel, 0, static_cast<std::int32_t>(0xFFFF0000u));
        }
        return DialogStep::open;
    }
    case 103: {
        const int sel = selection(user, dialog, 103, m_long_names);
        if (sel < 0 || static_cast<std::size_t>(sel) >= m_directories.size())
            return DialogStep::open;
        // The drop-down list changes there at once; the list box on a double click, and a
        // single click shows the place in the name field.
        if ((m_long_names && (code == cbn::selchange || code == cbn::dblclk)) || (!m_long_names && code == lbn::dblclk)) {
            open_directory_entry(static_cast<std::size_t>(sel));
            return changed();
        }
        // The field gets place and pattern together, so a following OK goes there if the pattern
        // has a wildcard. With "sub\" and the pattern "a.txt" it returns that file instead.
        if (!m_long_names && code == lbn::selchange && has_name_field()) {
            m_edit = selected_name(m_directories[static_cast<std::size_t>(sel)]) + m_file_spec;
            SetDlgItemText(user, dialog, 100, m_edit);
        }
        return DialogStep::open;
    }
    default: return DialogStep::open;
    }
}

} // namespace zorv
