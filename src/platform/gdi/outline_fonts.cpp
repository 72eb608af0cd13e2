/*
 * Turns a font request into a sized and rotated FreeType face, and serves one-bit glyphs and text
 * widths from it. The request's face name is matched to a file, load opens that file and fixes
 * size, metrics and rotation once, and glyphs are then rendered when first asked for. Rendering
 * also records each advance, which is what text_width adds up. create hands out a font only after
 * load has succeeded, so the other methods can use the face without checking it. The FreeType
 * library, the fontconfig configuration and the table of matches are shared by all fonts.
 */
#include "platform/gdi/outline_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace zorv {

namespace {

FT_Library freetype()
{
    // Initialised on the first call only. A failure is remembered as null, and load then refuses
    // every font.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return library;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Faces a program commonly names, and the metric-compatible faces that stand in for them.
struct Substitute {
    const char* name;
    const char* family;
};
constexpr Substitute substitutes[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"helv", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"tms rmn", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
};

// A configuration of our own with the system's font folders: the system's configuration files
// are not read (parsing them leaks memory in some fontconfig versions, and their rules would
// make the choice differ between machines); the faces above are mapped here instead.
FcConfig* font_config()
{
    static FcConfig* config = [] {
        FcConfig* c = FcConfigCreate();
        FcConfigParseAndLoadFromMemory(c,
            reinterpret_cast<const FcChar8*>(
                "<fontconfig><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>"),
            FcFalse);
        for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts"})
            FcConfigAppFontAddDir(c, reinterpret_cast<const FcChar8*>(dir));
        return c;
    }();
    return config;
}

FontFile search_outline_font(const std::string& face, int weight, bool italic)
{
    std::string family = face.empty() ? std::string("Liberation Sans") : face;
    // The request is lowered before comparing, so names in the table must be lower case: "ARIAL"
    // becomes "arial" and finds Liberation Sans. An empty face matches no entry and keeps the
    // default set above.
    for (const Substitute& s : substitutes)
        if (lower(face) == s.name)
            family = s.family;
    FontFile found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale, so the request must be converted: 400 becomes 80 and
    // 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfig* config = font_config();
    // Both substitution steps have to run before FcFontMatch, which expects a pattern already
    // completed by them.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* name = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // The strings belong to the match pattern, so they are copied before it is destroyed.
            // If nothing matches, path stays empty, which load takes as failure.
            found.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                found.index = index;
            if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
                found.family = reinterpret_cast<const char*>(name);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// FreeType's 26.6 fixed point counts 64 units to the pixel: 12.5 becomes 800.
long to_26_6(double v) { return std::lround(v * 64); }

} // namespace

FontFile find_outline_font(std::string_view face, int weight, bool italic)
{
    // The machine's fonts do not change while the process runs: each request is matched once.
    static std::map<std::tuple<std::string, int, bool>, FontFile> found;
    // The key holds the lowered name, so spellings that differ only in case share one entry. An
    // unsuccessful search is stored as well and is not repeated.
    auto key = std::make_tuple(lower(face), weight, italic);
    auto it = found.find(key);
    if (it == found.end())
        it = found.emplace(key, search_outline_font(std::string(face), weight, italic)).first;
    return it->second;
}

// Owns the FreeType face. The pointer is null until the file has been opened, so a load that fails
// earlier releases nothing.
struct OutlineFont::Face {
    FT_Face face = nullptr;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
    }
};

std::shared_ptr<OutlineFont> OutlineFont::create(const LogFont& request)
{
    std::shared_ptr<OutlineFont> font(new OutlineFont);
    if (!font->load(request))
        return nullptr;
    return font;
}

// Defaulted here rather than in the header because destroying the unique_ptr needs the complete
// Face type.
OutlineFont::~OutlineFont() = default;

bool OutlineFont::load(const LogFont& asked)
{
    m_request = asked;
    // The limits are applied to the stored copy, so request() reports the adjusted values and not
    // those passed in.
    LogFont& r = m_request;
    if (r.face.size() > max_face_name)
        r.face.resize(max_face_name);
    r.height = std::clamp(r.height, -max_font_pixels, max_font_pixels);
    r.width = std::clamp(r.width, -max_font_pixels, max_font_pixels);
    r.weight = r.weight <= 0 ? 400 : std::min(r.weight, 1000);
    const FontFile file = find_outline_font(r.face, r.weight, r.italic);
    FT_Library library = freetype();
    if (file.path.empty() || !library)
        return false;
    m_face = std::make_unique<Face>();
    if (FT_New_Face(library, file.path.c_str(), file.index, &m_face->face) != 0 || !FT_IS_SCALABLE(m_face->face))
        return false;
    FT_Face face = m_face->face;
    m_family = file.family;
    // Without a symbol map in the file, the font falls back to Unicode and m_symbol_map stays
    // false, which sends char_index through the code page instead.
    if (r.charset == symbol_charset && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
        m_symbol_map = true;
    else
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    const double units = face->units_per_EM ? face->units_per_EM : 2048;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // These are font units. The descender is negative below the baseline, hence the sign change in
    // the fallback.
    const double win_ascent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    const double win_descent = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
    const double average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;
    // A positive height is the cell (ascent + descent), a negative one the character height.
    const int height = r.height == 0 ? 16 : r.height;
    // With 2048 units, ascent 1854 and descent 434, a height of 16 gives 16 * 2048 / 2288 = 14.3
    // pixels per em, while -16 gives exactly 16.
    double ppem_y = height > 0 ? height * units / std::max(1.0, win_ascent + win_descent) : -height;
    ppem_y = std::max(ppem_y, 1.0);
    // A given width stretches the face horizontally until its average character is that wide; the
    // sign is ignored. With an average of 1024 in 2048 units, width 10 gives 20 pixels per em.
    double ppem_x = r.width != 0 ? std::abs(r.width) * units / average : ppem_y;
    ppem_x = std::clamp(ppem_x, 1.0, 4.0 * max_font_pixels);
    // At 72 dpi a point is one pixel, so the sizes passed are pixel sizes.
    if (FT_Set_Char_Size(face, to_26_6(ppem_x), to_26_6(ppem_y), 72, 72) != 0)
        return false;

    const double sy = ppem_y / units;
    const double sx = ppem_x / units;
    TextMetrics& m = m_metrics;
    // Ascent and descent are rounded separately and then summed, so the cell height can differ
    // slightly from the request. In the example of height 16 they come to 13 and 3, and the
    // internal leading is 16 - 14 = 2.
    m.ascent = static_cast<int>(std::lround(win_ascent * sy));
    m.descent = static_cast<int>(std::lround(win_descent * sy));
    m.height = m.ascent + m.descent;
    m.internal_leading = std::max(0, m.height - static_cast<int>(std::lround(ppem_y)));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    m.external_leading = hhea ? std::max(0, static_cast<int>(std::lround(hhea->Line_Gap * sy))) : 0;
    m.ave_char_width = std::max(1, static_cast<int>(std::lround(average * sx)));
    m.max_char_width = std::max(m.ave_char_width,
        static_cast<int>(std::lround((face->bbox.xMax - face->bbox.xMin) * sx)));
    m.weight = r.weight;
    m.pitch_fixed = FT_IS_FIXED_WIDTH(face);

    const bool face_bold = (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600);
    // Glyphs are thickened only when the matched face is not bold already, otherwise they would be
    // emboldened twice.
    m_synthetic_bold = r.weight >= 600 && !face_bold;
    const bool synthetic_italic = r.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    m_angle = (r.escapement % 3600) / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(m_angle);
    const double s = std::sin(m_angle);
    const double shear = synthetic_italic ? 0.2 : 0.0;
    // Slant first, then rotation, in 16.16 fixed point where 65536 is 1. At angle 0 a synthetic
    // italic moves a point 10 units up by 2 units to the right.
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
    matrix.xy = static_cast<FT_Fixed>(std::lround((c * shear - s) * 65536));
    matrix.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
    matrix.yy = static_cast<FT_Fixed>(std::lround((s * shear + c) * 65536));
    // FreeType applies this matrix to the outline and the advance whenever a glyph is loaded, so
    // render does no turning of its own.
    FT_Set_Transform(face, &matrix, nullptr);

    m_line_thickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * sy)));
    // FreeType gives the underline position as negative below the baseline; the sign is turned to
    // match the header, with at least one pixel of distance.
    m_underline_offset = std::max(1, static_cast<int>(std::lround(-face->underline_position * sy)));
    const double strike = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition : win_ascent / 3;
    m_strike_offset = -static_cast<int>(std::lround(strike * sy));
    return true;
}

std::uint32_t OutlineFont::char_index(std::uint8_t code) const
{
    FT_Face face = m_face->face;
    // Symbol fonts usually place their characters at 0xF000 plus the byte, so 0x41 is looked up as
    // 0xF041 first and as plain 0x41 if that gives index 0, FreeType's value for a missing
    // character.
    if (m_symbol_map) {
        if (FT_UInt i = FT_Get_Char_Index(face, 0xF000 + code))
            return i;
        return FT_Get_Char_Index(face, code);
    }
    const CodePage page = m_request.charset == oem_charset ? CodePage::oem : CodePage::ansi;
    return FT_Get_Char_Index(face, code_point_in(page, code));
}

// Glyphs are kept for fonts up to this cell height; larger ones (rare, and up to megabytes a
// glyph) are rendered at each use.
constexpr int largest_kept_glyphs = 256;

const OutlineFont::Glyph& OutlineFont::glyph(std::uint8_t code)
{
    if (m_metrics.height > largest_kept_glyphs) {
        // Cleared first because render can return early and would otherwise leave the previous
        // glyph's data in place.
        m_scratch = {};
        render(code, m_scratch);
        return m_scratch;
    }
    std::optional<Glyph>& slot = m_glyphs[code];
    if (!slot) {
        // The slot is filled before rendering, so a glyph that fails stays as an empty one and is
        // not tried again.
        slot = Glyph{};
        render(code, *slot);
    }
    return *slot;
}

bool OutlineFont::render(std::uint8_t code, Glyph& g)
{
    FT_Face face = m_face->face;
    m_advance_known[code] = true; // a glyph that cannot be loaded has no width
    // Embedded bitmaps are skipped because the emboldening and the rotation work on outlines.
    if (FT_Load_Glyph(face, char_index(code), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0)
        return false;
    FT_GlyphSlot glyph = face->glyph;
    if (m_synthetic_bold && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The strength is in 1/64 pixel: one pixel up to 24 pixels per em, then a 24th of the
        // size, so 48 gives 128, or two pixels.
        const FT_Pos strength = std::max<FT_Pos>(64, face->size->metrics.y_ppem * 64 / 24);
        FT_Outline_Embolden(&glyph->outline, strength);
        // Emboldening the outline leaves the advance alone, so it is widened here along the turned
        // baseline.
        glyph->advance.x += static_cast<FT_Pos>(strength * std::cos(m_angle));
        glyph->advance.y += static_cast<FT_Pos>(strength * std::sin(m_angle));
    }
    // Stored before rasterizing, so a glyph whose bitmap fails still has its width.
    g.advance_x = glyph->advance.x / 64.0;
    g.advance_y = glyph->advance.y / 64.0;
    // The length of the vector is the same at any escapement: (0, 10) at 90 degrees counts as 10.
    m_advances[code] = std::hypot(g.advance_x, g.advance_y);
    if (FT_Render_Glyph(glyph, FT_RENDER_MODE_MONO) != 0)
        return false;
    const FT_Bitmap& bm = glyph->bitmap;
    g.left = glyph->bitmap_left;
    g.top = glyph->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
    for (int row = 0; row < g.rows; ++row) {
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        // Unpacks eight pixels a byte, leftmost in the highest bit: column 10 is in byte 1,
        // shifted right by 5. Rows are stepped by pitch because they may be padded.
        for (int col = 0; col < g.width; ++col)
            g.bits[static_cast<std::size_t>(row) * g.width + col] = (src[col >> 3] >> (7 - (col & 7))) & 1;
    }
    return true;
}

int OutlineFont::text_width(std::string_view text)
{
    double width = 0;
    for (char ch : text) {
        const auto code = static_cast<std::uint8_t>(ch);
        // An unknown advance costs one rendering; after that the stored value serves, even for
        // large fonts whose glyphs are not kept.
        if (!m_advance_known[code])
            glyph(code);
        width += m_advances[code];
    }
    // Rounded once at the end, so fractions do not build up an error: three advances of 5.4 give
    // 16, not 15.
    return static_cast<int>(std::lround(width));
}

} // namespace zorv
