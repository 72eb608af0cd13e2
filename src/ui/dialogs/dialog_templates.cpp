/*
 * Builds the fixed dialog layouts as DialogTemplate values, each a list of controls with class,
 * text, id, style, position and size. The layout functions assemble them from shared pieces, and
 * builtin_dialog_templates calls those functions once per variant. The ids are a contract with the
 * code that runs a dialog: 1 is OK and 2 is Cancel throughout, and FileDialogSession addresses
 * controls 100 to 105 of the file dialogs by number. Changing an id here therefore means changing
 * the session too.
 */
#include "ui/dialogs/dialog_templates.h"

#include "platform/user/messages.h"

namespace zorv {

namespace {

constexpr std::uint32_t dialog_style = ws::popup | ws::caption | ws::sysmenu | ds::modalframe;
constexpr std::uint32_t edit_style = ws::border | ws::tabstop | es::autohscroll;
constexpr std::uint32_t list_style = ws::border | ws::vscroll | ws::tabstop | lbs::notify;

DialogItemTemplate item(const char* cls, const char* text, std::uint16_t id, std::uint32_t style, int x, int y,
    int cx, int cy)
{
    return {cls, text, id, style, x, y, cx, cy};
}

DialogItemTemplate ok_button(int x, int y) { return item("BUTTON", "&OK", 1, bs::defpushbutton | ws::tabstop | ws::group, x, y, 50, 14); }
DialogItemTemplate cancel_button(int x, int y) { return item("BUTTON", "&Abbruch", 2, bs::pushbutton | ws::tabstop, x, y, 50, 14); }

// An empty face leaves the font bit out of the style, and such callers pass 0 points. With a face
// such as "Helv" the bit is set, so face and size have to be given together.
DialogTemplate dialog(const char* name, int cx, int cy, const char* caption, const char* face, int points)
{
    DialogTemplate t;
    t.name = name;
    t.style = dialog_style | (face[0] ? ds::setfont : 0);
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.font_face = face;
    t.font_points = points;
    return t;
}

DialogTemplate edit_box(const char* name, const char* face, int points)
{
    DialogTemplate t = dialog(name, 296, 156, "Edit-Box", face, points);
    // Masking out child and visible brings the numeric style in line with the other controls here,
    // which are passed without these two bits.
    t.items = {
        item("EDIT", "", 101, 0x50B110C4 & ~(ws::child | ws::visible), 8, 8, 280, 121),
        ok_button(8, 136),
        item("BUTTON", "kopieren", 102, bs::pushbutton | ws::tabstop, 64, 136, 50, 14),
        item("BUTTON", "ausschneiden", 103, bs::pushbutton | ws::tabstop, 120, 136, 54, 14),
        item("BUTTON", "einf\xFCgen", 104, bs::pushbutton | ws::tabstop, 180, 136, 50, 14),
        cancel_button(238, 136),
    };
    return t;
}

DialogTemplate list_box(const char* name, bool small, bool sorted, const char* face, int points)
{
    const std::uint32_t style = list_style | (sorted ? lbs::sort : 0);
    if (small) {
        DialogTemplate t = dialog(name, 99, 121, "", face, points);
        t.items = {item("LISTBOX", "", 101, style, 9, 6, 80, 92), ok_button(4, 102), cancel_button(45, 102)};
        // At 50 units OK would run from 4 to 54 and cover Cancel, which begins at 45. At 40 units
        // OK ends at 44 and Cancel at 85, inside the 99-unit frame. Indexes 1 and 2 rely on the
        // list being the first item.
        t.items[1].cx = t.items[2].cx = 40;
        return t;
    }
    DialogTemplate t = dialog(name, 296, 158, "", face, points);
    t.items = {item("LISTBOX", "", 101, style, 9, 6, 278, 128), ok_button(86, 139), cancel_button(160, 139)};
    return t;
}

// The file dialogs share their layout; `files` adds the file list, `edit` the name field.
DialogTemplate file_dialog(const char* name, const char* caption, bool long_names, bool files, bool edit,
    const char* directory_label)
{
    DialogTemplate t = dialog(name, 260, edit ? 134 : 100, caption, "Helv", 8);
    const std::uint32_t directory_style = long_names
        ? ws::vscroll | ws::tabstop | cbs::dropdownlist | cbs::sort | cbs::hasstrings
        : list_style | lbs::sort | lbs::hasstrings;
    // The name field ends at 28, so with it the path row goes to 30 and the lists start at 40.
    // Without it everything moves up by 20.
    const int list_top = edit ? 40 : 20;
    const int list_height = long_names ? 80 : edit ? 84 : 70;
    if (edit) {
        t.items.push_back(item("STATIC", "Datei&name:", 0xFFFF, ss::left, 6, 6, 60, 9));
        t.items.push_back(item("EDIT", "", 100, edit_style, 6, 16, 180, 12));
    }
    t.items.push_back(item("STATIC", long_names ? "" : "Pfad:", 0xFFFF, ss::left, 6, list_top - 10, 30, 9));
    t.items.push_back(item("STATIC", "", 101, ss::left | ss::noprefix, 36, list_top - 10, 150, 9));
    if (files) {
        // A multi-column list box scrolls sideways, so the long-name list gains the horizontal bar
        // here and loses the vertical one of list_style when the item is made.
        const std::uint32_t file_style = list_style | lbs::sort | lbs::hasstrings | (long_names ? lbs::multicolumn | ws::hscroll : 0);
        if (!long_names)
            t.items.push_back(item("STATIC", "&Datei:", 0xFFFF, ss::left, 6, list_top, 60, 9));
        t.items.push_back(item("LISTBOX", "", 102, file_style & ~(long_names ? ws::vscroll : 0u), 6,
            list_top + (long_names ? 24 : 10), long_names ? 180 : 88, long_names ? 64 : list_height - 10));
    }
    // The short-name file list covers 6 to 94, so the directories go beside it at 100. With long
    // names the directory combo box sits above the file list, and both keep the left edge.
    const int dir_x = files && !long_names ? 100 : 6;
    t.items.push_back(item("STATIC", directory_label, 0xFFFF, ss::left, dir_x, list_top, 80, 9));
    // The 80 units of the combo box include its dropped-down part. Closed, it has the space from
    // 50 to 64, where the file list begins.
    t.items.push_back(item(long_names ? "COMBOBOX" : "LISTBOX", "", 103, directory_style, dir_x, list_top + 10,
        long_names ? 180 : 86, long_names ? 80 : list_height - 10));
    t.items.push_back(ok_button(200, 16));
    t.items.push_back(cancel_button(200, 34));
    t.items.push_back(item("BUTTON", "[..]", 104, bs::pushbutton | ws::tabstop, 200, 60, 50, 14));
    t.items.push_back(item("BUTTON", "[\\]", 105, bs::pushbutton | ws::tabstop, 200, 78, 50, 14));
    return t;
}

} // namespace

// The names are the keys by which a dialog is chosen: the file dialog names must match those
// FileDialogSession::template_name returns.
std::vector<DialogTemplate> builtin_dialog_templates()
{
    std::vector<DialogTemplate> all;
    DialogTemplate input = dialog("INPUT", 180, 64, "", "Helv", 8);
    input.items = {
        item("STATIC", "", 100, ss::left, 10, 8, 160, 10),
        item("EDIT", "", 101, edit_style, 10, 20, 160, 12),
        ok_button(30, 42),
        cancel_button(100, 42),
    };
    all.push_back(input);
    all.push_back(edit_box("EDITBOX1", "", 0));
    all.push_back(edit_box("EDITBOX2", "Courier New", 10));
    all.push_back(list_box("LISTBOX1", false, false, "", 0));
    all.push_back(list_box("LISTBOX2", false, false, "Courier New", 10));
    all.push_back(list_box("LISTBOX3", false, true, "", 0));
    all.push_back(list_box("LISTBOX4", false, true, "Courier New", 10));
    all.push_back(list_box("LISTBOX5", true, false, "", 0));
    all.push_back(list_box("LISTBOX6", true, false, "Courier New", 10));
    all.push_back(list_box("LISTBOX7", true, true, "", 0));
    all.push_back(list_box("LISTBOX8", true, true, "Courier New", 10));
    // The literal is split after \xF6 because the following "ff" are hex digits and would
    // otherwise be read as part of the escape.
    all.push_back(file_dialog("FILEOPEN", "Datei \xF6" "ffnen", true, true, true, "&Suchen in:"));
    all.push_back(file_dialog("SFILEOPEN", "Datei \xF6" "ffnen", false, true, true, "&Verzeichnis:"));
    all.push_back(file_dialog("FILESAVE", "Datei speichern als ...", true, true, true, "&Speichern in:"));
    all.push_back(file_dialog("SFILESAVE", "Datei speichern", false, false, true, "&Verzeichnisse:"));
    all.push_back(file_dialog("DIRWAHL", "Verzeichnis w\xE4hlen ...", true, false, false, "&Suchen in:"));
    all.push_back(file_dialog("SDIRWAHL", "Verzeichnis w\xE4hlen ...", false, false, false, "&Verzeichnisse:"));
    return all;
}

} // namespace zorv
