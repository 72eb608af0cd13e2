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

// The dialog class and the classic layout of its window bytes (DLGWINDOWEXTRA).
inline constexpr std::string_view dialog_class_name = "#32770";
inline constexpr int dialog_window_bytes = 30;
namespace dwl {
inline constexpr int msgresult = 0; // what a dialog procedure that handled a message answers
inline constexpr int dlgproc = 4;
inline constexpr int user = 8;
} // namespace dwl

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
// cannot be created. Its loop runs IsDialogMessage and waits with
// WindowManager::wait_for_input. When that says nothing more can come (headless with no
// scripted input left), the default button is pressed so that nothing hangs, as a message
// box takes its default button: the DM_GETDEFID button, IDOK when there is none, IDCANCEL
// when that button is disabled; a dialog procedure that does not end the dialog then ends it
// with that id.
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
// The class "#32770" (registered by the window manager when it starts).
void RegisterDialogClass(WindowManager& user);

// The base units of a dialog: x = average character width, y = character height of the
// dialog's font (the window system's own font when it has none); a dialog unit is a quarter
// of x and an eighth of y.
struct DialogBaseUnits {
    int x = 8;
    int y = 16;
};
DialogBaseUnits GetDialogBaseUnits(WindowManager& user, std::uint16_t dialog);
// The base units of a font (0: the window system's own).
DialogBaseUnits font_base_units(WindowManager& user, std::uint16_t font);
// The font of a dialog (WM_GETFONT), 0 for the system font.
std::uint16_t dialog_font(const WindowManager& user, std::uint16_t dialog);
// Whether a dialog is modal and still running.
bool is_modal_dialog(const WindowManager& user, std::uint16_t dialog);

// Moves the focus to a control of a dialog as the keyboard does: an edit field (a control
// answering DLGC_HASSETSEL) gets its whole text selected; the default push button follows
// the focus.
void set_dialog_focus(WindowManager& user, std::uint16_t dialog, std::uint16_t control);
// The three-dimensional look of a dialog and its controls.
void sculpt_dialog(WindowManager& user, std::uint16_t dialog);

// Dialog units to pixels of the dialog's font.
Rect MapDialogRect(WindowManager& user, std::uint16_t dialog, const Rect& units);

std::uint16_t GetDlgItem(WindowManager& user, std::uint16_t dialog, std::uint16_t id);
std::int32_t SendDlgItemMessage(WindowManager& user, std::uint16_t dialog, std::uint16_t id,
    std::uint16_t message, std::uint16_t wparam, std::int32_t lparam);
bool SetDlgItemText(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::string_view text);
std::string GetDlgItemText(WindowManager& user, std::uint16_t dialog, std::uint16_t id);
bool SetDlgItemInt(WindowManager& user, std::uint16_t dialog, std::uint16_t id, int value, bool is_signed);
// The number in the control's text (leading and trailing blanks allowed); `ok` false and 0
// when the text is no number or out of range (signed: -32768..32767, else 0..65535).
int GetDlgItemInt(WindowManager& user, std::uint16_t dialog, std::uint16_t id, bool& ok, bool is_signed);
bool CheckDlgButton(WindowManager& user, std::uint16_t dialog, std::uint16_t id, int check);
int IsDlgButtonChecked(WindowManager& user, std::uint16_t dialog, std::uint16_t id);
bool CheckRadioButton(WindowManager& user, std::uint16_t dialog, std::uint16_t first, std::uint16_t last,
    std::uint16_t check);
std::uint16_t GetNextDlgTabItem(WindowManager& user, std::uint16_t dialog, std::uint16_t control, bool previous);
std::uint16_t GetNextDlgGroupItem(WindowManager& user, std::uint16_t dialog, std::uint16_t control, bool previous);

} // namespace zorv
