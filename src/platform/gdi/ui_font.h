#pragma once
// The window system's own font: the proportional bold face of captions, menus and message
// boxes, with a cell of 16 pixels. Glyphs come from a bitmap font file (a bold Helvetica-like
// face of the X11 75-dpi set), or, when that is missing, from a bold sans font rendered
// without smoothing; the fixed bold font stands in when neither is there.

#include "platform/gdi/bitmap.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

class UiFont {
public:
    // The font from the first of `files` that opens (empty: the usual places).
    explicit UiFont(const std::vector<std::string>& files = {});

    int height() const { return m_height; }   // the cell height: ascent and descent
    int ascent() const { return m_ascent; }
    // The advance of a Windows-1252 character and the width of a text.
    int advance(std::uint8_t code) const { return m_glyphs[code].advance; }
    int width(std::string_view text) const;
    // Draws `text` with its cell's top-left corner at x, y, clipped to `clip`.
    void draw(Bitmap& target, int x, int y, std::string_view text, std::uint32_t pixel, const Rect& clip) const;
    bool loaded() const { return m_loaded; }

private:
    struct Glyph {
        int advance = 0;
        int left = 0, top = 0;     // bitmap offset from the pen position and the baseline
        int width = 0, rows = 0;
        std::vector<std::uint8_t> bits; // width x rows, 0 or 1
    };
    bool load(const std::string& file, bool scalable);
    std::array<Glyph, 256> m_glyphs{};
    int m_height = 16;
    int m_ascent = 13;
    bool m_loaded = false;
};

// Menu and button texts: "&" marks the next character as the mnemonic, "&&" is an "&".
struct MnemonicText {
    std::string text;      // what is drawn
    int mnemonic = -1;     // index in `text` of the underlined character, -1 for none
};
MnemonicText parse_mnemonic(std::string_view label);

} // namespace zorv
