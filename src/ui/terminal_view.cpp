#include "ui/terminal_view.h"

#include "platform/gdi/font.h"

#include <algorithm>

#include <sys/ioctl.h>
#include <unistd.h>

namespace zorv {

namespace {

// The console's colour indexes as the terminal's 16 colours: the console counts blue as 1
// and red as 4, the terminal the other way round.
constexpr int terminal_colour[16] = {0, 4, 2, 5, 1, 6, 3, 7, 8, 12, 10, 13, 9, 14, 11, 15};

// The console colours as pixels (0x00RRGGBB).
constexpr std::uint32_t colour_pixels[16] = {
    0x000000, 0x000088, 0x008800, 0x880088, 0x880000, 0x008888, 0x888800, 0xCCCCCC,
    0x444444, 0x0000FF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFFFFFF,
};

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

TerminalView::TerminalView(int fd)
    : m_fd(fd)
{
}

int TerminalView::nearest_colour(std::uint32_t pixel)
{
    int best = 15;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        long d = 0;
        for (int shift : {0, 8, 16}) {
            const long a = (pixel >> shift) & 0xFF;
            const long b = (colour_pixels[i] >> shift) & 0xFF;
            d += (a - b) * (a - b);
        }
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

void TerminalView::begin(int rows, int columns)
{
    m_begun = true;
    m_rows = rows;
    m_columns = columns;
    // A smaller terminal shows the console's top left part; nothing wraps onto the next line.
    winsize size{};
    m_visible_rows = rows;
    m_visible_columns = columns;
    if (::ioctl(m_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        m_visible_rows = std::min(rows, static_cast<int>(size.ws_row));
        m_visible_columns = std::min(columns, static_cast<int>(size.ws_col));
    }
    m_out += "\x1b[0m\x1b[H\x1b[2J";
    m_out += "\x1b[1;" + std::to_string(m_visible_rows) + "r";
    m_row = m_column = -1;
    m_attribute = -1;
    attribute(0xF0);
    m_out += "\x1b[2J";
    move(0, 0);
}

void TerminalView::move(int row, int column)
{
    if (row == m_row && column == m_column)
        return;
    m_out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    m_row = row;
    m_column = column;
}

void TerminalView::attribute(std::uint8_t a)
{
    if (a == m_attribute)
        return;
    m_attribute = a;
    const int fg = terminal_colour[a & 15];
    const int bg = terminal_colour[a >> 4];
    m_out += "\x1b[0;" + std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8) + ";"
        + std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8) + "m";
}

void TerminalView::span(int row, int column, std::string_view bytes, std::uint8_t a, bool oem)
{
    if (!m_begun || bytes.empty() || row >= m_visible_rows || column >= m_visible_columns)
        return;
    bytes = bytes.substr(0, static_cast<std::size_t>(m_visible_columns - column));
    move(row, column);
    attribute(a);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // Control codes have no picture in the window's fonts: a blank.
        const char32_t cp = b < 32 || b == 127 ? U' ' : code_point_in(oem ? CodePage::oem : CodePage::ansi, b);
        append_utf8(m_out, cp);
    }
    // The cursor after the last column of a row is where the terminal says; ask again.
    m_column += static_cast<int>(bytes.size());
    if (m_column >= m_visible_columns)
        m_row = m_column = -1;
}

void TerminalView::scroll(int colour)
{
    if (!m_begun)
        return;
    move(m_visible_rows - 1, 0);
    attribute(static_cast<std::uint8_t>(colour << 4));
    // A line feed on the last row of the scrolling rows moves them up and blanks the new one
    // in the background colour.
    m_out += "\n";
    m_column = 0;
}

void TerminalView::clear(int colour)
{
    if (!m_begun)
        return;
    attribute(static_cast<std::uint8_t>(colour << 4));
    m_out += "\x1b[2J";
    move(0, 0);
}

void TerminalView::cursor(int row, int column)
{
    if (m_begun)
        move(std::min(row, m_visible_rows - 1), std::min(column, m_visible_columns - 1));
}

void TerminalView::flush()
{
    std::size_t done = 0;
    while (done < m_out.size()) {
        const ssize_t n = ::write(m_fd, m_out.data() + done, m_out.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    m_out.clear();
}

void TerminalView::end()
{
    if (!m_begun)
        return;
    // Resetting the scroll rows moves the cursor home: it goes below the console after.
    m_out += "\x1b[0m\x1b[r";
    m_row = m_column = -1;
    m_out += "\x1b[" + std::to_string(m_visible_rows) + ";1H\r\n";
    m_begun = false;
    flush();
}

} // namespace zorv
