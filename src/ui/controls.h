#pragma once
// The script's controls and dialog windows: the id counter and the control-font flag, the
// runtime's class "DIALOG" and the template "LDIALOG", the window procedures that record what
// the controls report, and the registration of the control, window and input functions.

#include "core/interpreter.h"

#include <cstdint>

namespace zorv {

struct ControlsState : Module {
    // Ids of the controls that count (not static texts and icons): 1000 at the start, and
    // after 32767 back to 1000, so an id is never negative.
    std::int16_t next_id = 1000;
    // CONTROLFONT: new controls (not scroll bars and icons) and @DIALOG windows get the
    // script font.
    bool control_font = false;
    bool dialog_class_registered = false;
    bool dialog_icon_set = false;
};

inline ControlsState& controls(Interpreter& in) { return in.module<ControlsState>(); }

// The id for the next counting control; the counter moves on.
std::uint16_t TakeControlId(Interpreter& in);

// The class "DIALOG" and the template "LDIALOG" (once per program).
void RegisterScriptDialogClass(Interpreter& in);
// Gives the class "DIALOG" the program's icon "ZORVAN" (once, with its first window).
void SetDialogClassIcon(Interpreter& in, std::uint16_t window);
// A modeless dialog from "LDIALOG" with the dialog procedure that records events.
std::uint16_t CreateScriptDialog(Interpreter& in, std::uint16_t parent);

// WM_HSCROLL / WM_VSCROLL from a scroll-bar control (the high word of lParam): moves it as
// the request says. A message without a control changes nothing.
void HandleScrollBarControl(Interpreter& in, std::uint16_t request, std::int32_t lparam);

void register_control_functions(HandlerTables& tables);
void register_window_functions(HandlerTables& tables);
void register_input_functions(HandlerTables& tables);

} // namespace zorv
