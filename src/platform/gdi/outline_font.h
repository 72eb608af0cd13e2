#pragma once
// Outline fonts: the fonts a program makes with CreateFont, found by face name through
// fontconfig (faces the machine lacks map to metric-compatible ones) and rendered by FreeType
// without smoothing, as the classic display drew them. Glyphs are rendered once per font, on
// first use, already turned by the font's escapement.

#include "platform/gdi/font.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

inline constexpr int ansi_charset = 0;
inline constexpr int symbol_charset = 2;
inline constexpr int oem_charset = 255;

inline constexpr int max_face_name = 31;   // characters of a face name that count
inline constexpr int max_font_pixels = 2048; // the largest cell a font gets, in pixels

// What CreateFont asks for (the logical font).
struct LogFont {
    int height = 0;      // > 0 cell height, < 0 character height, 0 the default
    int width = 0;       // average character width, 0: as the face is drawn
    int escapement = 0;  // tenths of a degree, counter-clockwise
    int orientation = 0;
    int weight = 400;    // 0 the default, 100..900
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    int charset = ansi_charset;
    std::string face;
};

// The font file fontconfig offers for a face name, weight and slant; the face name is mapped
// first for the faces a program commonly asks for (Arial, Times New Roman, Courier New).
struct FontFile {
    std::string path;
    int index = 0;
    std::string family; // what the file calls itself
};
FontFile find_outline_font(std::string_view face, int weight, bool italic);

class OutlineFont {
public:
    // The font for a request, or null when no outline font can be loaded at all.
    static std::shared_ptr<OutlineFont> create(const LogFont& request);
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    struct Glyph {
        int left = 0;  // of the bitmap, from the pen position (right)
        int top = 0;   // of the bitmap, from the pen position (up)
        int width = 0;
        int rows = 0;
        std::vector<std::uint8_t> bits; // width x rows, 0 or 1
        double advance_x = 0; // the pen's move (x right, y up), turned with the escapement
        double advance_y = 0;
    };

    const LogFont& request() const { return m_request; }
    const TextMetrics& metrics() const { return m_metrics; }
    const std::string& family() const { return m_family; }
    // The glyph of a byte of the font's character set. Glyphs of large fonts are not kept:
    // the reference holds until the next call.
    const Glyph& glyph(std::uint8_t code);
    // The width of a text along the baseline, in pixels.
    int text_width(std::string_view text);
    double angle_radians() const { return m_angle; }
    // Underline and strike-out: offset below the baseline (negative: above) and thickness.
    int underline_offset() const { return m_underline_offset; }
    int strike_offset() const { return m_strike_offset; }
    int line_thickness() const { return m_line_thickness; }

private:
    OutlineFont() = default;
    bool load(const LogFont& request);
    std::uint32_t char_index(std::uint8_t code) const;

    struct Face;
    std::unique_ptr<Face> m_face;
    LogFont m_request;
    TextMetrics m_metrics;
    std::string m_family;
    double m_angle = 0;
    bool m_synthetic_bold = false;
    bool m_symbol_map = false;
    int m_underline_offset = 0;
    int m_strike_offset = 0;
    int m_line_thickness = 1;
    bool render(std::uint8_t code, Glyph& g);

    std::array<std::optional<Glyph>, 256> m_glyphs;
    Glyph m_scratch;                      // the last glyph of a font too large to keep glyphs
    std::array<double, 256> m_advances{}; // along the baseline, once known
    std::array<bool, 256> m_advance_known{};
};

} // namespace zorv
