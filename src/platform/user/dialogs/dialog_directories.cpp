/*
 * Fills a dialog's list box or combo box from a path and turns the chosen entry back into a name.
 * Each pair of public functions shares one helper, with a flag choosing between list box and combo
 * box messages. Listing works through the callbacks in `user.directories` and moves the current
 * directory, which stays moved after a successful call. That move must come before the fill,
 * because the control is sent only the bare pattern. Selecting reads the entry's text and decodes
 * its brackets, so a result can serve as the next path to list.
 */
#include "platform/user/dialogs/dialog_directories.h"

#include "platform/user/control_messages.h"

namespace zorv {

namespace {

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::string lower(std::string text)
{
    for (char& ch : text) {
        // The unsigned copy matters: where char is signed, codes from 0xC0 up would be negative
        // and miss the range test.
        const unsigned char c = static_cast<unsigned char>(ch);
        // Latin-1 capitals lie 0x20 below their small letters, so 0xC9 becomes 0xE9; 0xD7 is the
        // multiplication sign and has no small form.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            ch = static_cast<char>(c + 0x20);
    }
    return text;
}

bool list_into(WindowManager& user, std::uint16_t dialog, std::string& path, std::uint16_t id,
    std::uint16_t static_id, std::uint16_t attributes, bool combo)
{
    const DirectoryListing& d = user.directories;
    if (!d.list || !d.change_directory || !d.current_directory)
        return false;
    // Split into the directory and the pattern after the last "\" or ":".
    const std::size_t cut = path.find_last_of("\\:");
    // "C:\DATA\*.TXT" splits into "C:\DATA\" and "*.TXT"; "A:" gives "A:" and an empty pattern;
    // "SUB" has no directory part.
    std::string directory = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? path : path.substr(cut + 1);
    const std::string before = d.current_directory();
    if (!pattern.empty() && !has_wildcard(pattern)) {
        // A name without wildcards that is a directory is the directory to list.
        if (d.change_directory(directory + pattern)) {
            // The change was only a probe. Going back lets the real change below resolve a
            // relative "SUB" from the starting directory, not from inside SUB.
            d.change_directory(before);
            directory += pattern;
            pattern.clear();
        }
    }
    if (pattern.empty())
        pattern = "*.*";
    if (!directory.empty()) {
        // "\" alone and "X:\" stay: they name a root; elsewhere the "\" only ends the name.
        std::string target = directory;
        // "C:\DATA\" becomes "C:\DATA", while "C:\" keeps its backslash because a colon stands
        // before it.
        if (target.size() > 1 && target.back() == '\\' && target[target.size() - 2] != ':')
            target.pop_back();
        if (!d.change_directory(target))
            return false;
    }
    if (id) {
        const std::uint16_t control = user.child_with_id(dialog, id);
        // A control that does not exist is skipped, and the call still succeeds.
        if (control) {
            user.SendMessage(control, combo ? cb::resetcontent : lb::resetcontent, 0, 0);
            user.send_text(control, combo ? cb::dir : lb::dir, attributes, pattern);
        }
    }
    if (static_id)
        if (const std::uint16_t label = user.child_with_id(dialog, static_id))
            user.SetWindowText(label, lower(d.current_directory()));
    path = pattern;
    return true;
}

bool select_from(WindowManager& user, std::uint16_t dialog, std::string& out, std::uint16_t id, bool combo)
{
    out.clear();
    const std::uint16_t control = user.child_with_id(dialog, id);
    if (!control)
        return false;
    const std::int32_t index = user.SendMessage(control, combo ? cb::getcursel : lb::getcursel, 0, 0);
    // A negative index is the control's answer when nothing is selected; `out` is already empty by
    // then.
    if (index < 0)
        return false;
    const std::int32_t length = user.SendMessage(control, combo ? cb::getlbtextlen : lb::gettextlen,
        static_cast<std::uint16_t>(index), 0);
    if (length < 0)
        return false;
    std::string entry;
    user.send_for_text(control, combo ? cb::getlbtext : lb::gettext, static_cast<std::uint16_t>(index),
        static_cast<std::size_t>(length), entry);
    return DirectoryEntryName(entry, out);
}

} // namespace

bool DirectoryEntryName(std::string_view entry, std::string& out)
{
    // Drives are tested first, since "[-c-]" would also pass the directory test below and come out
    // as "-c-\".
    if (entry.size() == 5 && entry.starts_with("[-") && entry.ends_with("-]")) {
        char drive = entry[2];
        if (drive >= 'a' && drive <= 'z')
            drive = static_cast<char>(drive - 'a' + 'A');
        out = std::string(1, drive) + ":";
        return true;
    }
    if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']') {
        out = std::string(entry.substr(1, entry.size() - 2)) + "\\";
        return true;
    }
    out = std::string(entry);
    return false;
}

bool DlgDirList(WindowManager& user, std::uint16_t dialog, std::string& path, std::uint16_t list_id,
    std::uint16_t static_id, std::uint16_t attributes)
{
    return list_into(user, dialog, path, list_id, static_id, attributes, false);
}

bool DlgDirListComboBox(WindowManager& user, std::uint16_t dialog, std::string& path,
    std::uint16_t combo_id, std::uint16_t static_id, std::uint16_t attributes)
{
    return list_into(user, dialog, path, combo_id, static_id, attributes, true);
}

bool DlgDirSelect(WindowManager& user, std::uint16_t dialog, std::string& out, std::uint16_t list_id)
{
    return select_from(user, dialog, out, list_id, false);
}

bool DlgDirSelectComboBox(WindowManager& user, std::uint16_t dialog, std::string& out, std::uint16_t combo_id)
{
    return select_from(user, dialog, out, combo_id, true);
}

} // namespace zorv
