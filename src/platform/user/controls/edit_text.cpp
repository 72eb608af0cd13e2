/*
 * Keeps the text as one byte string and all positions as byte offsets into it. Insertions and
 * deletions meet in replace, which records the undo step, changes the string, collapses the
 * selection behind the new text and lays the lines out again; set_text and undo change the string
 * themselves and also finish with a new layout. The line and pixel queries read m_lines and
 * m_measure as the last layout left them, so a change to the text must be followed by relayout
 * before they are used.
 */
#include "platform/user/controls/edit_text.h"

namespace zorv {

char ansi_upper(char c)
{
    // Compared as unsigned, since where char is signed an accented letter such as 0xE9 would be
    // negative and miss the ranges below.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 32);
    // Accented small letters lie 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the
    // division sign, not a letter, and 0xDF (sharp s) stays outside the range because the code
    // page has no capital for it.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 32);
    // These pairs do not follow the distance of 32: 0x9A and 0x8A are 16 apart.
    switch (b) {
    case 0x9A: return static_cast<char>(0x8A); // s with caron
    case 0x9C: return static_cast<char>(0x8C); // oe
    case 0x9E: return static_cast<char>(0x8E); // z with caron
    case 0xFF: return static_cast<char>(0x9F); // y with diaeresis
    default: return c;
    }
}

char ansi_lower(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + 32);
    // The mirror of the range in ansi_upper; 0xD7, the multiplication sign, is left out as 0xF7 is
    // there.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<char>(b + 32);
    switch (b) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
    }
}

namespace {

// CR and LF count as blank too, which lets word_left cross a line break.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

// ---- text and selection ----

std::string EditText::in_case(std::string_view text) const
{
    // One byte turns into one byte, so the length stays the same and callers may measure before or
    // after the conversion.
    std::string out(text);
    if (m_case == Case::upper)
        for (char& c : out)
            c = ansi_upper(c);
    else if (m_case == Case::lower)
        for (char& c : out)
            c = ansi_lower(c);
    return out;
}

void EditText::set_text(std::string_view text)
{
    m_text = in_case(text.substr(0, std::min(text.size(), max_size)));
    // The old offsets and the old undo step refer to the text just dropped and could point past
    // the end of the new one.
    m_anchor = m_caret = 0;
    m_undo = {};
    m_modified = false;
    relayout();
}

std::string EditText::selected_text() const
{
    return m_text.substr(selection_start(), selection_end() - selection_start());
}

std::size_t EditText::off_break(std::size_t position, bool forward) const
{
    position = std::min(position, m_text.size());
    // In "ab\r\ncd" position 3 lies between CR and LF; it becomes 2, or 4 when going forward.
    if (position > 0 && position < m_text.size() && m_text[position - 1] == '\r' && m_text[position] == '\n')
        return forward ? position + 1 : position - 1;
    return position;
}

void EditText::select(std::size_t anchor, std::size_t caret)
{
    m_anchor = off_break(anchor, false);
    m_caret = off_break(caret, false);
}

void EditText::move_caret(std::size_t caret, bool extend)
{
    m_caret = off_break(caret, false);
    // Without extending, the anchor follows the caret and the selection is empty.
    if (!extend)
        m_anchor = m_caret;
}

// ---- editing ----

void EditText::replace(std::size_t position, std::size_t count, std::string_view text, Merge merge)
{
    // Copied before the text changes. The position must not exceed the size, or substr throws.
    const std::string removed = m_text.substr(position, count);
    const bool same_kind = m_undo.valid && merge != Merge::no && m_undo.kind == merge;
    // After "a" went in at 5, a character at 6 (5 + 1) joins the step. A count other than zero
    // means a selection was typed over, and that starts a step of its own.
    if (same_kind && merge == Merge::typing && count == 0 && position == m_undo.position + m_undo.inserted.size()) {
        m_undo.inserted += text;
    } else if (same_kind && merge == Merge::deleting && text.empty() && position + count == m_undo.position) {
        // Backspace in "abc" from the end takes c at 2, then b at 1. As 1 + 1 is the old position
        // 2, the step becomes position 1 with "bc" removed.
        m_undo.position = position; // Backspace again
        m_undo.removed = removed + m_undo.removed;
    } else if (same_kind && merge == Merge::deleting && text.empty() && position == m_undo.position) {
        // The text closes up after a Delete, so the next character taken sits at the same position
        // and is added behind the earlier ones.
        m_undo.removed += removed; // Delete again
    } else {
        // There is only one step; a change that does not join it overwrites it.
        m_undo = {true, position, removed, std::string(text), merge};
    }
    m_text.replace(position, count, text);
    m_anchor = m_caret = position + text.size();
    m_modified = true;
    relayout();
}

EditText::Inserted EditText::replace_selection(std::string_view given, Merge merge)
{
    std::string text = in_case(given);
    const std::size_t start = selection_start();
    const std::size_t count = selection_end() - start;
    const std::size_t kept = m_text.size() - count;
    // The limit can be set below the present size. With a limit of 10 and 12 characters kept, the
    // unsigned difference would wrap to a huge number, so the room is 0 then.
    const std::size_t room = std::min(m_limit, max_size) > kept ? std::min(m_limit, max_size) - kept : 0;
    Inserted result = Inserted::all;
    if (text.size() > room) {
        std::size_t n = room;
        // With room for 3, "ab\r\n" would be cut after its CR; n goes back to 2 and only "ab" is
        // inserted.
        if (n > 0 && text[n - 1] == '\r' && n < text.size() && text[n] == '\n')
            --n; // never half a line break
        text.resize(n);
        result = text.empty() ? Inserted::none : Inserted::part;
    }
    // When nothing fits, the selection stays as it is. An empty text without a selection also ends
    // here, so it neither sets the modified flag nor replaces the undo step.
    if (result == Inserted::none || (text.empty() && count == 0))
        return result;
    replace(start, count, text, merge);
    return result;
}

bool EditText::delete_backward()
{
    if (!has_selection()) {
        if (m_caret == 0)
            return false;
        const std::size_t from = (m_caret >= 2 && m_text[m_caret - 2] == '\r' && m_text[m_caret - 1] == '\n')
            ? m_caret - 2 : m_caret - 1;
        m_anchor = from;
        replace(from, m_caret - from, {}, Merge::deleting);
        return true;
    }
    // Merge::no keeps a deleted selection apart from single deletions before and after it.
    replace(selection_start(), selection_end() - selection_start(), {}, Merge::no);
    return true;
}

bool EditText::delete_forward()
{
    if (!has_selection()) {
        if (m_caret >= m_text.size())
            return false;
        // The size is checked before the next character is read, because a lone CR may end the
        // text.
        const bool crlf = m_text[m_caret] == '\r' && m_caret + 1 < m_text.size() && m_text[m_caret + 1] == '\n';
        replace(m_caret, crlf ? 2 : 1, {}, Merge::deleting);
        return true;
    }
    replace(selection_start(), selection_end() - selection_start(), {}, Merge::no);
    return true;
}

bool EditText::undo()
{
    if (!m_undo.valid)
        return false;
    // A copy, because m_undo is rebuilt from these same strings below.
    const UndoStep step = m_undo;
    m_text.replace(step.position, step.inserted.size(), step.removed);
    // The step is turned round: if "dog" had replaced "cat", "cat" is back now and the new step
    // would put "dog" in again. Its kind is no, so later typing does not join it.
    m_undo = {true, step.position, step.inserted, step.removed, Merge::no};
    m_anchor = step.position;
    m_caret = step.position + step.removed.size();
    m_modified = true;
    relayout();
    return true;
}

// ---- lines ----

void EditText::layout(const Measure& measure)
{
    // Stored first, because advance measures with m_measure and not with the parameter.
    m_measure = measure;
    m_lines.clear();
    const std::size_t n = m_text.size();
    if (!measure.multiline) {
        m_lines.push_back({0, n, n, false});
        return;
    }
    std::size_t start = 0;
    while (true) {
        // A text that ends in CR LF gets an empty last line: the search then starts at n, finds
        // nothing and gives a line of length 0.
        std::size_t end = m_text.find("\r\n", start);
        const bool last = end == std::string::npos;
        if (last)
            end = n;
        // Wrap [start, end) at the width.
        std::size_t s = start;
        while (measure.wrap_width > 0) {
            int x = 0;
            std::size_t e = s;
            while (e < end) {
                const auto c = static_cast<unsigned char>(m_text[e]);
                const int next = advance(x, c);
                // A space may run past the width, so it hangs at the end of its line instead of
                // starting the next one.
                if (next > measure.wrap_width && c != ' ')
                    break;
                x = next;
                ++e;
            }
            if (e >= end)
                break;
            std::size_t brk = e;
            std::size_t space = std::string::npos;
            // Looks back for the last blank and breaks behind it. With characters 10 wide and a
            // width of 50, "one two" overflows at w; the break goes to 4, giving "one " and "two".
            // Without a blank the word is split at e.
            for (std::size_t i = e; i > s; --i)
                if (m_text[i - 1] == ' ' || m_text[i - 1] == '\t') {
                    space = i;
                    break;
                }
            if (space != std::string::npos)
                brk = space;
            // Without this step s would not advance and the loop would not end.
            if (brk == s)
                brk = s + 1; // a character wider than the line still takes one
            if (brk >= end)
                break;
            m_lines.push_back({s, brk - s, brk, true});
            s = brk;
        }
        if (last) {
            m_lines.push_back({s, end - s, end, false});
            break;
        }
        m_lines.push_back({s, end - s, end + 2, false});
        start = end + 2;
    }
}

std::size_t EditText::line_from_char(std::size_t position) const
{
    // The last line that starts at or before the position.
    const auto after = std::upper_bound(m_lines.begin() + 1, m_lines.end(), position,
        [](std::size_t p, const Line& l) { return p < l.start; });
    return static_cast<std::size_t>(after - m_lines.begin()) - 1;
}

std::string_view EditText::line_text(std::size_t line) const
{
    if (line >= m_lines.size())
        return {};
    // A view into m_text, valid only until the text changes.
    return std::string_view(m_text).substr(m_lines[line].start, m_lines[line].length);
}

int EditText::advance(int x, unsigned char c) const
{
    // Returns the x behind the character. In a single-line field a tab is as wide as its entry in
    // the width table.
    if (c != '\t' || !m_measure.multiline)
        return x + m_measure.widths[c];
    const std::vector<int>& stops = m_measure.tab_stops;
    for (int t : stops)
        if (t > x)
            return t;
    // Past the last stop the stops go on at the distance of the last two (or the one).
    const int last = stops.empty() ? 0 : stops.back();
    // At least 1, since the next line divides by it.
    const int step = std::max(stops.size() >= 2 ? stops.back() - stops[stops.size() - 2]
            : (stops.size() == 1 ? stops.back() : m_measure.tab_width), 1);
    // With stops at 40 and 100 the step is 60, so x = 170 gives 100 + (70 / 60 + 1) * 60 = 220.
    return last + (std::max(x - last, 0) / step + 1) * step;
}

int EditText::x_of(std::size_t line, std::size_t position) const
{
    if (line >= m_lines.size())
        return 0;
    const Line& l = m_lines[line];
    int x = 0;
    // A position inside the line's break counts as the end of the line.
    const std::size_t end = std::min(position, l.start + l.length);
    for (std::size_t i = l.start; i < end; ++i)
        x = advance(x, static_cast<unsigned char>(m_text[i]));
    return x;
}

std::size_t EditText::position_at(std::size_t line, int x) const
{
    if (line >= m_lines.size())
        return m_text.size();
    const Line& l = m_lines[line];
    int before = 0;
    for (std::size_t i = l.start; i < l.start + l.length; ++i) {
        const int after = advance(before, static_cast<unsigned char>(m_text[i]));
        // The middle of the character decides: for one from 0 to 10, x = 4 gives the boundary
        // before it and x = 5 the one behind it.
        if (x < (before + after + 1) / 2)
            return i;
        before = after;
    }
    return l.start + l.length;
}

int EditText::line_width(std::size_t line) const
{
    return line < m_lines.size() ? x_of(line, m_lines[line].start + m_lines[line].length) : 0;
}

std::string EditText::text_with_soft_breaks() const
{
    std::string out;
    out.reserve(m_text.size() + m_lines.size() * 3);
    std::size_t from = 0;
    for (const Line& l : m_lines)
        if (l.soft) {
            // Copies up to the wrap, including any hard breaks since the last one.
            out.append(m_text, from, l.next - from);
            out += "\r\r\n";
            from = l.next;
        }
    out.append(m_text, from, std::string::npos);
    return out;
}

// ---- words ----

std::size_t EditText::word_left(std::size_t position) const
{
    std::size_t p = std::min(position, m_text.size());
    // Blanks first, then the word: from 5 in "one  two" the result is 0.
    while (p > 0 && is_blank(m_text[p - 1]))
        --p;
    while (p > 0 && !is_blank(m_text[p - 1]))
        --p;
    return p;
}

std::size_t EditText::word_right(std::size_t position) const
{
    std::size_t p = std::min(position, m_text.size());
    if (p + 1 < m_text.size() && m_text[p] == '\r' && m_text[p + 1] == '\n')
        return p + 2;
    while (p < m_text.size() && !is_blank(m_text[p]))
        ++p;
    // Stops before a CR LF, so the end of a line is a halt of its own: in "one\r\ntwo" the moves
    // go from 0 to 3 and then to 5.
    while (p < m_text.size() && (m_text[p] == ' ' || m_text[p] == '\t'))
        ++p;
    return p;
}

std::pair<std::size_t, std::size_t> EditText::word_at(std::size_t position) const
{
    std::size_t p = std::min(position, m_text.size());
    // At the end of the text the last character decides, so position 7 in "one two" gives {4, 7}.
    if (p == m_text.size() && p > 0)
        --p;
    if (p >= m_text.size())
        return {p, p};
    const bool blank = m_text[p] == ' ' || m_text[p] == '\t';
    // A line break belongs to no word; the range is empty.
    if (m_text[p] == '\r' || m_text[p] == '\n')
        return {position, position};
    auto same = [&](char c) { return blank ? (c == ' ' || c == '\t') : !is_blank(c); };
    std::size_t a = p, b = p;
    while (a > 0 && same(m_text[a - 1]))
        --a;
    while (b < m_text.size() && same(m_text[b]))
        ++b;
    return {a, b};
}

} // namespace zorv
