#pragma once
// Drawing in the classic look of the controls, on a DC of the control's window: faces and
// edges of buttons, sunken fields, the dotted focus frame, check marks and radio dots, arrows,
// and labels in the control's font with the mnemonic underlined. Flat and three-dimensional
// variants share it, so the look of every control is this one file.

#include "platform/gdi/gdi.h"
#include "platform/user/classic_colours.h"

#include <cstdint>
#include <string_view>

namespace zorv {

class ControlPainter {
public:
    // `font` 0: the system font of the window system.
    ControlPainter(Gdi& gdi, std::uint16_t dc, std::uint16_t font) : m_gdi(gdi), m_dc(dc), m_font(font) {}

    Gdi& gdi() { return m_gdi; }
    std::uint16_t dc() const { return m_dc; }

    void fill(const Rect& r, Colour c);
    void fill(const Rect& r, std::uint16_t brush) { m_gdi.FillRect(m_dc, r, brush); }
    void outline(const Rect& r, Colour c);
    // A raised face: light grey with a white top-left and a dark grey (and black outer)
    // bottom-right edge; `pressed` draws it pushed in.
    void button_face(const Rect& r, bool pressed);
    // A push button of the classic look: a black outline with its corners cut off (two lines
    // thick for the default button), a light grey face with a white edge top left and a two
    // pixel dark grey shadow bottom right; pushed in, only a dark grey line top left.
    void push_button(const Rect& r, bool pressed, bool is_default);
    // The frame of a group box: a black line, etched (dark grey over white) when sculpted.
    void group_frame(const Rect& r, bool sculpted);
    // A field sunk into its surroundings (three-dimensional look): grey/white outer and
    // black/light grey inner edges around r's inside.
    void sunken_edge(const Rect& r);
    // The dotted frame of the focused control (in `c` over a marked background).
    void focus_frame(const Rect& r, Colour c = classic::black);
    // A check box square at r (13 x 13) with a cross when checked; `grey` (the third state
    // or a disabled box) fills it light grey and draws the cross dark grey, and so does
    // `pushed` (held down by the mouse or the space bar) with the cross black.
    void check_box(const Rect& r, bool checked, bool grey, bool sculpted, bool pushed = false);
    // A radio button circle at r (12 x 12) with its dot when checked; light grey inside when
    // `pushed`.
    void radio_button(const Rect& r, bool checked, bool sculpted, bool pushed = false);
    // A filled triangle in the middle of r pointing up, down, left or right (0..3).
    void arrow(const Rect& r, int direction, Colour c);

    // Labels: "&" marks the mnemonic (unless `mnemonics` is off). Width and height in the
    // painter's font; drawing is transparent.
    int text_width(std::string_view label, bool mnemonics = true);
    int text_height();
    void text(int x, int y, std::string_view label, Colour c, bool mnemonics = true);
    // A label that cannot be used: grey, and in the three-dimensional look etched (white
    // below right of the grey).
    void disabled_text(int x, int y, std::string_view label, bool sculpted, bool mnemonics = true);

private:
    Gdi& m_gdi;
    std::uint16_t m_dc;
    std::uint16_t m_font;
};

} // namespace zorv
