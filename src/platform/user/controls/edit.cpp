// The class "EDIT": single-line and multi-line edit fields. The text, the selection, the
// lines and the undo step are the EditText model's; this file lays it into the window
// (format rectangle, scrolling, alignment, the password character), paints it, moves the
// caret, and turns keys, the mouse, the clipboard and the EM_ messages into changes of it.

#include "platform/user/controls/control.h"
#include "platform/user/controls/control_painter.h"
#include "platform/user/controls/edit_text.h"

#include "platform/kernel/global_memory.h"
#include "platform/kernel/oem_codepage.h"
#include "platform/user/clipboard.h"

#include <algorithm>
#include <cstring>

namespace zorv {

namespace {

namespace key {
inline constexpr std::uint8_t prior = 0x21, next = 0x22, end = 0x23, home = 0x24, insert = 0x2D, delete_ = 0x2E;
} // namespace key

// Bit of wParam in the mouse messages that on_mouse() tests to extend the selection instead of
// starting a new one.
constexpr std::uint16_t mk_shift = 0x0004;
// A single-line field starts with this limit. The larger one below applies once EM_LIMITTEXT is
// sent with 0, so the two must stay separate.
constexpr std::size_t single_line_limit = 30000;
constexpr std::size_t single_line_most = 32767;
constexpr std::size_t multiline_limit = 64000;
constexpr unsigned gmem_moveable = 0x0002;

// Both halves are sign-extended. While the mouse is captured the pointer may be left of or above
// the client area, and 0xFFFE has to arrive as -2, not as 65534.
inline Point point_of(std::int32_t lparam)
{
    return {static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
}

// Two positions in one 32-bit result, each cut to 16 bits: low 3 and high 5 give 0x00050003.
inline std::int32_t pack(std::size_t low, std::size_t high)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) | (low & 0xFFFF));
}

// Positions in the text are character offsets into m_model; pixels appear only here. A change of
// the text runs through change(), which tests whether it fits, mirrors it to the memory block,
// scrolls and notifies the parent. A change of the caret or selection goes to the model directly.
// In both cases show_caret_position() picks the new view and scrolled() then carries it to the
// bars, the caret and the screen. Anything that alters what measure() reads needs relayout()
// before the view is computed.
class Edit : public Control {
public:
    Edit(WindowManager& user, std::uint16_t window) : Control(user, window)
    {
        const std::uint32_t s = style();
        m_model.set_limit(multiline() ? multiline_limit : single_line_limit);
        m_model.set_case((s & es::uppercase) ? EditText::Case::upper
                : (s & es::lowercase)        ? EditText::Case::lower
                                             : EditText::Case::as_given);
        // A multi-line field gets no password character even when the style asks for one.
        m_password = (s & es::password) && !multiline() ? '*' : 0;
        // Copied once because wraps(), the fit test in change() and scrolled() must go on
        // answering by the bars the field began with, whatever happens to the style bits later.
        m_bars = s & (ws::vscroll | ws::hscroll);
        // The widths have to be there before the first relayout(), which hands them to the model.
        refresh_widths();
    }

    std::int32_t on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) override;

    // The text replaces the old one directly, without incoming() or the fit test of change(), so a
    // program can set text wider or longer than the field would let the user type.
    void set_text(std::string_view text) override
    {
        m_model.set_text(text);
        m_top_line = 0;
        m_x_offset = 0;
        relayout();
        store_buffer();
        // Until wm::create has been handled the text is only stored and laid out: no bars are set
        // and the parent hears nothing.
        if (m_created) {
            scrolled();
            // Single-line fields tell their parent of every new text; multi-line ones only of
            // what the user changes.
            if (!multiline()) {
                notify(en::update);
                notify(en::change);
            }
        }
    }

    // With soft breaks on (EM_FMTLINES) the result also holds the breaks made by wrapping.
    // get_handle() and store_buffer() use this method too, so the memory block gets the same form
    // and is sized for it.
    std::string text() const override
    {
        return multiline() && m_soft_breaks ? m_model.text_with_soft_breaks() : m_model.text();
    }

private:
    bool multiline() const { return style() & es::multiline; }
    bool read_only() const { return style() & es::readonly; }
    bool password() const { return m_password != 0 && !multiline(); }
    // Lines wrap only in a multi-line field that has no way to scroll sideways: neither
    // ES_AUTOHSCROLL nor a horizontal bar from its creation.
    bool wraps() const { return multiline() && !((style() & es::autohscroll) || (m_bars & ws::hscroll)); }
    bool scrolls_horizontally() const { return !wraps(); }

    // ---- layout ----
    Rect client() const
    {
        Rect r;
        user().GetClientRect(window(), r);
        return r;
    }
    // The client area less the inner edge that the sculpted look draws inside it.
    Rect inside() const
    {
        Rect r = client();
        const Window* w = self();
        if (w && w->sculpted && (w->style & ws::border))
            r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        return r;
    }
    // The rectangle the text is laid into. One that a program has set is returned as it is, and a
    // later size change does not touch it. Otherwise it is inside() less one pixel on each side: a
    // sculpted, bordered client area of 100 x 20 gives {1,1,99,19} inside and {2,2,98,18} here, 96
    // x 16 for text.
    Rect format_rect() const
    {
        if (m_rect_set)
            return m_format;
        const Rect r = inside();
        Rect f{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        // A window too small for its margins yields an empty rectangle, not one of negative size,
        // which would upset the wrapping and paging sums.
        if (f.right < f.left)
            f.right = f.left;
        if (f.bottom < f.top)
            f.bottom = f.top;
        return f;
    }
    // Counts whole lines only, but at least one: 50 pixels at a line height of 16 give 3, and 10
    // pixels give 1, so paging still moves.
    int visible_lines() const { return std::max(1, format_rect().height() / std::max(m_line_height, 1)); }

    // Measures every character code in the current font. Needed after each font change and before
    // relayout(), since layout, hit testing and tab stops all rest on these numbers.
    void refresh_widths()
    {
        Gdi& gdi = user().gdi();
        ControlPainter p(gdi, user().GetDC(window()), font());
        // Measured with mnemonics off, so that "&" has its own width, in line with paint(), which
        // also draws it as a plain character.
        for (int c = 0; c < 256; ++c)
            m_widths[static_cast<std::size_t>(c)] = c == 0 ? 0 : p.text_width(std::string(1, static_cast<char>(c)), false);
        m_line_height = std::max(p.text_height(), 1);
        int letters = 0;
        for (int c = 'a'; c <= 'z'; ++c)
            letters += m_widths[static_cast<std::size_t>(c)] + m_widths[static_cast<std::size_t>(c - 32)];
        // The average of the 52 letters, rounded to the nearest pixel by the added 26: a sum of
        // 390 is 7.5 a letter and gives (390 + 26) / 52 = 8.
        m_average_width = std::max(1, (letters + 26) / 52);
    }

    // Collects all that the model needs to break and measure lines, so the model itself never
    // touches a font or a window.
    EditText::Measure measure() const
    {
        EditText::Measure m;
        // Each character counts as wide as the password character, so that the caret and mouse
        // clicks match the row of identical characters paint() shows, and not the hidden text.
        if (password())
            m.widths.fill(m_widths[static_cast<unsigned char>(m_password)]);
        else
            m.widths = m_widths;
        // Tab stops are kept in quarters of the average character width and turned into pixels
        // only here, so they follow a font change: 32 at an average width of 8 is 64 pixels.
        for (int t : m_tab_stops_dlu)
            m.tab_stops.push_back(t * m_average_width / 4);
        m.tab_width = (m_tab_default_dlu * m_average_width) / 4;
        // 0 stands for lines that are not wrapped.
        m.wrap_width = wraps() ? format_rect().width() : 0;
        m.multiline = multiline();
        return m;
    }
    // Brings the model's lines up to date after a change of size, font, tab stops, password
    // character or format rectangle. It neither scrolls nor repaints; the caller has to do that.
    void relayout() { m_model.layout(measure()); }

    // Blank room left of a line. In a field 96 wide, a line of 40 starts at 56 when right-aligned
    // and at 28 when centred; with both styles set, right wins. A line that fills the field or
    // runs over it starts at 0, so horizontal scrolling counts from its first character.
    int align_offset(std::size_t line) const
    {
        const int room = format_rect().width() - m_model.line_width(line);
        if (room <= 0)
            return 0;
        if (style() & es::right)
            return room;
        if (style() & es::center)
            return room / 2;
        return 0;
    }
    // The client position of a character (on its line as laid out).
    Point position_point(std::size_t position) const
    {
        const Rect f = format_rect();
        const std::size_t line = m_model.line_from_char(position);
        return {f.left + align_offset(line) + m_model.x_of(line, position) - m_x_offset,
            f.top + (static_cast<int>(line) - static_cast<int>(m_top_line)) * m_line_height};
    }
    std::size_t position_at(Point p) const
    {
        const Rect f = format_rect();
        // Division rounds toward zero, so a point up to one line above the rectangle would still
        // count as the top line. The test below makes it the line before, which lets a drag out of
        // the top scroll upwards one line per mouse move.
        int line = static_cast<int>(m_top_line) + (p.y - f.top) / std::max(m_line_height, 1);
        if (p.y < f.top)
            line = static_cast<int>(m_top_line) - 1;
        // Needs a model with at least one line, even for an empty text; otherwise the upper bound
        // would be below the lower one.
        line = std::clamp(line, 0, static_cast<int>(m_model.line_count()) - 1);
        const auto l = static_cast<std::size_t>(line);
        return m_model.position_at(l, p.x - f.left - align_offset(l) + m_x_offset);
    }
    // The top line at which the last line just reaches the bottom: 10 lines with 3 visible give 7.
    // It is computed in int so that a short text gives a negative number, raised to 0, and not a
    // huge unsigned one.
    std::size_t max_top_line() const
    {
        const auto n = static_cast<int>(m_model.line_count()) - visible_lines();
        return static_cast<std::size_t>(std::max(n, 0));
    }
    // Walks through all lines, and max_x_offset() calls it each time, so the cost of a horizontal
    // clamp grows with the length of the text.
    int widest_line() const
    {
        int w = 0;
        for (std::size_t i = 0; i < m_model.line_count(); ++i)
            w = std::max(w, m_model.line_width(i));
        return w;
    }
    // The extra pixel is for the caret, one pixel wide, behind the last character: with a widest
    // line of 120 in a width of 96 the limit is 25, which puts the caret at 95, the last column
    // inside.
    int max_x_offset() const { return std::max(0, widest_line() - format_rect().width() + 1); }

    // Scrolls so that the caret is in view.
    void show_caret_position()
    {
        // Only m_top_line and m_x_offset are changed here. The callers run scrolled() afterwards
        // to show the result.
        const Rect f = format_rect();
        const std::size_t line = m_model.line_from_char(m_model.caret());
        if (multiline()) {
            if (line < m_top_line)
                m_top_line = line;
            else if (line >= m_top_line + static_cast<std::size_t>(visible_lines()))
                m_top_line = line + 1 - static_cast<std::size_t>(visible_lines());
        }
        if (scrolls_horizontally()) {
            const int x = align_offset(line) + m_model.x_of(line, m_model.caret());
            const int width = f.width();
            // Sideways the view jumps a quarter of the width further than needed, so that it does
            // not scroll at each character. In a width of 96 at offset 0, a caret at 100 gives 100
            // - 96 + 1 + 24 = 29 and shows at 71, provided the text is wide enough for the clamp
            // below to allow it.
            if (x < m_x_offset)
                m_x_offset = std::max(0, x - width / 4);
            else if (x >= m_x_offset + width)
                m_x_offset = x - width + 1 + width / 4;
            m_x_offset = std::clamp(m_x_offset, 0, max_x_offset());
        } else {
            // Wrapped text has nothing to the side; an old offset must not remain.
            m_x_offset = 0;
        }
    }

    // The scroll bars and the caret follow the view.
    void scrolled()
    {
        const Window* w = self();
        if (w && multiline() && !m_setting_bars) {
            // The bars the field was made with stay shown (without a thumb when there is
            // nothing to scroll), though an empty range would hide them. The size message
            // of a bar that shows or hides meanwhile only lays the text out anew.
            m_setting_bars = true;
            if (m_bars & ws::vscroll)
                set_bar(sb::vert, static_cast<int>(max_top_line()), static_cast<int>(m_top_line));
            if (m_bars & ws::hscroll)
                set_bar(sb::horz, max_x_offset(), m_x_offset);
            m_setting_bars = false;
        }
        // Comes after the bars, whose size messages may have laid the text out anew and so moved
        // the caret's position.
        place_caret();
        invalidate();
    }
    // Gives a bar the range 0 to `last`. The range is set only when it differs, and before the
    // position, which has to lie within it. ShowScrollBar follows because a range of 0 to 0 would
    // have hidden the bar.
    void set_bar(int bar, int last, int pos)
    {
        WindowManager& u = user();
        int lo = 0, hi = 0;
        u.GetScrollRange(window(), bar, lo, hi);
        if (lo != 0 || hi != last)
            u.SetScrollRange(window(), bar, 0, last, false);
        u.ShowScrollBar(window(), bar, true);
        u.SetScrollPos(window(), bar, pos, true);
    }
    void place_caret()
    {
        // The caret is shared by all windows, so a field without the focus must not move it.
        if (!has_focus())
            return;
        const Point p = position_point(m_model.caret());
        // A caret scrolled out of the field goes where nothing shows it.
        const Rect c = client();
        // Only a caret wholly above or below the client area counts as out of view; one that is
        // cut off by the edge is still placed.
        if (p.x < c.left || p.x >= c.right || p.y + m_line_height <= c.top || p.y >= c.bottom)
            user().SetCaretPos(-32000, -32000);
        else
            user().SetCaretPos(p.x, p.y);
    }

    // ---- changes ----
    // Runs a change of the text; refused (EN_MAXTEXT) when it does not fit: over the limit,
    // or wider than the field without horizontal scrolling, or more lines than it shows
    // without vertical scrolling.
    template <typename Change>
    bool change(Change&& how)
    {
        // A copy of the whole model, so that a refused change takes back the text, the selection
        // and the undo step together.
        const EditText before = m_model;
        const EditText::Inserted inserted = how();
        // Backspace at the start of the text or an undo with nothing to undo ends here. The parent
        // gets no notification, and the result tells EM_UNDO that nothing changed.
        if (m_model.text() == before.text() && inserted == EditText::Inserted::all) {
            scrolled(); // only the selection moved
            return false;
        }
        // Nothing could be put in at all, so the change counts as refused even if the text is the
        // same as before.
        bool fits = inserted != EditText::Inserted::none;
        // What grows past the field is refused; what was past it already may shrink.
        if (fits && !multiline() && !(style() & es::autohscroll))
            fits = m_model.line_width(0) < format_rect().width() || m_model.line_width(0) <= before.line_width(0);
        // The same rule counted in lines: with 3 visible lines a fourth is refused, but a text of
        // 6 lines set by the program may go to 5 or stay at 6. The width test above works alike:
        // in a width of 96, growing from 90 to 97 is refused, while 120 may shrink to 110.
        if (fits && multiline() && !((style() & es::autovscroll) || (m_bars & ws::vscroll)))
            fits = m_model.line_count() <= static_cast<std::size_t>(visible_lines())
                || m_model.line_count() <= before.line_count();
        if (!fits) {
            m_model = before;
            relayout();
            notify(en::maxtext);
            return false;
        }
        // The memory block, the view and the caret are all up to date before the notifications go
        // out, because the parent may read the text or the block while it handles them.
        store_buffer();
        show_caret_position();
        scrolled();
        notify(en::update);
        notify(en::change);
        // What did fit stays in the field, and the parent learns of the cut-off rest after the
        // change itself.
        if (inserted == EditText::Inserted::part)
            notify(en::maxtext);
        return true;
    }
    // Text the user or the program puts in, as the style wants it: up to the first line
    // break in a single-line field, CR LF line breaks in a multi-line one, and through the
    // OEM character set for ES_OEMCONVERT.
    std::string incoming(std::string_view given) const
    {
        std::string t;
        if (!multiline()) {
            // Without a line break the search yields npos and the whole text is taken; "ab\r\ncd"
            // gives "ab".
            t = std::string(given.substr(0, given.find_first_of("\r\n")));
        } else {
            t.reserve(given.size());
            for (std::size_t i = 0; i < given.size(); ++i) {
                const char c = given[i];
                // A pair that is already CR LF is taken as one and its second half skipped,
                // otherwise its LF would make another break. "a\nb\rc\r\nd" becomes four lines,
                // each break written as CR LF.
                if (c == '\r' && i + 1 < given.size() && given[i + 1] == '\n') {
                    t += "\r\n";
                    ++i;
                } else if (c == '\r' || c == '\n') {
                    t += "\r\n";
                } else {
                    t += c;
                }
            }
        }
        if (style() & es::oemconvert) {
            const OemCodePage& oem = user().oem_code_page();
            // Going to the OEM set and back leaves only characters that survive the trip. A result
            // of another length is dropped and the text kept as it was.
            std::string converted = oem.OemToAnsi(oem.AnsiToOem(t));
            if (converted.size() == t.size())
                t = converted;
        }
        return t;
    }
    // The text passes through incoming() before the model sees it, so typed, pasted and
    // program-supplied text obey the same line break rules. It replaces the selection, if there is
    // one.
    bool insert(std::string_view text, EditText::Merge merge = EditText::Merge::no)
    {
        const std::string t = incoming(text);
        return change([&] { return m_model.replace_selection(t, merge); });
    }
    // Removing cannot run into the limit, so `all` is reported in each case; change() finds out by
    // comparing the texts whether anything was removed.
    bool erase(bool forward)
    {
        return change([&] {
            if (forward)
                m_model.delete_forward();
            else
                m_model.delete_backward();
            return EditText::Inserted::all;
        });
    }
    // Goes through change() like any edit, so a restored text that no longer fits the field is
    // refused with EN_MAXTEXT and the present text stays.
    bool undo()
    {
        return change([&] {
            m_model.undo();
            return EditText::Inserted::all;
        });
    }
    // Moves the caret and brings it into view. With `extend` the selection grows or shrinks with
    // it, otherwise it is dropped.
    void move(std::size_t to, bool extend)
    {
        m_model.move_caret(to, extend);
        show_caret_position();
        scrolled();
    }

    // ---- clipboard ----
    bool copy()
    {
        // The text behind a password character is not given to the clipboard. The result is true
        // only when the clipboard has taken the text, and cut() relies on that before it deletes.
        if (password() || !m_model.has_selection())
            return false;
        const std::string t = m_model.selected_text();
        Clipboard& clipboard = user().clipboard();
        GlobalMemory& memory = user().memory();
        if (!clipboard.OpenClipboard(window()))
            return false;
        clipboard.EmptyClipboard();
        // One byte more than the text, for the terminating zero.
        const std::uint16_t block = memory.GlobalAlloc(0x2002, static_cast<std::uint32_t>(t.size() + 1));
        bool done = false;
        if (block) {
            memory.copy_text(memory.GlobalLock(block), t.size() + 1, t);
            memory.GlobalUnlock(block);
            // Once the clipboard accepts the block it owns it and the block must not be freed
            // here. If it refuses, the block is still ours and is released.
            done = clipboard.SetClipboardData(clipboard_format::text, block) != 0;
            if (!done)
                memory.GlobalFree(block);
        }
        clipboard.CloseClipboard();
        return done;
    }
    void cut()
    {
        if (read_only() || password())
            return;
        // The selection goes only after a successful copy; otherwise a busy clipboard would lose
        // the text.
        if (copy())
            erase(false);
    }
    void paste()
    {
        if (read_only())
            return;
        Clipboard& clipboard = user().clipboard();
        GlobalMemory& memory = user().memory();
        if (!clipboard.OpenClipboard(window()))
            return;
        // The text is copied out and the clipboard closed before insert() runs, because insert()
        // notifies the parent, which may want to open the clipboard itself. The block stays the
        // clipboard's: it is unlocked but not freed.
        std::string t;
        if (const std::uint16_t block = clipboard.GetClipboardData(clipboard_format::text)) {
            t = memory.text_at(memory.GlobalLock(block));
            memory.GlobalUnlock(block);
        }
        clipboard.CloseClipboard();
        if (!t.empty())
            insert(t);
    }
    void clear()
    {
        // Without the test for a selection, erase(false) would act as Backspace and take the
        // character before the caret.
        if (!read_only() && m_model.has_selection())
            erase(false);
    }

    // ---- input ----
    void on_key(std::uint8_t vk)
    {
        // GetKeyState reports a key that is down through the sign of its result.
        const bool shift = user().GetKeyState(vk::shift) < 0;
        const bool ctrl = user().GetKeyState(vk::control) < 0;
        const std::size_t caret = m_model.caret();
        const std::size_t line = m_model.line_from_char(caret);
        const EditText::Line& l = m_model.lines()[line];
        // Shared by the arrow and page keys. A single-line field has no line to go to, so each of
        // them moves one character back or forward, whatever the count.
        auto vertical = [&](int lines) {
            if (!multiline()) {
                move(lines < 0 ? (caret > 0 ? caret - 1 : 0) : caret + 1, shift);
                return;
            }
            const int x = m_model.x_of(line, caret);
            const int target = std::clamp(static_cast<int>(line) + lines, 0, static_cast<int>(m_model.line_count()) - 1);
            move(m_model.position_at(static_cast<std::size_t>(target), x), shift);
        };
        switch (vk) {
        case vk::left:
            // A plain arrow first collapses a selection to its near end and goes no further.
            // Otherwise a CR LF pair counts as one step, so the caret does not stop between its
            // halves: in "a\r\nb" Left goes from 3 to 1.
            if (m_model.has_selection() && !shift && !ctrl)
                move(m_model.selection_start(), false);
            else if (ctrl)
                move(m_model.word_left(caret), shift);
            else if (caret > 0)
                move(caret >= 2 && m_model.text()[caret - 1] == '\n' && m_model.text()[caret - 2] == '\r' ? caret - 2 : caret - 1, shift);
            else
                move(0, shift);
            break;
        case vk::right:
            // The mirror image of Left: in "a\r\nb" Right goes from 1 to 3, and at the end of the
            // text it stays there.
            if (m_model.has_selection() && !shift && !ctrl)
                move(m_model.selection_end(), false);
            else if (ctrl)
                move(m_model.word_right(caret), shift);
            else if (caret + 1 < m_model.size() && m_model.text()[caret] == '\r' && m_model.text()[caret + 1] == '\n')
                move(caret + 2, shift);
            else
                move(std::min(caret + 1, m_model.size()), shift);
            break;
        case vk::up: vertical(-1); break;
        case vk::down: vertical(1); break;
        case key::prior: vertical(-visible_lines()); break;
        case key::next: vertical(visible_lines()); break;
        // The start of the line as laid out, so in a wrapped paragraph Home goes to the start of
        // the visible row and not of the paragraph.
        case key::home: move(ctrl ? 0 : l.start, shift); break;
        case key::end: {
            // On a wrapped line, before the blank it wrapped after: its end is where the next
            // line starts, which would show the caret there.
            std::size_t end = l.start + l.length;
            // A wrapped row "hello " starting at 0 with length 6 gives 5, just before the blank.
            if (l.soft && l.length > 0 && (m_model.text()[end - 1] == ' ' || m_model.text()[end - 1] == '\t'))
                --end;
            move(ctrl ? m_model.size() : end, shift);
            break;
        }
        case key::delete_:
            // Shift+Delete, Ctrl+Insert and Shift+Insert are the older keys for cut, copy and
            // paste; a plain Insert does nothing.
            if (shift)
                cut();
            else if (!read_only())
                erase(true);
            break;
        case key::insert:
            if (ctrl)
                copy();
            else if (shift)
                paste();
            break;
        default: break;
        }
    }
    void on_char(std::uint8_t c)
    {
        // Control characters are dealt with before the read-only test below, since copying must
        // still work in a read-only field. Those that change the text make that test themselves.
        switch (c) {
        case 3: copy(); return;           // Ctrl+C
        case 22: paste(); return;         // Ctrl+V
        case 24: cut(); return;           // Ctrl+X
        case 26:                          // Ctrl+Z
            if (!read_only())
                undo();
            return;
        case 8:
            if (!read_only())
                erase(false);
            return;
        default: break;
        }
        if (read_only())
            return;
        // Either character starts a new line in a multi-line field and is stored as CR LF. A
        // single-line field swallows it.
        if (c == '\r' || c == '\n') {
            if (multiline())
                insert("\r\n");
            return;
        }
        if (c == '\t') {
            if (multiline())
                insert("\t", EditText::Merge::typing);
            return;
        }
        // Control characters without a meaning here are dropped. `c` is unsigned, so codes from
        // 128 up, the accented letters among them, pass.
        if (c < 32 || c == 127)
            return;
        insert(std::string(1, static_cast<char>(c)), EditText::Merge::typing);
    }
    void on_mouse(std::uint16_t message, std::uint16_t wparam, Point p)
    {
        switch (message) {
        case wm::lbuttondown:
            // The focus comes first: its message creates the caret, which move() below can then
            // place.
            if (!has_focus())
                user().SetFocus(window());
            m_tracking = true;
            // With the capture, moves outside the window still arrive, so a selection can be
            // dragged past the edge and the button's release is not missed.
            user().SetCapture(window());
            move(position_at(p), (wparam & mk_shift) != 0);
            break;
        case wm::mousemove:
            if (m_tracking)
                move(position_at(p), true);
            break;
        case wm::lbuttonup:
            // The capture is released only if this field started a drag; a release without one
            // must leave it alone.
            if (m_tracking) {
                m_tracking = false;
                user().ReleaseCapture();
            }
            break;
        // Selects the word under the pointer. m_tracking is not set, so moving the mouse with the
        // button still down does not disturb the selection.
        case wm::lbuttondblclk: {
            const auto [a, b] = m_model.word_at(position_at(p));
            m_model.select(a, b);
            show_caret_position();
            scrolled();
            break;
        }
        default: break;
        }
    }
    void on_scroll(bool vertical, std::uint16_t request, int thumb)
    {
        // Sent before the view moves, and also for requests that scroll nothing.
        notify(vertical ? en::vscroll : en::hscroll);
        if (vertical) {
            // Vertical positions count lines, horizontal ones pixels. Both are computed signed and
            // clamped at the end, so a line up from 0 gives -1 and lands at 0 again. The caret
            // keeps its place in the text and may leave the view.
            int top = static_cast<int>(m_top_line);
            const int page = visible_lines();
            switch (request) {
            case sb::lineup: --top; break;
            case sb::linedown: ++top; break;
            case sb::pageup: top -= page; break;
            case sb::pagedown: top += page; break;
            case sb::thumbposition:
            case sb::thumbtrack: top = thumb; break;
            case sb::top: top = 0; break;
            case sb::bottom: top = static_cast<int>(max_top_line()); break;
            default: return;
            }
            m_top_line = static_cast<std::size_t>(std::clamp(top, 0, static_cast<int>(max_top_line())));
        } else {
            int x = m_x_offset;
            const int page = format_rect().width();
            switch (request) {
            // One step sideways is an average character, a page the width of the format rectangle.
            case sb::lineup: x -= m_average_width; break;
            case sb::linedown: x += m_average_width; break;
            case sb::pageup: x -= page; break;
            case sb::pagedown: x += page; break;
            case sb::thumbposition:
            case sb::thumbtrack: x = thumb; break;
            case sb::top: x = 0; break;
            case sb::bottom: x = max_x_offset(); break;
            default: return;
            }
            m_x_offset = std::clamp(x, 0, max_x_offset());
        }
        scrolled();
    }

    // ---- messages with far pointers ----
    std::int32_t get_line(std::uint16_t line, std::int32_t lparam)
    {
        GlobalMemory& memory = user().memory();
        const auto pointer = static_cast<std::uint32_t>(lparam);
        if (!memory.handle_of(pointer))
            return 0;
        // The program's buffer begins with a 16-bit count of the bytes it can take, low byte
        // first. It must be read before the copy below, which overwrites it.
        const std::span<std::uint8_t> room = memory.bytes_from(pointer);
        if (room.size() < 2)
            return 0;
        // The count is cut to what is left of the memory block, so a count that is too large
        // cannot lead past its end.
        const std::size_t capacity = std::min<std::size_t>(room[0] | (room[1] << 8), room.size());
        const std::size_t index = multiline() ? line : 0;
        if (index >= m_model.line_count())
            return 0;
        const std::string_view text = m_model.line_text(index);
        // A line of 11 characters with a count of 10 yields 10 bytes and the result 10. No
        // terminating zero is added; the program has to go by the result.
        const std::size_t n = std::min(capacity, text.size());
        std::memcpy(room.data(), text.data(), n);
        return static_cast<std::int32_t>(n);
    }
    bool write_rect(std::int32_t lparam, const Rect& r)
    {
        std::uint8_t* p = user().memory().resolve(static_cast<std::uint32_t>(lparam), 8);
        if (!p)
            return false;
        // A rectangle in the program's memory is four 16-bit words, low byte first: left, top,
        // right, bottom. The value -2 is written as FE FF, and read_rect() turns it back into -2
        // by sign extension.
        const int v[4] = {r.left, r.top, r.right, r.bottom};
        for (int i = 0; i < 4; ++i) {
            p[2 * i] = static_cast<std::uint8_t>(v[i]);
            p[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v[i]) >> 8);
        }
        return true;
    }
    std::optional<Rect> read_rect(std::int32_t lparam)
    {
        const std::uint8_t* p = user().memory().resolve(static_cast<std::uint32_t>(lparam), 8);
        if (!p)
            return std::nullopt;
        auto word = [&](int i) { return static_cast<int>(static_cast<std::int16_t>(p[2 * i] | (p[2 * i + 1] << 8))); };
        return Rect{word(0), word(1), word(2), word(3)};
    }
    // Two or more values are single tab stops. No value means one every 32 quarters, which is 8
    // average characters.
    std::int32_t set_tab_stops(std::uint16_t count, std::int32_t lparam)
    {
        if (!multiline())
            return 0;
        m_tab_stops_dlu.clear();
        m_tab_default_dlu = 32;
        if (count > 0) {
            const std::uint8_t* p = user().memory().resolve(static_cast<std::uint32_t>(lparam), 2u * count);
            if (!p)
                return 0;
            for (std::uint16_t i = 0; i < count; ++i)
                m_tab_stops_dlu.push_back(static_cast<std::int16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
            // A single value is a distance that repeats: 16 at an average width of 8 puts a tab
            // every 32 pixels. It is raised to at least 1 so the spacing cannot be zero or
            // negative.
            if (count == 1) {
                m_tab_default_dlu = std::max(m_tab_stops_dlu[0], 1);
                m_tab_stops_dlu.clear();
            }
        }
        relayout();
        invalidate();
        return 1;
    }
    std::int32_t line_length(std::uint16_t wparam) const
    {
        if (wparam == 0xFFFF) {
            // The characters of the lines the selection touches that it leaves out.
            const std::size_t a = m_model.selection_start(), b = m_model.selection_end();
            const EditText::Line& first = m_model.lines()[m_model.line_from_char(a)];
            const EditText::Line& last = m_model.lines()[m_model.line_from_char(b)];
            // On a line "hello world" with characters 3 to 5 selected this is 3 before plus 11 - 5
            // = 6 after, so 9. The min() keeps the unsigned difference from wrapping when the
            // selection ends beyond the line's own characters.
            return static_cast<std::int32_t>((a - first.start) + (last.start + last.length - std::min(b, last.start + last.length)));
        }
        // A single-line field has one line only, whatever position is asked for.
        const std::size_t position = multiline() ? wparam : 0;
        if (position > m_model.size())
            return 0;
        return static_cast<std::int32_t>(m_model.lines()[m_model.line_from_char(position)].length);
    }

    // ---- the text in a memory block (EM_GETHANDLE, EM_SETHANDLE) ----
    // A multi-line field hands its text out in a global memory block, zero-terminated, that
    // the program may lock and read; from then on every change of the text is written to
    // it. A text that outgrows the block moves to a bigger one (EM_GETHANDLE tells which).
    // The field frees the block it has when it is destroyed.
    std::int32_t get_handle()
    {
        if (!multiline())
            return 0;
        // The block is made on the first request and then reused. If none can be had, m_buffer
        // stays 0, store_buffer() does nothing and the program gets 0.
        if (!m_buffer)
            m_buffer = block_for(text().size() + 1);
        store_buffer();
        return m_buffer;
    }
    // EM_SETHANDLE: the block's text becomes the field's, and the block its buffer; the block
    // it had before is left to the program.
    std::int32_t set_handle(std::uint16_t handle)
    {
        GlobalMemory& memory = user().memory();
        if (!multiline() || !memory.GlobalSize(handle))
            return 0;
        const std::string t = memory.text_at(memory.GlobalLock(handle));
        memory.GlobalUnlock(handle);
        // Has to come before set_text(), which writes the text to m_buffer: the new block must
        // receive it, and the old one, now the program's, must stay as it is.
        m_buffer = handle;
        set_text(t);
        invalidate();
        return 0;
    }
    std::uint16_t block_for(std::size_t bytes)
    {
        // Rounded up to 256 bytes so that typing does not need a new block at each character: 300
        // bytes give 512. The rounding stops at the largest block size, but the request below is
        // never less than `bytes`, so a block that is returned has room for the text.
        const std::size_t rounded = std::min<std::size_t>((bytes + 255) / 256 * 256, GlobalMemory::max_block_size);
        return user().memory().GlobalAlloc(gmem_moveable, static_cast<std::uint32_t>(std::max(rounded, bytes)));
    }
    void store_buffer()
    {
        if (!m_buffer)
            return;
        GlobalMemory& memory = user().memory();
        const std::string t = text();
        // A size of 0 shows that the handle is no longer a block. Forgetting it keeps
        // free_buffer() from freeing it again.
        if (memory.GlobalSize(m_buffer) == 0) {
            m_buffer = 0; // freed by the program
            return;
        }
        // The bigger block is obtained before the old one is freed, so that a failed allocation
        // leaves the program with a valid handle. The added byte is the terminating zero.
        if (memory.GlobalSize(m_buffer) < t.size() + 1) {
            const std::uint16_t bigger = block_for(t.size() + 1);
            if (!bigger)
                return; // the block keeps the text it had
            memory.GlobalFree(m_buffer);
            m_buffer = bigger;
        }
        memory.copy_text(memory.GlobalLock(m_buffer), memory.GlobalSize(m_buffer), t);
        memory.GlobalUnlock(m_buffer);
    }
    void free_buffer()
    {
        // The program may have freed the block already, so its size is asked first.
        if (m_buffer && user().memory().GlobalSize(m_buffer))
            user().memory().GlobalFree(m_buffer);
        m_buffer = 0;
    }

    // ---- painting ----
    void paint();

    EditText m_model;
    // Pixel widths indexed by the unsigned character code.
    std::array<int, 256> m_widths{};
    int m_line_height = 16;
    int m_average_width = 8;
    // In quarters of the average character width, like m_tab_default_dlu; measure() converts both.
    std::vector<int> m_tab_stops_dlu;
    int m_tab_default_dlu = 32;
    // The first visible line; m_x_offset is the number of pixels scrolled off to the left. Both
    // are clamped against the layout, so they are worked out after relayout().
    std::size_t m_top_line = 0;
    int m_x_offset = 0;
    char m_password = 0;
    bool m_soft_breaks = false;
    // Once set, m_format replaces the rectangle derived from the window for as long as the field
    // lives.
    bool m_rect_set = false;
    Rect m_format;
    // True from the button's press until its release or the loss of the focus; only then do mouse
    // moves extend the selection.
    bool m_tracking = false;
    bool m_created = false;
    std::uint32_t m_bars = 0; // the scroll bars it was made with
    bool m_setting_bars = false;
    std::uint16_t m_buffer = 0; // the global block of EM_GETHANDLE / EM_SETHANDLE
};

std::int32_t Edit::on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam)
{
    switch (message) {
    case wm::create:
        m_created = true;
        relayout();
        scrolled();
        return 0;
    case wm::size:
        relayout();
        show_caret_position();
        // scrolled() itself can cause this message when a bar appears or vanishes. Calling it
        // again from here would set the bars from within their own setting.
        if (!m_setting_bars)
            scrolled();
        return 0;
    case wm::setfont: {
        // The base class takes the font first; refresh_widths() then measures with font(), and the
        // layout uses those widths. The caret is made anew because its height is fixed when it is
        // created.
        const std::int32_t r = Control::on_message(message, wparam, lparam);
        refresh_widths();
        relayout();
        if (has_focus()) {
            user().CreateCaret(window(), 1, m_line_height);
            user().ShowCaret(window());
        }
        show_caret_position();
        scrolled();
        return r;
    }
    case wm::paint: paint(); return 0;
    case wm::erasebkgnd: return 1; // painting fills the whole field
    case wm::setfocus:
        // The caret is created and placed before it is shown, so it does not flash at an old
        // position. The repaint brings out the selection, which is hidden without the focus unless
        // ES_NOHIDESEL is set.
        user().CreateCaret(window(), 1, m_line_height);
        place_caret();
        user().ShowCaret(window());
        invalidate();
        notify(en::setfocus);
        return 0;
    case wm::killfocus:
        // Ends a drag, since mouse moves must not go on selecting in a field that has lost the
        // focus.
        m_tracking = false;
        user().HideCaret(window());
        user().DestroyCaret();
        invalidate();
        notify(en::killfocus);
        return 0;
    case wm::getdlgcode: {
        // wParam: the key the dialog asks about. A multi-line field takes every key but Tab
        // (Ctrl+Tab is a tab character), Escape, and Enter unless ES_WANTRETURN (Ctrl+Enter
        // is a new line), which stay the dialog's.
        std::int32_t code = dlgc::wantchars | dlgc::hassetsel | dlgc::wantarrows;
        const bool ctrl = user().GetKeyState(vk::control) < 0;
        const bool dialogs = (wparam == vk::tab && !ctrl) || wparam == vk::escape
            || (wparam == vk::return_ && !ctrl && !(style() & es::wantreturn));
        // A single-line field does not claim all keys, so Enter can reach the dialog's default
        // button.
        if (multiline() && !dialogs)
            code |= dlgc::wantallkeys;
        return code;
    }
    case wm::keydown:
        if (enabled())
            on_key(static_cast<std::uint8_t>(wparam));
        return 0;
    case wm::char_:
        if (enabled())
            on_char(static_cast<std::uint8_t>(wparam));
        return 0;
    case wm::syskeydown:
        // Alt+Backspace: undo.
        if (wparam == vk::back && (lparam & (1 << 29))) {
            if (!read_only())
                undo();
            return 0;
        }
        return Control::on_message(message, wparam, lparam);
    case wm::syschar:
        // The character that follows the Alt+Backspace handled above is swallowed here, so it does
        // not go on to the base class.
        if (wparam == vk::back)
            return 0;
        return Control::on_message(message, wparam, lparam);
    case wm::lbuttondown:
    case wm::lbuttonup:
    case wm::lbuttondblclk:
    case wm::mousemove:
        if (enabled())
            on_mouse(message, wparam, point_of(lparam));
        return 0;
    case wm::vscroll:
    case wm::hscroll:
        if (multiline())
            on_scroll(message == wm::vscroll, wparam, static_cast<std::int16_t>(lparam & 0xFFFF));
        return 0;
    case wm::cut: cut(); return 0;
    case wm::copy: copy(); return 0;
    case wm::paste: paste(); return 0;
    case wm::clear: clear(); return 0;
    case wm::undo:
    case em::undo: return undo() ? 1 : 0;
    case em::canundo: return m_model.can_undo() ? 1 : 0;
    case em::emptyundobuffer: m_model.empty_undo(); return 0;
    case em::getmodify: return m_model.modified() ? 1 : 0;
    case em::setmodify: m_model.set_modified(wparam != 0); return 0;
    case em::getsel: return pack(m_model.selection_start(), m_model.selection_end());
    case em::setsel: {
        // Read as unsigned, since a multi-line text may hold positions above 32767. A start of
        // 0xFFFF drops the selection and leaves the caret; an end of 0xFFFF means the end of the
        // text, so 0 and 0xFFFF select everything.
        const auto start = static_cast<std::uint16_t>(lparam & 0xFFFF);
        const auto end = static_cast<std::uint16_t>((lparam >> 16) & 0xFFFF);
        if (start == 0xFFFF)
            m_model.select(m_model.caret(), m_model.caret());
        else
            m_model.select(start, end == 0xFFFF ? m_model.size() : end);
        show_caret_position();
        scrolled();
        return 1;
    }
    case em::replacesel: {
        std::optional<std::string> t = text_parameter(lparam);
        if (!t)
            return 0;
        // Runs through change(), so the limit and the fit test hold for the program too, and the
        // parent is notified as if the user had typed.
        insert(*t);
        return 0;
    }
    case em::limittext: {
        std::size_t limit = wparam;
        if (limit == 0)
            limit = multiline() ? multiline_limit : single_line_most;
        m_model.set_limit(std::min(limit, EditText::max_size));
        return 0;
    }
    case em::getlinecount: return static_cast<std::int32_t>(multiline() ? m_model.line_count() : 1);
    case em::lineindex: {
        if (!multiline())
            return 0;
        // 0xFFFF asks for the caret's line. It cannot be confused with a line number the caller
        // means, because it is tested first; a line past the end gives -1.
        const std::size_t line = wparam == 0xFFFF ? m_model.line_from_char(m_model.caret()) : wparam;
        if (line >= m_model.line_count())
            return -1;
        return static_cast<std::int32_t>(m_model.lines()[line].start);
    }
    case em::linelength: return line_length(wparam);
    case em::linefromchar: {
        if (!multiline())
            return 0;
        // 0xFFFF asks for the line where the selection starts, and a position past the text counts
        // as its end.
        const std::size_t position = wparam == 0xFFFF ? m_model.selection_start() : std::min<std::size_t>(wparam, m_model.size());
        return static_cast<std::int32_t>(m_model.line_from_char(position));
    }
    case em::getline: return get_line(wparam, lparam);
    case em::getfirstvisibleline: return multiline() ? static_cast<std::int32_t>(m_top_line) : 0;
    case em::linescroll: {
        if (!multiline())
            return 0;
        // Both amounts are signed: negative ones scroll up or left. Columns are average
        // characters, so 3 at a width of 8 are 24 pixels.
        const int lines = static_cast<std::int16_t>(lparam & 0xFFFF);
        const int columns = static_cast<std::int16_t>((lparam >> 16) & 0xFFFF);
        m_top_line = static_cast<std::size_t>(std::clamp(static_cast<int>(m_top_line) + lines, 0, static_cast<int>(max_top_line())));
        if (scrolls_horizontally())
            m_x_offset = std::clamp(m_x_offset + columns * m_average_width, 0, max_x_offset());
        scrolled();
        return 1;
    }
    case em::settabstops: return set_tab_stops(wparam, lparam);
    case em::fmtlines:
        // Affects only what text() returns and what is later written to the memory block; the
        // lines on the screen stay as they are.
        if (multiline())
            m_soft_breaks = wparam != 0;
        return wparam != 0;
    case em::getrect: return write_rect(lparam, format_rect()) ? 1 : 0;
    case em::setrect:
    case em::setrectnp: {
        if (!multiline())
            return 0;
        std::optional<Rect> r = read_rect(lparam);
        if (!r)
            return 0;
        m_format = *r;
        m_rect_set = true;
        relayout();
        show_caret_position();
        // EM_SETRECTNP takes the same rectangle but leaves the bars, the caret and the picture as
        // they are until something else refreshes them.
        if (message == em::setrect)
            scrolled();
        return 1;
    }
    case em::setpasswordchar:
        if (multiline())
            return 0;
        m_password = static_cast<char>(wparam);
        // The style bit follows the character, so that whoever reads the style sees whether the
        // field hides its text. A character of 0 shows the text again, and the layout changes as
        // the widths do.
        if (Window* w = self())
            w->style = m_password ? (w->style | es::password) : (w->style & ~es::password);
        relayout();
        show_caret_position();
        scrolled();
        return 1;
    case em::getpasswordchar: return static_cast<std::uint8_t>(m_password);
    case em::gethandle: return get_handle();
    case em::sethandle: return set_handle(wparam);
    case wm::ncdestroy:
        free_buffer();
        return Control::on_message(message, wparam, lparam);
    case em::setreadonly:
        if (Window* w = self())
            w->style = wparam ? (w->style | es::readonly) : (w->style & ~es::readonly);
        // The sculpted look shows a read-only field in grey, so the change must be painted.
        invalidate();
        return 1;
    default: return Control::on_message(message, wparam, lparam);
    }
}

void Edit::paint()
{
    using namespace classic;
    Rect ignored;
    const std::uint16_t dc = user().BeginPaint(window(), ignored);
    if (!dc)
        return;
    Gdi& gdi = user().gdi();
    const Window* w = self();
    const bool sculpted = w && w->sculpted;
    const bool grey_field = sculpted && (read_only() || !enabled());
    const Rect in = inside();
    const Rect f = format_rect();

    // The parent may choose the colours (WM_CTLCOLOR); it sets them on the DC.
    gdi.SetTextColor(dc, black);
    // Set before the parent is asked, as the colours that hold when it chooses none.
    gdi.SetBkColor(dc, grey_field ? light_grey : white);
    const std::uint16_t brush = parent_colours(dc, ctlcolor::edit);
    // Setting a colour returns the one before it, which is how the parent's choice is read back
    // from the DC.
    const Colour text_colour = gdi.SetTextColor(dc, black);
    const Colour back_colour = gdi.SetBkColor(dc, white);
    ControlPainter p(gdi, dc, font());
    auto background = [&](const Rect& r) {
        // A brush from the parent goes before the background colour.
        if (brush)
            p.fill(r, brush);
        else
            p.fill(r, back_colour);
    };
    background(in);

    const bool show_selection = has_focus() || (style() & es::nohidesel);
    const std::size_t sel_a = m_model.selection_start(), sel_b = m_model.selection_end();
    // A disabled field is written in dark grey, whatever text colour the parent chose.
    const Colour ink = enabled() ? text_colour : dark_grey;
    for (std::size_t line = m_top_line; line < m_model.line_count(); ++line) {
        const int y = f.top + static_cast<int>(line - m_top_line) * m_line_height;
        // A line that begins inside the rectangle is drawn whole, even if it runs past the bottom;
        // the margin fill further down covers the rest.
        if (y >= f.bottom)
            break;
        const EditText::Line& l = m_model.lines()[line];
        const int x0 = f.left + align_offset(line) - m_x_offset;
        // Runs of characters that share their look: split at tabs and the selection's ends.
        std::size_t a = l.start;
        const std::size_t end = l.start + l.length;
        while (a < end) {
            // For "ab\tcd" with characters 1 to 4 selected the runs are "a", "b", the tab, "c" and
            // "d": the look changes at 1 and 4, and the tab stands alone.
            const bool selected = show_selection && a >= sel_a && a < sel_b;
            std::size_t b = a;
            while (b < end && m_model.text()[b] != '\t' && ((show_selection && b >= sel_a && b < sel_b) == selected))
                ++b;
            // This happens only when the run begins at a tab, and it also makes sure that the loop
            // moves on.
            if (b == a)
                b = a + 1; // a tab: its room only
            const int xa = x0 + m_model.x_of(line, a);
            // Runs go from left to right, so nothing after this one can be visible either.
            if (xa >= f.right)
                break;
            const int xb = x0 + m_model.x_of(line, b);
            if (xa < f.right && xb > f.left - 1) {
                if (selected)
                    p.fill(Rect{xa, y, xb, y + m_line_height}, highlight);
                if (m_model.text()[a] != '\t') {
                    // For a password only the repeated character is handed to the painter, one for
                    // each character of the text.
                    const std::string shown = password() ? std::string(b - a, m_password)
                                                         : m_model.text().substr(a, b - a);
                    p.text(xa, y, shown, selected ? highlight_text : ink, false);
                }
            }
            a = b;
        }
        // A selected line break shows as a little room after the line.
        if (show_selection && multiline() && l.next > end && end >= sel_a && end < sel_b) {
            const int xe = x0 + m_model.x_of(line, end);
            p.fill(Rect{xe, y, xe + m_average_width / 2 + 1, y + m_line_height}, highlight);
        }
    }
    // The margins around the format rectangle stay clear of text that runs over.
    background({in.left, in.top, in.right, std::min(f.top, in.bottom)});
    // The min() and max() keep these strips inside the field when a program's format rectangle
    // reaches beyond it.
    background({in.left, std::max(f.bottom, in.top), in.right, in.bottom});
    background({in.left, f.top, std::min(f.left, in.right), f.bottom});
    background({std::max(f.right, in.left), f.top, in.right, f.bottom});
    user().EndPaint(window());

    // The border around the field: black, or sunken in the sculpted look.
    if (w && (w->style & ws::border)) {
        // The border lies outside the client area, so it needs the DC of the whole window, whose
        // origin is the window's top left corner. That DC is given back below.
        const std::uint16_t wdc = user().GetWindowDC(window());
        if (wdc) {
            ControlPainter frame(gdi, wdc, 0);
            const Rect r{0, 0, w->rect.width(), w->rect.height()};
            // The sunken edge's inner ring lies on the client area's outer pixels, which
            // inside() keeps free of text.
            if (sculpted)
                frame.sunken_edge(r);
            else
                frame.outline(r, black);
            gdi.DeleteDC(wdc);
        }
    }
}

} // namespace

// The I-beam over an edit field shows where the text can be clicked into.
void RegisterEditClass(WindowManager& user) { RegisterControlClass<Edit>(user, "EDIT", cs_dblclks, idc::ibeam); }

} // namespace zorv
