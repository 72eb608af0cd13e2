#pragma once
// What the files of the dialog manager share and nobody else needs.

#include "platform/user/dialogs/dialog_manager.h"

#include <cstdint>

namespace zorv {

// The state of one dialog, kept with its window (Window::dialog). A window of another class
// that hands its messages to DefDlgProc gets one at its first message.
struct DialogState {
    DialogProc proc;             // empty: no dialog procedure (DefDlgProc does everything)
    std::uint16_t font = 0;      // WM_SETFONT of the dialog; 0 the system font
    bool own_font = false;       // made from the template, deleted with the dialog
    std::uint16_t def_id = 0;    // DM_SETDEFID; 0 while none has been set
    std::uint16_t saved_focus = 0; // the control that had the focus when it was deactivated
    bool modal = false;
    bool ended = false;
    int result = 0;
};

namespace dialog_internal {

DialogState* state_of(WindowManager& user, std::uint16_t dialog);
bool is_descendant(const WindowManager& user, std::uint16_t ancestor, std::uint16_t window);
// The child of the dialog that `window` is or lies in (0 when none).
std::uint16_t dialog_child_of(const WindowManager& user, std::uint16_t dialog, std::uint16_t window);
std::uint16_t dlg_code(WindowManager& user, std::uint16_t control, std::uint16_t vk = 0);
bool is_push_button(WindowManager& user, std::uint16_t control);
// WM_COMMAND(id, control | BN_CLICKED) to the dialog, as a click of the button gives it.
void press_button(WindowManager& user, std::uint16_t dialog, std::uint16_t id);
// The default push button gets the thick frame and every other push button loses it:
// `focused` is the push button that has the focus (0 for none).
void update_default_frame(WindowManager& user, std::uint16_t dialog, std::uint16_t focused);

} // namespace dialog_internal

} // namespace zorv
