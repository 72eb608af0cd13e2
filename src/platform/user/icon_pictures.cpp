// The pictures of the system icons and of the program's named icons, painted from a few shapes
// in the 16 classic colours.

#include "platform/gdi/font.h"
#include "platform/user/icons.h"

#include <cmath>
#include <cstdlib>

namespace zorv {

namespace {

constexpr std::uint32_t black = 0x000000, dark_red = 0x800000, dark_green = 0x008000,
                        olive = 0x808000, navy = 0x000080, teal = 0x008080, grey = 0xC0C0C0,
                        dark_grey = 0x808080, red = 0xFF0000, green = 0x00FF00,
                        yellow = 0xFFFF00, blue = 0x0000FF, cyan = 0x00FFFF, white = 0xFFFFFF,
                        brown = 0x804000, sand = 0xE0C070, gold = 0xD0A000;

class Painter {
public:
    explicit Painter(const FixedFont& font)
        : m_font(font)
    {
    }
    IconImage image;

    void dot(int x, int y, std::uint32_t c)
    {
        if (x < 0 || y < 0 || x >= icon_size || y >= icon_size)
            return;
        const std::size_t i = static_cast<std::size_t>(y) * icon_size + x;
        image.pixels[i] = c;
        image.opaque[i] = 1;
    }
    // Right and bottom exclusive, as rectangles are everywhere.
    void rect(int l, int t, int r, int b, std::uint32_t c)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                dot(x, y, c);
    }
    void frame(int l, int t, int r, int b, std::uint32_t c)
    {
        rect(l, t, r, t + 1, c);
        rect(l, b - 1, r, b, c);
        rect(l, t, l + 1, b, c);
        rect(r - 1, t, r, b, c);
    }
    // An ellipse around (cx, cy) with radii rx, ry (pixel centres), filled or as its rim.
    void ellipse(double cx, double cy, double rx, double ry, std::uint32_t c, bool filled = true)
    {
        for (int y = 0; y < icon_size; ++y)
            for (int x = 0; x < icon_size; ++x) {
                const double dx = (x + 0.5 - cx) / rx;
                const double dy = (y + 0.5 - cy) / ry;
                const double d = dx * dx + dy * dy;
                const double inner = (1 - 1.6 / std::min(rx, ry));
                if (d <= 1 && (filled || d >= inner * inner))
                    dot(x, y, c);
            }
    }
    void disc(double cx, double cy, double r, std::uint32_t c) { ellipse(cx, cy, r, r, c); }
    void ring(double cx, double cy, double r, std::uint32_t c) { ellipse(cx, cy, r, r, c, false); }
    void line(int x0, int y0, int x1, int y1, std::uint32_t c, int thickness = 1)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            rect(x0, y0, x0 + thickness, y0 + thickness, c);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // A filled triangle.
    void triangle(int x0, int y0, int x1, int y1, int x2, int y2, std::uint32_t c)
    {
        auto side = [](int ax, int ay, int bx, int by, double px, double py) {
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        for (int y = 0; y < icon_size; ++y)
            for (int x = 0; x < icon_size; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double a = side(x0, y0, x1, y1, px, py);
                const double b = side(x1, y1, x2, y2, px, py);
                const double d = side(x2, y2, x0, y0, px, py);
                if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0))
                    dot(x, y, c);
            }
    }
    void text(int x, int y, std::string_view s, std::uint32_t c)
    {
        const int w = m_font.cell_width(), h = m_font.cell_height();
        for (char ch : s) {
            const std::uint8_t* g = m_font.glyph(static_cast<std::uint8_t>(ch));
            for (int gy = 0; gy < h; ++gy)
                for (int gx = 0; gx < w; ++gx)
                    if (g[gy * w + gx])
                        dot(x + gx, y + gy, c);
            x += w;
        }
    }
    // A sheet of paper with a folded corner.
    void page(int l, int t, int r, int b)
    {
        rect(l, t, r, b, white);
        frame(l, t, r, b, black);
        triangle(r - 6, t, r, t + 6, r, t, 0);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6 - i; ++j)
                image.opaque[static_cast<std::size_t>(t + i) * icon_size + (r - 1 - j)] = 0;
        line(r - 7, t, r - 1, t + 6, black);
        line(r - 7, t, r - 7, t + 6, black);
        line(r - 7, t + 6, r - 1, t + 6, black);
    }
    void raised(int l, int t, int r, int b, bool pressed)
    {
        rect(l, t, r, b, grey);
        frame(l, t, r, b, black);
        const std::uint32_t light = pressed ? dark_grey : white;
        const std::uint32_t shade = pressed ? white : dark_grey;
        rect(l + 1, t + 1, r - 1, t + 3, light);
        rect(l + 1, t + 1, l + 3, b - 1, light);
        rect(l + 1, b - 3, r - 1, b - 1, shade);
        rect(r - 3, t + 1, r - 1, b - 1, shade);
    }

private:
    const FixedFont& m_font;
};

void paint_program_icon(Painter& p, std::string_view name)
{
    if (name == "BAUM") {
        p.rect(14, 19, 19, 30, brown);
        p.disc(16, 12, 10, dark_green);
        p.disc(12, 10, 4, green);
        p.rect(8, 29, 25, 31, olive);
    } else if (name == "COMPUTER") {
        p.rect(4, 2, 28, 21, grey);
        p.frame(4, 2, 28, 21, black);
        p.rect(7, 5, 25, 17, navy);
        p.line(9, 8, 18, 8, cyan);
        p.line(9, 11, 22, 11, cyan);
        p.rect(13, 21, 19, 24, dark_grey);
        p.rect(2, 24, 30, 30, grey);
        p.frame(2, 24, 30, 30, black);
        for (int x = 5; x < 28; x += 3)
            p.dot(x, 27, black);
    } else if (name == "DOS") {
        p.rect(1, 3, 31, 29, black);
        p.frame(1, 3, 31, 29, grey);
        p.text(3, 9, "C:\\", white);
        p.rect(27, 19, 30, 21, white);
    } else if (name == "DRUCKER") {
        p.rect(8, 2, 24, 14, white);
        p.frame(8, 2, 24, 14, black);
        p.line(11, 6, 21, 6, dark_grey);
        p.line(11, 9, 19, 9, dark_grey);
        p.rect(2, 13, 30, 27, grey);
        p.frame(2, 13, 30, 27, black);
        p.rect(7, 18, 25, 20, black);
        p.rect(24, 23, 27, 25, green);
    } else if (name == "EDITOR") {
        p.page(4, 2, 24, 30);
        for (int y = 9; y < 27; y += 4)
            p.line(7, y, 19, y, dark_grey);
        p.line(28, 5, 15, 22, yellow, 3);
        p.line(15, 22, 14, 25, black, 2);
    } else if (name == "EIMER") {
        p.triangle(5, 9, 27, 9, 22, 30, teal);
        p.triangle(5, 9, 22, 30, 10, 30, teal);
        p.ellipse(16, 9.5, 11, 3, cyan);
        p.ellipse(16, 9.5, 11, 3, black, false);
        p.ellipse(16, 9, 9, 8, black, false);
        p.rect(5, 9, 27, 10, teal);
        p.ellipse(16, 9.5, 11, 3, black, false);
    } else if (name == "EIS") {
        p.rect(6, 11, 24, 29, 0xA0E0FF);
        p.triangle(6, 11, 12, 5, 30, 5, 0xD0F0FF);
        p.triangle(6, 11, 30, 5, 24, 11, 0xD0F0FF);
        p.triangle(24, 11, 30, 5, 30, 23, 0x80C0E0);
        p.triangle(24, 11, 30, 23, 24, 29, 0x80C0E0);
        p.line(9, 14, 9, 22, white);
        p.frame(6, 11, 24, 29, blue);
    } else if (name == "FILEICON") {
        p.page(6, 2, 26, 30);
    } else if (name == "GESICHT") {
        p.disc(16, 16, 14, yellow);
        p.ring(16, 16, 14, black);
        p.disc(11, 12, 2, black);
        p.disc(21, 12, 2, black);
        for (int x = 9; x <= 23; ++x) {
            const double dx = x - 16;
            p.dot(x, 18 + static_cast<int>(std::lround(std::sqrt(std::max(0.0, 49 - dx * dx)) * 0.6)), black);
        }
    } else if (name == "KNOPF1") {
        p.raised(2, 8, 30, 24, false);
    } else if (name == "KNOPF2") {
        p.raised(2, 8, 30, 24, true);
        p.rect(5, 11, 27, 21, dark_grey);
    } else if (name == "MUELL") {
        p.rect(12, 2, 20, 5, dark_grey);
        p.rect(5, 5, 27, 8, grey);
        p.frame(5, 5, 27, 8, black);
        p.rect(8, 8, 24, 30, grey);
        p.frame(8, 8, 24, 30, black);
        for (int x = 12; x < 22; x += 4)
            p.line(x, 11, x, 27, dark_grey);
    } else if (name == "MUENZE") {
        p.disc(16, 16, 14, gold);
        p.ring(16, 16, 14, olive);
        p.ring(16, 16, 11, olive);
        p.text(12, 9, "1", olive);
    } else if (name == "ZORVAN") {
        p.rect(1, 1, 31, 31, navy);
        p.frame(1, 1, 31, 31, white);
        p.rect(7, 6, 26, 10, yellow);
        p.line(22, 10, 8, 22, yellow, 4);
        p.rect(7, 22, 26, 26, yellow);
    } else if (name == "SAND") {
        p.rect(6, 2, 26, 5, brown);
        p.rect(6, 27, 26, 30, brown);
        p.triangle(8, 5, 24, 5, 16, 16, 0xE0F0F0);
        p.triangle(8, 27, 24, 27, 16, 16, 0xE0F0F0);
        p.triangle(11, 8, 21, 8, 16, 14, sand);
        p.triangle(9, 27, 23, 27, 16, 20, sand);
        p.line(16, 16, 16, 26, sand);
    } else if (name == "STEIN") {
        p.ellipse(16, 18, 14, 10, dark_grey);
        p.ellipse(13, 15, 7, 4, grey);
        p.ellipse(16, 18, 14, 10, black, false);
    } else if (name == "TEXT") {
        p.page(5, 2, 27, 30);
        p.text(8, 7, "Aa", black);
        for (int y = 23; y < 28; y += 2)
            p.line(8, y, 22, y, dark_grey);
    } else if (name == "WASSER") {
        for (int x = 0; x < icon_size; ++x) {
            const int wave = static_cast<int>(std::lround(2 * std::sin(x * 0.5)));
            for (int y = 12 + wave; y < 31; ++y)
                p.dot(x, y, y < 16 + wave ? cyan : blue);
            p.dot(x, 21 + wave, cyan);
        }
    } else if (name == "WEG") {
        p.rect(0, 4, 32, 31, dark_green);
        p.triangle(12, 4, 20, 4, 30, 31, dark_grey);
        p.triangle(12, 4, 30, 31, 2, 31, dark_grey);
        for (int y = 6; y < 31; y += 6)
            p.rect(15, y, 17, y + 3, white);
    } else if (name == "WINDOWS") {
        p.rect(2, 3, 30, 29, white);
        p.frame(2, 3, 30, 29, black);
        p.rect(3, 4, 29, 9, navy);
        p.rect(5, 11, 15, 19, red);
        p.rect(17, 11, 27, 19, green);
        p.rect(5, 20, 15, 27, blue);
        p.rect(17, 20, 27, 27, yellow);
    }
}

constexpr std::string_view program_icon_names[] = {"BAUM", "COMPUTER", "DOS", "DRUCKER", "EDITOR",
    "EIMER", "EIS", "FILEICON", "GESICHT", "KNOPF1", "KNOPF2", "MUELL", "MUENZE", "ZORVAN", "SAND",
    "STEIN", "TEXT", "WASSER", "WEG", "WINDOWS"};

} // namespace

std::optional<IconImage> program_icon(std::string_view name, const FixedFont& font)
{
    for (std::string_view known : program_icon_names)
        if (known == name) {
            Painter p(font);
            paint_program_icon(p, name);
            return p.image;
        }
    return std::nullopt;
}

std::optional<IconImage> system_icon(int id, const FixedFont& font)
{
    Painter p(font);
    switch (id) {
    case 32512: // application
        p.rect(2, 4, 30, 28, white);
        p.frame(2, 4, 30, 28, black);
        p.rect(3, 5, 29, 10, navy);
        p.rect(3, 10, 29, 11, black);
        break;
    case 32513: // hand: stop
        p.disc(16, 16, 14, red);
        p.ring(16, 16, 14, dark_red);
        p.line(10, 10, 21, 21, white, 3);
        p.line(21, 10, 10, 21, white, 3);
        break;
    case 32514: // question
        p.disc(16, 14, 13, white);
        p.ring(16, 14, 13, black);
        p.triangle(8, 22, 14, 25, 6, 30, white);
        p.line(8, 23, 6, 30, black);
        p.text(12, 7, "?", blue);
        break;
    case 32515: // exclamation
        p.triangle(16, 2, 30, 29, 2, 29, yellow);
        p.line(16, 2, 30, 29, black);
        p.line(16, 2, 2, 29, black);
        p.line(2, 29, 30, 29, black);
        p.text(12, 11, "!", black);
        break;
    case 32516: // asterisk: information
        p.disc(16, 16, 14, blue);
        p.ring(16, 16, 14, navy);
        p.text(12, 8, "i", white);
        break;
    default: return std::nullopt;
    }
    return p.image;
}

namespace {

std::uint32_t le(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

std::optional<IconImage> icon_from_file(const std::string& b, int index)
{
    if (index != 0 || b.size() < 6 || le(b, 0, 2) != 0 || le(b, 2, 2) != 1)
        return std::nullopt;
    const std::size_t count = le(b, 4, 2);
    if (count == 0 || b.size() < 6 + count * 16)
        return std::nullopt;
    // The 32 x 32 picture when there is one, the first otherwise.
    std::size_t entry = 6;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + i * 16;
        if (static_cast<std::uint8_t>(b[e]) == 32 && static_cast<std::uint8_t>(b[e + 1]) == 32) {
            entry = e;
            break;
        }
    }
    const std::size_t size = le(b, entry + 8, 4);
    const std::size_t offset = le(b, entry + 12, 4);
    if (offset >= b.size() || size > b.size() - offset || size < 40)
        return std::nullopt;
    const std::string dib = b.substr(offset, size);
    const std::size_t header = le(dib, 0, 4);
    if (header < 40 || header > dib.size())
        return std::nullopt; // also pictures stored as PNG
    const int width = static_cast<std::int32_t>(le(dib, 4, 4));
    const int height = static_cast<std::int32_t>(le(dib, 8, 4)) / 2;
    const int bpp = static_cast<int>(le(dib, 14, 2));
    if (width <= 0 || height <= 0 || width > 256 || height > 256
        || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) || le(dib, 16, 4) != 0)
        return std::nullopt;
    std::size_t colours = bpp <= 8 ? le(dib, 32, 4) : 0;
    if (bpp <= 8 && colours == 0)
        colours = std::size_t{1} << bpp;
    const std::size_t palette = header;
    const std::size_t xor_at = palette + colours * 4;
    const std::size_t xor_stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t and_at = xor_at + xor_stride * height;
    const std::size_t and_stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    if (and_at + and_stride * height > dib.size() || colours > 256)
        return std::nullopt;
    IconImage image;
    // Larger pictures are sampled down, smaller ones drawn from the top-left corner.
    for (int y = 0; y < icon_size; ++y)
        for (int x = 0; x < icon_size; ++x) {
            const int sx = width > icon_size ? x * width / icon_size : x;
            const int sy = height > icon_size ? y * height / icon_size : y;
            if (sx >= width || sy >= height)
                continue;
            const std::size_t row = static_cast<std::size_t>(height - 1 - sy);
            const std::size_t at = xor_at + row * xor_stride;
            std::uint32_t pixel = 0;
            if (bpp <= 8) {
                const std::size_t bit = static_cast<std::size_t>(sx) * bpp;
                const auto byte = static_cast<std::uint8_t>(dib[at + bit / 8]);
                const std::size_t entry_index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (entry_index < colours)
                    pixel = le(dib, palette + entry_index * 4, 3);
            } else {
                pixel = le(dib, at + static_cast<std::size_t>(sx) * (bpp / 8), 3);
            }
            const auto mask = static_cast<std::uint8_t>(dib[and_at + row * and_stride + sx / 8]);
            bool transparent = (mask >> (7 - sx % 8)) & 1;
            if (bpp == 32 && !transparent)
                transparent = static_cast<std::uint8_t>(dib[at + static_cast<std::size_t>(sx) * 4 + 3]) == 0
                    && pixel == 0;
            const std::size_t i = static_cast<std::size_t>(y) * icon_size + x;
            image.pixels[i] = pixel & 0xFFFFFF;
            image.opaque[i] = transparent ? 0 : 1;
        }
    return image;
}

} // namespace zorv
