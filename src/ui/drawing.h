#pragma once
// The drawing statements' state: the script pen, brush and font with the objects they
// displaced, the brush and font options, and the coordinate path of print mode.

#include "core/interpreter.h"

#include <cstdint>
#include <vector>

namespace zorv {

// The script's objects of one set of DCs, each with the object it displaced in the window DC.
struct ScriptObjects {
    std::uint16_t pen = 0;
    std::uint16_t brush = 0;
    std::uint16_t font = 0;
    std::uint16_t displaced_pen = 0;
    std::uint16_t displaced_brush = 0;
    std::uint16_t displaced_font = 0;
    bool font_handed_out = false; // the font was given to a control or dialog
};

struct DrawingState {
    ScriptObjects screen;   // the main window's DCs (a print job's objects are the printer's)
    int brush_style = 1;    // BRUSH's last style (1 solid) and hatch, kept for negative styles
    int brush_hatch = 0;
    int charset = 0;        // for the next USEFONT
    int text_angle = 0;     // tenths of a degree, for the next USEFONT
    // Script fonts handed to controls and then replaced: a control may still draw with them,
    // so they live until shutdown.
    std::vector<std::uint16_t> retired_fonts;
};

DrawingState& drawing(Interpreter& in);

// A drawing statement's coordinate or size: ten times the value in print mode, multiplied in
// 32 bits and saturated to the 16-bit range; the value itself otherwise.
int PageCoordinate(Interpreter& in, int value);

// Replaces the script brush with a new one (BRUSH, and CLS with a colour).
void ReplaceScriptBrush(Interpreter& in, int style, std::uint32_t colour, int hatch);
// The script font for a control or dialog (WM_SETFONT): 0 when there is none. A font handed
// out is no longer deleted by the next USEFONT, only at shutdown.
std::uint16_t HandOutScriptFont(Interpreter& in);
// At shutdown: the displaced objects go back into the DCs and the script objects are deleted.
void ReleaseScriptObjects(Interpreter& in);

void register_drawing_statements(HandlerTables& tables);
void register_colour_functions(HandlerTables& tables);

} // namespace zorv
