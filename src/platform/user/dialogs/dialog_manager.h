#pragma once
// The dialog manager: dialogs made from templates in dialog units, the default dialog
// procedure, the keyboard interface of dialogs (IsDialogMessage), modal and modeless dialogs,
// and the helpers that reach a dialog's controls by id.

#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// One control of a template. Coordinates and sizes in dialog units.
struct DialogItemTemplate {
    std::string class_name;   // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"
    std::string text;
    std::uint16_t id = 0;
    std::uint32_t style = 0;  // WS_CHILD and WS_VISIBLE are added when created
    int x = 0, y = 0, cx = 0, cy = 0;
};

// A dialog resource.
struct DialogTemplate {
    std::string name;           // "LDIALOG", "INPUT", ... (found without regard to case)
    std::uint32_t style = 0;    // WS_ and DS_ bits
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string font_face;      // with DS_SETFONT: the dialog's font; empty: the system font
    int font_points = 0;
    std::vector<DialogItemTemplate> items;
};

// A dialog procedure: true when it handled the message (for WM_INITDIALOG: true lets the
// dialog manager set the focus to the first tab stop).
using DialogProc = std::function<bool(std::uint16_t dialog, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)>;

// The templates of the runtime's resources.
void AddDialogTemplate(DialogTemplate dialog_template);
const DialogTemplate* FindDialogTemplate(std::string_view name);

// Creates a modeless dialog (WM_INITDIALOG with `init_param` is sent before it shows); 0
// when a control or the dialog cannot be made.
std::uint16_t CreateDialogIndirect(WindowManager& user, std::uint16_t owner,
    const DialogTemplate& dialog_template, DialogProc proc, std::int32_t init_param = 0);
// Runs a modal dialog until EndDialog, the owner disabled meanwhile; its result, -1 when it
// cannot be created. When nothing more can come (no input left to wait for) the default
// button is pressed, as a message box takes its default button.
int DialogBoxIndirect(WindowManager& user, std::uint16_t owner, const DialogTemplate& dialog_template,
    DialogProc proc, std::int32_t init_param = 0);
bool EndDialog(WindowManager& user, std::uint16_t dialog, int result);
// The window procedure of dialogs, for windows of other classes that act as dialogs too.
std::int32_t DefDlgProc(WindowManager& user, std::uint16_t dialog, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam);
// Keyboard of dialogs: Tab, Shift+Tab, the arrow keys in a group, Enter, Escape and the
// mnemonics. True when the message was for the dialog and has been handled.
bool IsDialogMessage(WindowManager& user, std::uint16_t dialog, const Message& message);
bool is_dialog(const WindowManager& user, std::uint16_t window);

// Dialog units to pixels of the dialog's font.
Rect MapDialogRect(WindowManager& user, std::uint16_t dialog, const Rect& units);

std::uint16_t GetDlgItem(WindowManager& user, std::uint16_t dialog, std::uint16_t id);
std::int32_t SendDlgItemMessage(WindowManager& user, std::uint16_t dialog, std::uint16_t id,
    std::uint16_t message, std::uint16_t wparam, std::int32_t lparam);
bool SetDlgItemText(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::string_view text);
std::string GetDlgItemText(WindowManager& user, std::uint16_t dialog, std::uint16_t id);
bool CheckDlgButton(WindowManager& user, std::uint16_t dialog, std::uint16_t id, int check);
int IsDlgButtonChecked(WindowManager& user, std::uint16_t dialog, std::uint16_t id);
bool CheckRadioButton(WindowManager& user, std::uint16_t dialog, std::uint16_t first, std::uint16_t last,
    std::uint16_t check);
std::uint16_t GetNextDlgTabItem(WindowManager& user, std::uint16_t dialog, std::uint16_t control, bool previous);
std::uint16_t GetNextDlgGroupItem(WindowManager& user, std::uint16_t dialog, std::uint16_t control, bool previous);

} // namespace zorv
