#pragma once
// The text model of an edit field, without windows: the Windows-1252 buffer with its CR LF
// line breaks, the selection (an anchor and the caret), the length limit, the case the style
// forces, the modified flag, the one-step undo (a second undo takes the undo back), and the
// division into lines, with word wrap at a width in pixels. The control paints and scrolls
// over it; everything that counts characters or lines lives here.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

class EditText {
public:
    enum class Case { as_given, upper, lower };
    // How a change joins the undo step before it: `typing`, a character typed right after the
    // last typed one; `deleting`, a character deleted next to the last deleted one (Backspace
    // or Delete held down). Either way one undo takes back the whole run.
    enum class Merge { no, typing, deleting };
    enum class Inserted { all, part, none };

    // One line as shown: [start, start + length) are its characters; `next` is where the
    // following line starts (after the CR LF of a hard break, or right after a wrapped line).
    struct Line {
        std::size_t start = 0;
        std::size_t length = 0;
        std::size_t next = 0;
        bool soft = false; // ended by word wrap, not by CR LF
    };

    // How the lines are measured: the width of each character in pixels, the tab stops in
    // pixels (after the last one, the distance between the last two, or `tab_width`), and the
    // width to wrap at (0 or less: lines break only at CR LF). Single-line fields keep the
    // whole text on one line.
    struct Measure {
        std::array<int, 256> widths{};
        std::vector<int> tab_stops;
        int tab_width = 32;
        int wrap_width = 0;
        bool multiline = true;
    };

    const std::string& text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }
    // Replaces the whole text (in the style's case), puts the caret at the start, forgets the
    // undo step and clears the modified flag. Not bound by the limit; cut at `max_size`.
    void set_text(std::string_view text);

    // Selection: the anchor stays where it began, the caret moves.
    std::size_t anchor() const { return m_anchor; }
    std::size_t caret() const { return m_caret; }
    std::size_t selection_start() const { return std::min(m_anchor, m_caret); }
    std::size_t selection_end() const { return std::max(m_anchor, m_caret); }
    bool has_selection() const { return m_anchor != m_caret; }
    std::string selected_text() const;
    // Both ends clamped to the text and moved off the middle of a CR LF.
    void select(std::size_t anchor, std::size_t caret);
    void move_caret(std::size_t caret, bool extend);

    // Editing. The selection is replaced by `text` (in the style's case, as much as the limit
    // lets in without splitting a CR LF); the caret ends behind it.
    Inserted replace_selection(std::string_view text, Merge merge = Merge::no);
    // Backspace and Delete: the selection, or the character (a CR LF as one) before or
    // after the caret. False when there was nothing to delete.
    bool delete_backward();
    bool delete_forward();

    // The last change, undone: its text comes back selected; undoing again redoes it.
    bool can_undo() const { return m_undo.valid; }
    bool undo();
    void empty_undo() { m_undo = {}; }

    bool modified() const { return m_modified; }
    void set_modified(bool modified) { m_modified = modified; }
    std::size_t limit() const { return m_limit; }
    void set_limit(std::size_t limit) { m_limit = limit; }
    Case letter_case() const { return m_case; }
    void set_case(Case c) { m_case = c; }

    // Lines, as laid out by the last `layout` (the text changes lay it out again with the
    // same measure). There is always at least one line.
    void layout(const Measure& measure);
    const Measure& measure() const { return m_measure; }
    const std::vector<Line>& lines() const { return m_lines; }
    std::size_t line_count() const { return m_lines.size(); }
    std::size_t line_from_char(std::size_t position) const;
    // The text of a line, without its break.
    std::string_view line_text(std::size_t line) const;
    // Pixels from the line's start to `position` (tabs to their stops), and the character
    // boundary nearest to `x`.
    int x_of(std::size_t line, std::size_t position) const;
    std::size_t position_at(std::size_t line, int x) const;
    int line_width(std::size_t line) const;
    // The text with "\r\r\n" at each wrapped line's end (the formatted-lines form).
    std::string text_with_soft_breaks() const;

    // Word moves: to the start of the previous word, to the start of the next one, and the
    // word (or run of blanks) around a position.
    std::size_t word_left(std::size_t position) const;
    std::size_t word_right(std::size_t position) const;
    std::pair<std::size_t, std::size_t> word_at(std::size_t position) const;

    // The whole buffer's largest size: positions are 16-bit numbers in the messages.
    static constexpr std::size_t max_size = 65535;

private:
    struct UndoStep {
        bool valid = false;
        std::size_t position = 0;
        std::string removed;  // the text that was there before
        std::string inserted; // the text put in its place
        Merge kind = Merge::no;
    };
    void replace(std::size_t position, std::size_t count, std::string_view text, Merge merge);
    std::string in_case(std::string_view text) const;
    std::size_t off_break(std::size_t position, bool forward) const;
    int advance(int x, unsigned char c) const;
    void relayout() { layout(m_measure); }

    std::string m_text;
    std::size_t m_anchor = 0;
    std::size_t m_caret = 0;
    std::size_t m_limit = 30000;
    Case m_case = Case::as_given;
    bool m_modified = false;
    UndoStep m_undo;
    Measure m_measure;
    std::vector<Line> m_lines{Line{}};
};

// Windows-1252 upper and lower case of one character (letters with accents too).
char ansi_upper(char c);
char ansi_lower(char c);

} // namespace zorv
