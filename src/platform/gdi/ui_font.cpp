/*
 * Turns one font face into a table of 256 glyphs, held as one byte per pixel, and measures and
 * draws interface text from that table. The constructor tries files in order of preference until
 * load() succeeds, and otherwise fills the table from the fixed font. FreeType is needed only
 * while loading, since the pixels are copied out. Measuring and drawing add up the same advances,
 * so a measured width matches the pen's movement. Label parsing stands apart and only separates
 * the text from its mnemonic mark.
 */
#include "platform/gdi/ui_font.h"

#include "platform/gdi/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace zorv {

namespace {

// The bold face of the 75-dpi set at 12 pixels has the proportions of the classic system
// font; the sans fonts are the fallbacks.
const char* const bitmap_files[] = {
    "/usr/share/fonts/X11/75dpi/helvB12.pcf.gz",
    "/usr/share/fonts/X11/75dpi/helvB12.pcf",
};
const char* const scalable_files[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

} // namespace

// The first file that opens wins: the caller's, then the bitmap fonts, then the scalable ones. A
// caller's file counts as scalable when its path contains ".ttf".
UiFont::UiFont(const std::vector<std::string>& files)
{
    for (const std::string& f : files)
        if (!m_loaded)
            load(f, f.find(".ttf") != std::string::npos);
    for (const char* f : bitmap_files)
        if (!m_loaded)
            load(f, false);
    for (const char* f : scalable_files)
        if (!m_loaded)
            load(f, true);
    if (m_loaded)
        return;
    // The fixed bold font's glyphs, eight pixels apart.
    FixedFont fixed(TextMetrics{15, 12, 3, 0, 2, 8, 8, 700, true}, CodePage::ansi,
        find_bitmap_font(8, 13, true));
    for (int code = 0; code < 256; ++code) {
        Glyph& g = m_glyphs[static_cast<std::size_t>(code)];
        g.advance = 8;
        g.width = 8;
        g.rows = 15;
        // With top equal to the ascent, draw() puts the glyph's first row exactly at the y it is
        // given.
        g.top = m_ascent;
        const std::uint8_t* bits = fixed.glyph(static_cast<std::uint8_t>(code));
        // The pixels are copied because the fixed font ends with the constructor.
        g.bits.assign(bits, bits + 8 * 15);
    }
}

// Fails only before any glyph is written, so a failed file leaves the table untouched for the next
// candidate.
bool UiFont::load(const std::string& file, bool scalable)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    // A scalable face needs a size set, here 13 pixels with the width following the height. A
    // bitmap face must select one of its stored sizes instead.
    if (scalable)
        FT_Set_Pixel_Sizes(face, 0, 13);
    else if (face->num_fixed_sizes > 0)
        FT_Select_Size(face, 0);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The cell: the face's ascent, and the rest of 16 pixels below it.
    m_ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    // FreeType's metrics are in 64ths of a pixel and the descender is normally negative. An
    // ascender of 736 rounds up to 12 and a descender of -160 down to -3; the sum of 15 is raised
    // to 16.
    m_height = std::max(16, m_ascent - static_cast<int>(face->size->metrics.descender >> 6));
    for (int code = 0x20; code < 256; ++code) {
        // Codes from 0x7F to 0x9F that map below 0xA0 are control characters and get no glyph;
        // 0x80 is loaded in any case.
        if (code >= 0x7F && code < 0xA0 && code != 0x80 && code_point_in(CodePage::ansi, static_cast<std::uint8_t>(code)) < 0xA0)
            continue;
        const char32_t cp = code_point_in(CodePage::ansi, static_cast<std::uint8_t>(code));
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | (scalable ? FT_LOAD_MONOCHROME : 0)) != 0)
            continue;
        const FT_GlyphSlot s = face->glyph;
        const FT_Bitmap& bm = s->bitmap;
        Glyph& g = m_glyphs[static_cast<std::size_t>(code)];
        // Adding 32 rounds to the nearest pixel: 416, which is 6.5 pixels, becomes 7.
        g.advance = static_cast<int>((s->advance.x + 32) >> 6);
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.bits.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
        for (int row = 0; row < g.rows; ++row) {
            // Rows are stepped by pitch, not width, since a packed row holds eight pixels to the
            // byte and may be padded.
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
            for (int col = 0; col < g.width; ++col) {
                // Packed pixels start at the high bit: column 10 is byte 1 shifted right by 5.
                // Grey pixels count as set from 128 up.
                const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[col >> 3] >> (7 - (col & 7))) & 1
                                                                    : src[col] >= 128;
                g.bits[static_cast<std::size_t>(row) * g.width + col] = on ? 1 : 0;
            }
        }
    }
    // The face goes first, because closing the library would free it too.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Characters the face lacks take the advance of a blank.
    for (Glyph& g : m_glyphs)
        if (g.advance == 0)
            g.advance = m_glyphs[' '].advance ? m_glyphs[' '].advance : 4;
    m_loaded = true;
    return true;
}

int UiFont::width(std::string_view text) const
{
    int w = 0;
    for (char c : text)
        w += advance(static_cast<std::uint8_t>(c));
    return w;
}

// Here y is the top of the cell, not the baseline. Clear glyph pixels leave the target as it was.
void UiFont::draw(Bitmap& target, int x, int y, std::string_view text, std::uint32_t pixel, const Rect& clip) const
{
    const Rect area = clip.intersect(target.bounds());
    int pen = x;
    for (char c : text) {
        const Glyph& g = m_glyphs[static_cast<std::uint8_t>(c)];
        const int gx = pen + g.left;
        // Glyph tops are measured up from the baseline: with ascent 12 and top 9 the glyph starts
        // three rows below y.
        const int gy = y + m_ascent - g.top;
        for (int row = 0; row < g.rows; ++row) {
            const int py = gy + row;
            // This must come before target.row(), which would otherwise be asked for rows outside
            // the bitmap.
            if (py < area.top || py >= area.bottom)
                continue;
            std::uint32_t* line = target.row(py);
            for (int col = 0; col < g.width; ++col) {
                const int px = gx + col;
                if (px >= area.left && px < area.right && g.bits[static_cast<std::size_t>(row) * g.width + col])
                    line[px] = pixel;
            }
        }
        pen += g.advance;
    }
}

// "Save && E&xit" becomes "Save & Exit" with mnemonic 8, an index into the cleaned text, not the
// label. The first mark wins, later single ones are just dropped, and an ampersand at the very end
// is kept as text.
MnemonicText parse_mnemonic(std::string_view label)
{
    MnemonicText out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
            if (label[i] != '&' && out.mnemonic < 0)
                out.mnemonic = static_cast<int>(out.text.size());
        }
        out.text.push_back(label[i]);
    }
    return out;
}

} // namespace zorv
