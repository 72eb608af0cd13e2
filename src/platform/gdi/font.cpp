/*
 * Turns a cell size, weight and code page into a ready table of 256 glyphs with one byte per
 * pixel. A byte becomes a code point first; the code point then decides whether the glyph is drawn
 * by rule or rendered by FreeType from the file that the search found. The search result is kept
 * for the life of the process, while FreeType is opened and closed within one constructor call, so
 * a finished font depends on no library state.
 */
#include "platform/gdi/font.h"

#include "platform/kernel/codepage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace zorv {

namespace {

// Code points of the OEM code page's bytes 0x80..0xFF.
constexpr char32_t oem_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Line weights of a box-drawing character: up, down, left, right (0 none, 1 single, 2 double).
struct BoxLines {
    char32_t cp;
    std::uint8_t up, down, left, right;
};
// Holds the 40 box-drawing code points that occur in oem_high. Example: 0x2552 has down 1 and
// right 2, a corner with a single stem and a double arm. A code point added to the OEM table from
// this range needs an entry here too, or its cell stays blank.
constexpr BoxLines box_lines[] = {
    {0x2500, 0, 0, 1, 1}, {0x2502, 1, 1, 0, 0}, {0x250C, 0, 1, 0, 1}, {0x2510, 0, 1, 1, 0},
    {0x2514, 1, 0, 0, 1}, {0x2518, 1, 0, 1, 0}, {0x251C, 1, 1, 0, 1}, {0x2524, 1, 1, 1, 0},
    {0x252C, 0, 1, 1, 1}, {0x2534, 1, 0, 1, 1}, {0x253C, 1, 1, 1, 1}, {0x2550, 0, 0, 2, 2},
    {0x2551, 2, 2, 0, 0}, {0x2552, 0, 1, 0, 2}, {0x2553, 0, 2, 0, 1}, {0x2554, 0, 2, 0, 2},
    {0x2555, 0, 1, 2, 0}, {0x2556, 0, 2, 1, 0}, {0x2557, 0, 2, 2, 0}, {0x2558, 1, 0, 0, 2},
    {0x2559, 2, 0, 0, 1}, {0x255A, 2, 0, 0, 2}, {0x255B, 1, 0, 2, 0}, {0x255C, 2, 0, 1, 0},
    {0x255D, 2, 0, 2, 0}, {0x255E, 1, 1, 0, 2}, {0x255F, 2, 2, 0, 1}, {0x2560, 2, 2, 0, 2},
    {0x2561, 1, 1, 2, 0}, {0x2562, 2, 2, 1, 0}, {0x2563, 2, 2, 2, 0}, {0x2564, 0, 1, 2, 2},
    {0x2565, 0, 2, 1, 1}, {0x2566, 0, 2, 2, 2}, {0x2567, 1, 0, 2, 2}, {0x2568, 2, 0, 1, 1},
    {0x2569, 2, 0, 2, 2}, {0x256A, 1, 1, 2, 2}, {0x256B, 2, 2, 1, 1}, {0x256C, 2, 2, 2, 2},
};

} // namespace

// Bytes below 0x80 are the same in both pages, control codes included. Above that the OEM table is
// indexed from 0x80: byte 0xC4 gives entry 68, which is 0x2500, the horizontal line.
char32_t code_point_in(CodePage page, std::uint8_t byte)
{
    if (byte < 0x80)
        return byte;
    if (page == CodePage::oem)
        return oem_high[byte - 0x80];
    return ansi_code_point(byte);
}

namespace {

constexpr const char* bitmap_font_dirs[] = {"/usr/share/fonts/X11/misc", "/usr/local/share/fonts/X11/misc"};

// Tries the expected file names first and asks fontconfig only if none of them opens. The result
// is a path, or an empty string when both ways fail.
std::string search_bitmap_font(int width_px, int height_px, bool bold)
{
    // The file named after the cell is the Unicode one of the family. Looking for it by name
    // first spares fontconfig's scan of the whole folder, which costs a noticeable part of a
    // second at every start when there is no font cache.
    const std::string cell_name = std::to_string(width_px) + "x" + std::to_string(height_px)
        + (bold ? "B" : "") + ".pcf";
    // For 8, 13 and bold the order is 8x13B.pcf.gz, then 8x13B.pcf, in the first folder and then
    // in the second. The first file that opens wins.
    for (const char* dir : bitmap_font_dirs)
        for (const char* suffix : {".gz", ""}) {
            const std::string path = std::string(dir) + "/" + cell_name + suffix;
            if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
                std::fclose(f);
                return path;
            }
        }
    // A configuration of our own: the system's usual one rejects bitmap fonts.
    FcConfig* config = FcConfigCreate();
    // Without a cache folder of its own the configuration complains on standard error at
    // every start; the user's cache folder serves.
    FcConfigParseAndLoadFromMemory(config,
        reinterpret_cast<const FcChar8*>(
            "<fontconfig><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>"),
        FcFalse);
    std::string found;
    for (const char* dir : bitmap_font_dirs)
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(dir));
    // Fontconfig has no property for the cell width, so the pattern narrows by family, height and
    // weight, and the loop below settles the width by file name.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Fixed"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, height_px);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    // A listed font carries just the properties named here, so whatever the loop reads must be in
    // this list. The null pointer ends the variable arguments.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_PIXEL_SIZE, FC_WEIGHT, FC_SLANT,
        FC_SPACING, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont && found.empty(); ++i) {
            FcPattern* f = set->fonts[i];
            FcChar8* file = nullptr;
            // 0 is the upright slant, so a font that states no slant passes the test below.
            int slant = 0;
            FcCharSet* chars = nullptr;
            if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(f, FC_SLANT, 0, &slant);
            // The string at file belongs to the font set; the copy is what outlives
            // FcFontSetDestroy.
            std::string name(reinterpret_cast<const char*>(file));
            // The family holds several widths of one height: take the one named after it.
            std::string cell = std::to_string(width_px) + "x" + std::to_string(height_px)
                + (bold ? "B" : "") + ".pcf";
            // Having 0x2500 is the sign of a Unicode font here. chars is read only after the
            // charset lookup matched, since it is null otherwise.
            bool unicode = FcPatternGetCharSet(f, FC_CHARSET, 0, &chars) == FcResultMatch
                && FcCharSetHasChar(chars, 0x2500);
            // The leading slash keeps 18x13.pcf from passing for 8x13.pcf, and the ".pcf" in the
            // cell name keeps 8x13B.pcf from passing for the medium weight. It is a substring
            // test, so a trailing .gz does not matter.
            if (slant == FC_SLANT_ROMAN && unicode && name.find("/" + cell) != std::string::npos)
                found = name;
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

} // namespace

// An empty answer is cached like a path, so fonts installed while the process runs are not noticed
// for a size already asked for.
std::string find_bitmap_font(int width_px, int height_px, bool bold)
{
    // The font files do not change while the process runs: each is searched for once.
    static std::mutex lock;
    static std::map<std::tuple<int, int, bool>, std::string> found;
    // Held during the search as well, so two threads asking for the same size do not both scan the
    // folders; the second waits and finds the entry.
    std::lock_guard guard(lock);
    auto key = std::make_tuple(width_px, height_px, bold);
    auto it = found.find(key);
    if (it == found.end())
        it = found.emplace(key, search_bitmap_font(width_px, height_px, bold)).first;
    return it->second;
}

// The initialisers depend on the member order in the class: m_cell_size must be set before
// m_glyphs is sized from it. An 8x13 cell takes 104 bytes and the table 26624, all zero, which
// means blank.
FixedFont::FixedFont(TextMetrics metrics, CodePage code_page, const std::string& file)
    : m_metrics(metrics)
    , m_cell_size(static_cast<std::size_t>(metrics.ave_char_width) * metrics.height)
    , m_glyphs(m_cell_size * 256, 0)
{
    // Both start null so that the clean-up at the end can release exactly what was opened, also
    // when the library starts but the face does not load.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!file.empty() && FT_Init_FreeType(&library) == 0
        && FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        // A bitmap font has fixed sizes instead of a scalable outline, and a size must be active
        // before a glyph can be loaded.
        if (face->num_fixed_sizes > 0)
            FT_Select_Size(face, 0);
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        m_loaded = true;
    }
    // Reached for an empty path as well as for a FreeType failure.
    if (!m_loaded) {
        // The run goes on (the console keeps its characters, dumps stay right), but the
        // screen shows no text: say so once, with the package that brings the fonts.
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr,
                "zorvrun: the fixed bitmap fonts (Debian package xfonts-base) were not found; "
                "text is drawn blank\n");
        }
    }
    const int w = m_metrics.ave_char_width;
    const int h = m_metrics.height;
    for (int code = 0; code < 256; ++code) {
        char32_t cp = code_point_in(code_page, static_cast<std::uint8_t>(code));
        // Tested before m_loaded, so frames and blocks appear even without a font file. The two
        // ranges join into 0x2500 to 0x2593; 0x25A0 lies outside and comes from the file.
        if ((cp >= 0x2500 && cp <= 0x257F) || (cp >= 0x2580 && cp <= 0x2593)) {
            draw_ruled(static_cast<std::uint8_t>(code), cp);
            continue;
        }
        // Control codes, 0x7F and 0x80 to 0x9F keep their zeroed cells.
        if (!m_loaded || cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
            continue;
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        std::uint8_t* cell = m_glyphs.data() + static_cast<std::size_t>(code) * m_cell_size;
        for (unsigned row = 0; row < bm.rows; ++row) {
            // bitmap_top counts rows up from the baseline, which lies at row ascent. With ascent
            // 11 and bitmap_top 9 the first bitmap row lands on y 2. Rows that fall outside the
            // cell are cropped.
            int y = m_metrics.ascent - g->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= h)
                continue;
            // The pitch is a signed number of bytes and includes row padding, hence the signed
            // product rather than an unsigned one.
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                int x = g->bitmap_left + static_cast<int>(col);
                if (x < 0 || x >= w)
                    continue;
                // Mono bitmaps pack eight pixels to a byte, leftmost in the high bit: column 10 is
                // byte 1, shifted right by 5. Other bitmaps are taken as one byte per pixel and
                // cut at half coverage.
                bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[col >> 3] >> (7 - (col & 7))) & 1
                                                              : src[col] >= 128;
                cell[y * w + x] = on ? 1 : 0;
            }
        }
    }
    // The face goes first, because closing the library also ends the faces opened from it.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

// Derives the shape from the cell size so that strokes reach the cell edges and meet those of the
// neighbours. It only sets pixels, and so counts on the cell still being zero.
void FixedFont::draw_ruled(std::uint8_t code, char32_t cp)
{
    const int w = m_metrics.ave_char_width;
    const int h = m_metrics.height;
    std::uint8_t* cell = m_glyphs.data() + static_cast<std::size_t>(code) * m_cell_size;
    // Crops to the cell, which lets the double lines below step one pixel aside without checks: in
    // a cell 2 wide, cx - 1 is -1 and is dropped.
    auto set = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            cell[y * w + x] = 1;
    };
    if (cp >= 0x2580) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool on = false;
                switch (cp) {
                // The halves complement each other: with height 13 the upper one takes rows 0 to 5
                // and the lower one rows 6 to 12.
                case 0x2580: on = y < h / 2; break;
                case 0x2584: on = y >= h / 2; break;
                case 0x2588: on = true; break;
                case 0x258C: on = x < w / 2; break;
                case 0x2590: on = x >= w / 2; break;
                // Lights 2 of the 8 pixels in a 4x2 block, a quarter; 0x2593 below is the exact
                // inverse. The pattern runs on unbroken into the next cell when the width is a
                // multiple of 4 and the height is even, as in 8x12.
                case 0x2591: on = (x % 4 == 0 && y % 2 == 0) || (x % 4 == 2 && y % 2 == 1); break;
                case 0x2592: on = (x + y) % 2 == 0; break;
                case 0x2593: on = !((x % 4 == 0 && y % 2 == 0) || (x % 4 == 2 && y % 2 == 1)); break;
                default: break;
                }
                if (on)
                    set(x, y);
            }
        return;
    }
    const BoxLines* lines = nullptr;
    for (const BoxLines& b : box_lines)
        if (b.cp == cp)
            lines = &b;
    if (!lines)
        return;
    // An 8x12 cell gives cx 3 and cy 5, so double lines take columns 2 and 4 and rows 4 and 6.
    const int cx = (w - 1) / 2;
    const int cy = (h - 1) / 2;
    // Double lines run one pixel either side of the centre line.
    auto vertical = [&](int weight, int y0, int y1) {
        // Both ends are included, so the callers pass h - 1 for the last row.
        for (int y = y0; y <= y1; ++y) {
            if (weight == 1)
                set(cx, y);
            else {
                set(cx - 1, y);
                set(cx + 1, y);
            }
        }
    };
    auto horizontal = [&](int weight, int x0, int x1) {
        for (int x = x0; x <= x1; ++x) {
            if (weight == 1)
                set(x, cy);
            else {
                set(x, cy - 1);
                set(x, cy + 1);
            }
        }
    };
    // One double half is enough to lengthen the crossing strokes.
    const bool double_v = lines->up == 2 || lines->down == 2;
    const bool double_h = lines->left == 2 || lines->right == 2;
    // Lines stop at the far side of a double crossing line, so corners close.
    int h_reach = double_v ? 1 : 0;
    int v_reach = double_h ? 1 : 0;
    // A stroke that continues on the other side stops at the centre; one that ends here reaches
    // across. For 0x2554 in an 8x12 cell, the right arm starts at column 2 and the stem at row 4,
    // so the outer corner pixel is set.
    if (lines->up)
        vertical(lines->up, 0, cy + (lines->down ? 0 : v_reach));
    if (lines->down)
        vertical(lines->down, cy - (lines->up ? 0 : v_reach), h - 1);
    if (lines->left)
        horizontal(lines->left, 0, cx + (lines->right ? 0 : h_reach));
    if (lines->right)
        horizontal(lines->right, cx - (lines->left ? 0 : h_reach), w - 1);
}

} // namespace zorv
