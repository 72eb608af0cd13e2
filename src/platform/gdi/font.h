#pragma once
// Fixed-pitch bitmap fonts: the stock fonts of the display in their classic cell sizes.
// Glyphs come from a bitmap-font package through fontconfig and FreeType; line-drawing and
// block characters are drawn by rule, so frames join whatever the glyph source.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorv {

struct TextMetrics {
    int height = 0;           // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    int ave_char_width = 0;
    int max_char_width = 0;
    int weight = 400;
    bool pitch_fixed = true;
};

enum class CodePage { ansi, oem };

class FixedFont {
public:
    // A font of `metrics` cells; glyph bitmaps are rendered from the font file `file` (empty:
    // no glyphs, only the ruled characters), placed on the cell's baseline.
    FixedFont(TextMetrics metrics, CodePage code_page, const std::string& file);

    const TextMetrics& metrics() const { return m_metrics; }
    int cell_width() const { return m_metrics.ave_char_width; }
    int cell_height() const { return m_metrics.height; }
    // The coverage of character `code` as cell_width x cell_height bytes (0 or 1).
    const std::uint8_t* glyph(std::uint8_t code) const
    {
        return m_glyphs.data() + static_cast<std::size_t>(code) * m_cell_size;
    }
    bool has_glyphs() const { return m_loaded; }

private:
    void draw_ruled(std::uint8_t code, char32_t cp);

    TextMetrics m_metrics;
    std::size_t m_cell_size;
    std::vector<std::uint8_t> m_glyphs;
    bool m_loaded = false;
};

// The code point of a byte in the font's code page.
char32_t code_point_in(CodePage page, std::uint8_t byte);

// Finds a bitmap font file by its pixel size and weight ("8x13", "8x13B"): through fontconfig
// in the bitmap-font folders of the system; empty when there is none.
std::string find_bitmap_font(int width_px, int height_px, bool bold);

} // namespace zorv
