/*
 * Draws the parts controls are made of, such as frames, faces, marks, arrows and labels, on one
 * DC. Shapes are built from solid fills and single pixels, with rectangles whose right and bottom
 * lie just outside the area. Later fills overwrite earlier ones, so the order of calls decides who
 * owns shared corners and crossings. Text takes one of two paths: the built-in UI font when m_font
 * is 0, otherwise m_font, selected into the DC for the call and then replaced by the previous
 * font.
 */
#include "platform/user/controls/control_painter.h"

#include "platform/gdi/ui_font.h"

namespace zorv {

using namespace classic;

void ControlPainter::fill(const Rect& r, Colour c)
{
    // Empty or inverted rectangles draw nothing, so callers may subtract edges from a small
    // rectangle without checking the result.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const std::uint16_t brush = m_gdi.CreateSolidBrush(c);
    m_gdi.FillRect(m_dc, r, brush);
    // The brush is passed to FillRect by handle and not selected into the DC here, so it can be
    // deleted at once.
    m_gdi.DeleteObject(brush);
}

void ControlPainter::outline(const Rect& r, Colour c)
{
    // The four edges lie inside r: for {0, 0, 10, 10} the bottom edge is row 9 and the right edge
    // column 9.
    fill({r.left, r.top, r.right, r.top + 1}, c);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, c);
    fill({r.left, r.top, r.left + 1, r.bottom}, c);
    fill({r.right - 1, r.top, r.right, r.bottom}, c);
}

void ControlPainter::button_face(const Rect& r, bool pressed)
{
    fill(r, light_grey);
    // The pressed face has a shadow on the top and left only; the other two edges stay light grey.
    if (pressed) {
        fill({r.left, r.top, r.right, r.top + 1}, dark_grey);
        fill({r.left, r.top, r.left + 1, r.bottom}, dark_grey);
        return;
    }
    // For {0, 0, 10, 10} the white covers row 0 and column 0 up to pixel 8, black takes row 9 and
    // column 9, and dark grey runs just inside the black from 1 to 8.
    fill({r.left, r.top, r.right - 1, r.top + 1}, white);
    fill({r.left, r.top, r.left + 1, r.bottom - 1}, white);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, black);
    fill({r.right - 1, r.top, r.right, r.bottom}, black);
    fill({r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, dark_grey);
    fill({r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, dark_grey);
}

void ControlPainter::push_button(const Rect& r, bool pressed, bool is_default)
{
    if (r.width() < 4 || r.height() < 4)
        return;
    // Each black edge stops one pixel short of the corners, so the four corner pixels keep what
    // was there and the button looks rounded.
    fill({r.left + 1, r.top, r.right - 1, r.top + 1}, black);
    fill({r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, black);
    fill({r.left, r.top + 1, r.left + 1, r.bottom - 1}, black);
    fill({r.right - 1, r.top + 1, r.right, r.bottom - 1}, black);
    Rect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (is_default) {
        // The second black ring takes one more pixel from each side: a 20 by 10 button has an 18
        // by 8 face, or 16 by 6 as the default.
        outline(in, black);
        in = {in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
    }
    fill(in, light_grey);
    if (pressed) {
        fill({in.left, in.top, in.right, in.top + 1}, dark_grey);
        fill({in.left, in.top, in.left + 1, in.bottom}, dark_grey);
        return;
    }
    fill({in.left, in.top, in.right - 1, in.top + 1}, white);
    fill({in.left, in.top, in.left + 1, in.bottom - 1}, white);
    fill({in.left + 1, in.bottom - 2, in.right, in.bottom}, dark_grey);
    fill({in.right - 2, in.top + 1, in.right, in.bottom}, dark_grey);
}

void ControlPainter::group_frame(const Rect& r, bool sculpted)
{
    if (!sculpted) {
        outline(r, black);
        return;
    }
    // The white frame sits one pixel right and down, and the grey drawn after it makes an etched
    // groove. The order matters where they cross: for {0, 0, 10, 10} the pixels (8, 1) and (1, 8)
    // end up grey.
    outline({r.left + 1, r.top + 1, r.right, r.bottom}, white);
    outline({r.left, r.top, r.right - 1, r.bottom - 1}, dark_grey);
}

void ControlPainter::sunken_edge(const Rect& r)
{
    // Two rings, each one pixel wide: dark grey and white outside, black and light grey inside.
    // The interior therefore starts two pixels in, which is where check_box begins its fill.
    fill({r.left, r.top, r.right - 1, r.top + 1}, dark_grey);
    fill({r.left, r.top, r.left + 1, r.bottom - 1}, dark_grey);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, white);
    fill({r.right - 1, r.top, r.right, r.bottom}, white);
    fill({r.left + 1, r.top + 1, r.right - 2, r.top + 2}, black);
    fill({r.left + 1, r.top + 1, r.left + 2, r.bottom - 2}, black);
    fill({r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, light_grey);
    fill({r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, light_grey);
}

void ControlPainter::focus_frame(const Rect& r, Colour c)
{
    // Every other pixel, as the classic dotted frame.
    for (int x = r.left; x < r.right; x += 2) {
        m_gdi.SetPixel(m_dc, x, r.top, c);
        m_gdi.SetPixel(m_dc, x, r.bottom - 1, c);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        m_gdi.SetPixel(m_dc, r.left, y, c);
        m_gdi.SetPixel(m_dc, r.right - 1, y, c);
    }
}

void ControlPainter::check_box(const Rect& r, bool checked, bool grey, bool sculpted, bool pushed)
{
    const Colour inside = grey || pushed ? light_grey : white;
    if (sculpted) {
        sunken_edge(r);
        fill({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, inside);
    } else {
        fill(r, inside);
        // Follows the fill, which covers all of r and would otherwise erase the frame.
        outline(r, black);
    }
    if (!checked)
        return;
    // The cross from corner to corner inside the frame.
    const int inset = sculpted ? 3 : 2;
    // The width sets the length of both diagonals, so r has to be square for the cross to fit. A
    // sculpted box 13 wide gives 7 steps, from (3, 3) to (9, 9) and from (9, 3) to (3, 9).
    const int size = r.width() - 2 * inset;
    const Colour mark = grey ? dark_grey : black;
    for (int i = 0; i < size; ++i) {
        m_gdi.SetPixel(m_dc, r.left + inset + i, r.top + inset + i, mark);
        m_gdi.SetPixel(m_dc, r.right - 1 - inset - i, r.top + inset + i, mark);
    }
}

void ControlPainter::radio_button(const Rect& r, bool checked, bool sculpted, bool pushed)
{
    // The circle of 12 pixels as rows of spans.
    static constexpr int span[12][2] = {{4, 8}, {2, 10}, {1, 11}, {1, 11}, {0, 12}, {0, 12},
        {0, 12}, {0, 12}, {1, 11}, {1, 11}, {2, 10}, {4, 8}};
    // Only the left and top of r are used; the circle stays 12 pixels across whatever the size of
    // r. Span ends are exclusive, so {4, 8} fills pixels 4 to 7.
    for (int row = 0; row < 12; ++row)
        fill({r.left + span[row][0], r.top + row, r.left + span[row][1], r.top + row + 1}, pushed ? light_grey : white);
    for (int row = 0; row < 12; ++row) {
        const bool upper = row < 6;
        const Colour edge = sculpted ? (upper ? dark_grey : white) : black;
        const int a = span[row][0], b = span[row][1] - 1;
        m_gdi.SetPixel(m_dc, r.left + a, r.top + row, sculpted ? dark_grey : edge);
        m_gdi.SetPixel(m_dc, r.left + b, r.top + row, sculpted ? white : edge);
        // The top and bottom rows belong wholly to the edge, so they are redrawn from end to end.
        // In the sculpted look this also turns the right end of row 0 dark grey and the left end
        // of row 11 white.
        if (row == 0 || row == 11)
            for (int x = a; x <= b; ++x)
                m_gdi.SetPixel(m_dc, r.left + x, r.top + row, edge);
    }
    if (checked) {
        // The two overlapping bars form a 4 by 4 dot without its corners, centred in the 12
        // pixels.
        fill({r.left + 5, r.top + 4, r.left + 7, r.top + 8}, black);
        fill({r.left + 4, r.top + 5, r.left + 8, r.top + 7}, black);
    }
}

void ControlPainter::arrow(const Rect& r, int direction, Colour c)
{
    // The arrow is four lines of 1, 3, 5 and 7 pixels around the centre, neither scaled nor
    // clipped to r. Directions 0, 1 and 2 point up, down and left, others right. With the centre
    // at (8, 8), direction 0 has its tip at (8, 6) and its base on row 9 from 5 to 11.
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        switch (direction) {
        case 0: fill({cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, c); break;
        case 1: fill({cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i}, c); break;
        case 2: fill({cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, c); break;
        default: fill({cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1}, c); break;
        }
    }
}

int ControlPainter::text_width(std::string_view label, bool mnemonics)
{
    // Measures the parsed label, as that is the string text() draws when mnemonics are on.
    const std::string shown = mnemonics ? parse_mnemonic(label).text : std::string(label);
    if (!m_font)
        return m_gdi.ui_font().width(shown);
    const std::uint16_t old = m_gdi.SelectObject(m_dc, m_font);
    int width = 0, height = 0;
    m_gdi.GetTextExtent(m_dc, shown, width, height);
    // Puts the caller's font back, so m_font does not stay selected in the DC.
    if (old)
        m_gdi.SelectObject(m_dc, old);
    return width;
}

int ControlPainter::text_height()
{
    if (!m_font)
        return m_gdi.ui_font().height();
    const std::uint16_t old = m_gdi.SelectObject(m_dc, m_font);
    TextMetrics tm;
    m_gdi.GetTextMetrics(m_dc, tm);
    if (old)
        m_gdi.SelectObject(m_dc, old);
    return tm.height;
}

void ControlPainter::text(int x, int y, std::string_view label, Colour c, bool mnemonics)
{
    if (!m_font) {
        m_gdi.draw_ui_text(m_dc, x, y, label, c, mnemonics);
        return;
    }
    // The -1 marks a label with nothing to underline.
    const MnemonicText m = mnemonics ? parse_mnemonic(label) : MnemonicText{std::string(label), -1};
    const std::uint16_t old = m_gdi.SelectObject(m_dc, m_font);
    m_gdi.SetTextColor(m_dc, c);
    // Keeps the background already painted behind the letters. Only the font is restored at the
    // end; the text colour and this mode stay set on the DC.
    m_gdi.SetBkMode(m_dc, transparent_mode);
    m_gdi.TextOut(m_dc, x, y, m.text);
    if (m.mnemonic >= 0) {
        int before = 0, width = 0, height = 0;
        // The width of the text before the mnemonic gives the underline's offset. With 12 before
        // it, a letter 7 wide, an ascent of 11 and y at 3, the line covers x + 12 to x + 17 on row
        // 15.
        m_gdi.GetTextExtent(m_dc, std::string_view(m.text).substr(0, static_cast<std::size_t>(m.mnemonic)), before, height);
        m_gdi.GetTextExtent(m_dc, std::string_view(m.text).substr(static_cast<std::size_t>(m.mnemonic), 1), width, height);
        TextMetrics tm;
        m_gdi.GetTextMetrics(m_dc, tm);
        fill({x + before, y + tm.ascent + 1, x + before + std::max(width - 1, 1), y + tm.ascent + 2}, c);
    }
    if (old)
        m_gdi.SelectObject(m_dc, old);
}

void ControlPainter::disabled_text(int x, int y, std::string_view label, bool sculpted, bool mnemonics)
{
    // The white copy goes first, so the grey text lies over it and white shows only as a lower
    // right highlight.
    if (sculpted)
        text(x + 1, y + 1, label, white, mnemonics);
    text(x, y, label, dark_grey, mnemonics);
}

} // namespace zorv
