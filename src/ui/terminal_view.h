#pragma once
// The console drawn on a terminal as a full-screen program draws it (--stdio=ansi): cursor
// moves, the 16 console colours, cleared screens, scrolled lines and the frames of TBOX, in
// UTF-8. It mirrors what the console draws in the window, span by span; the picture stays on
// the terminal when the program ends.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

class TerminalView {
public:
    explicit TerminalView(int fd = 1);

    // Starts the picture of a console of `rows` x `columns` cells: the screen is cleared and
    // the rows scroll among themselves. Done before the first drawing.
    void begin(int rows, int columns);
    bool begun() const { return m_begun; }
    // Characters (Windows-1252, or the OEM code page when `oem`) at a 0-based cell, in the
    // colours of a console attribute (low nibble foreground, high nibble background).
    void span(int row, int column, std::string_view bytes, std::uint8_t attribute, bool oem);
    // The console's rows scroll up by one; the new bottom row has the background `colour`
    // (a console colour index).
    void scroll(int colour);
    // The screen cleared to the background `colour`.
    void clear(int colour);
    // The terminal's cursor where the console's next character goes.
    void cursor(int row, int column);
    // Writes what is held.
    void flush();
    // The end of the picture: colours and scrolling as the terminal had them, the cursor on
    // the line below the console.
    void end();

    // The console colour index nearest to a pixel (0x00RRGGBB).
    static int nearest_colour(std::uint32_t pixel);

private:
    void move(int row, int column);
    void attribute(std::uint8_t a);

    int m_fd;
    bool m_begun = false;
    int m_rows = 0;
    int m_columns = 0;
    int m_visible_rows = 0;    // of them, what the terminal has room for
    int m_visible_columns = 0;
    int m_row = -1, m_column = -1; // where the terminal's cursor is, -1 unknown
    int m_attribute = -1;
    std::string m_out;
};

} // namespace zorv
