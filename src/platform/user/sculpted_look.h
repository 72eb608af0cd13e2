#pragma once
// The three-dimensional look of dialogs as a built-in library: the modules "CTL3DV2" and
// "CTL3D" (one library under both names), whose exports switch dialogs and their controls to
// the sculpted look (Window::sculpted): a light grey dialog face, sunken fields, sculpted
// check boxes and radio buttons. The controls draw themselves through ControlPainter; the
// library sets the flag, answers the colours and draws the dialog frames.

#include "platform/kernel/modules.h"

#include <cstdint>

namespace zorv {

class Platform;

// The version CTL3DGETVER reports: 2.31 (the runtime asks for 9 or more).
inline constexpr std::uint16_t ctl3d_version = 0x0231;

// Adds both modules to the table.
void add_sculpted_look_modules(ModuleTable& table);

} // namespace zorv
