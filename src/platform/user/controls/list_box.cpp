/*
 * Runs a list box: on_message turns window messages into changes of the entries in m_list, the
 * selection and the scroll position, and paint draws the result from m_top and m_x_offset. A
 * single-choice list keeps its selection in m_current; a multiple one keeps a flag in each entry,
 * with m_caret as the entry the keys act on and m_anchor as the fixed end of a range. The row
 * height and character width from measure underlie the geometry, so measuring comes before fitting
 * the rows, and that before setting the scroll bars. Selection methods leave telling the parent to
 * the paths for user input, so choices made by message stay silent.
 */
#include "platform/user/controls/list_box.h"

#include "platform/kernel/global_memory.h"
#include "platform/user/classic_colours.h"
#include "platform/user/controls/control_painter.h"

#include <algorithm>
#include <utility>

namespace zorv {

using namespace classic;

namespace {

constexpr std::uint8_t vk_prior = 0x21, vk_next = 0x22, vk_end = 0x23, vk_home = 0x24;
// The most entries a list holds; one more is refused with LB_ERRSPACE.
constexpr int max_entries = 32767;
constexpr int text_indent = 2;

// The casts to 16 bits keep the sign, because a captured pointer can be left of or above the
// window: 0xFFFB0003 gives x = 3 and y = -5.
Point point_of(std::int32_t lparam)
{
    return {static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
}

} // namespace

ListBox::ListBox(WindowManager& user, std::uint16_t window) : Control(user, window)
{
    if (const Window* w = self()) {
        // Remembers which bars were asked for at creation. Later the same style bits tell whether
        // a bar is showing at the moment, so they can't answer that question any more.
        m_bars = w->style & (ws::vscroll | ws::hscroll);
        m_redraw = !(w->style & lbs::noredraw);
    }
    measure();
}

// The extended style alone also makes a list multiple, so extended() implies multiple().
bool ListBox::multiple() const { return style() & (lbs::multiplesel | lbs::extendedsel); }
bool ListBox::extended() const { return style() & lbs::extendedsel; }

bool ListBox::is_selected(int index) const
{
    // This check also keeps index -1 from matching an m_current of -1, which means no selection.
    if (!m_list.valid(index))
        return false;
    return multiple() ? m_list.at(index).selected : index == m_current;
}

// The rows keep the whole height (the sunken edge of the sculpted look lies over the first
// and last pixel row, where the glyph cells are blank), so a list keeps its whole rows
// whichever look it takes after it was made; left and right the edge is kept free.
Rect ListBox::client() const
{
    Rect whole;
    user().GetClientRect(window(), whole);
    const Rect inside = control_inside(user(), window());
    return {inside.left, whole.top, inside.right, whole.bottom};
}

Rect control_inside(WindowManager& user, std::uint16_t window)
{
    Rect c;
    user.GetClientRect(window, c);
    const Window* w = user.find(window);
    // One pixel is taken from each side for the sunken edge, but only from a side longer than 2,
    // so that at least one pixel is left inside.
    if (w && w->sculpted && (w->style & ws::border) && c.width() > 2 && c.height() > 2)
        c = {c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
    return c;
}

// Counts whole rows: a height of 50 with rows of 16 gives 3. The minimum of 1 keeps paging and
// scrolling moving in a very low list.
int ListBox::visible_rows() const { return std::max(1, client().height() / std::max(1, m_item_height)); }

int ListBox::columns_shown() const
{
    // Until a column width is set, a column is 15 average characters wide.
    const int width = m_column_width > 0 ? m_column_width : 15 * m_char_width;
    return std::max(1, client().width() / std::max(1, width));
}

int ListBox::columns_in_view() const
{
    const int width = std::max(1, m_column_width > 0 ? m_column_width : 15 * m_char_width);
    // Rounded up, unlike columns_shown: a width of 250 with columns of 100 gives 3 here and 2
    // there. Painting needs the cut-off column, while scrolling counts only whole ones.
    return std::max(1, (client().width() + width - 1) / width);
}

Rect ListBox::entry_rect(int index) const
{
    const Rect c = client();
    if (style() & lbs::multicolumn) {
        const int rows = rows_per_column();
        const int width = m_column_width > 0 ? m_column_width : 15 * m_char_width;
        // Entries run down a column and then on to the next. With 5 rows and m_top at 10, entry 17
        // is in column 17 / 5 - 10 / 5 = 1, row 2.
        const int column = index / rows - m_top / rows;
        const int row = index % rows;
        return Rect{column * width, row * m_item_height, (column + 1) * width, (row + 1) * m_item_height}.offset(c.left, c.top);
    }
    const int y = (index - m_top) * m_item_height;
    // A row is as wide as the larger of the client area and the extent, moved left by the scroll
    // offset. With a client width of 100, an extent of 250 and an offset of 60 it runs from -60 to
    // 190, so callers that draw must clip it.
    return Rect{-m_x_offset, y, std::max(c.width(), m_extent) - m_x_offset, y + m_item_height}.offset(c.left, c.top);
}

int ListBox::entry_at(Point p) const
{
    const Rect c = client();
    // The inverse of entry_rect: a point outside the client area, or on a place without an entry,
    // gives -1.
    if (!c.contains(p))
        return -1;
    p = {p.x - c.left, p.y - c.top};
    int index = 0;
    if (style() & lbs::multicolumn) {
        const int rows = rows_per_column();
        const int width = m_column_width > 0 ? m_column_width : 15 * m_char_width;
        const int row = p.y / m_item_height;
        // The strip below the last whole row belongs to no entry. Counted as row 5 of 5, it would
        // name the first entry of the next column.
        if (row >= rows)
            return -1;
        // Relies on m_top being the first entry of a column, as set_top and the size message leave
        // it.
        index = m_top + (p.x / width) * rows + row;
    } else {
        index = m_top + p.y / m_item_height;
    }
    return m_list.valid(index) ? index : -1;
}

void ListBox::measure()
{
    Gdi& gdi = user().gdi();
    const std::uint16_t dc = user().GetDC(window());
    ControlPainter p(gdi, dc, font());
    // At least 1, since entry_at divides by it without a check of its own.
    m_item_height = std::max(1, p.text_height());
    // The average width comes from the system font, whatever font the list draws with. Default
    // columns, tab stops and sideways scrolling are reckoned in it.
    const std::uint16_t old = gdi.SelectObject(dc, gdi.GetStockObject(stock::system_font));
    TextMetrics tm;
    if (gdi.GetTextMetrics(dc, tm) && tm.ave_char_width > 0)
        m_char_width = tm.ave_char_width;
    if (old)
        gdi.SelectObject(dc, old);
}

// Without LBS_NOINTEGRALHEIGHT the list is made as high as its whole rows, so no entry shows
// cut off at the bottom.
void ListBox::fit_rows()
{
    const Window* w = self();
    if (!w || (style() & (lbs::nointegralheight | lbs::multicolumn)))
        return;
    const Rect c = client();
    // With a client height of 100 and rows of 16, 4 pixels are spare and the window is made 4
    // lower. A list no higher than one row keeps its height.
    const int spare = c.height() % std::max(1, m_item_height);
    if (spare == 0 || c.height() <= m_item_height)
        return;
    user().SetWindowPos(window(), 0, 0, 0, w->rect.width(), w->rect.height() - spare,
        swp::nomove | swp::nozorder);
}

// ---- contents --------------------------------------------------------------------------

int ListBox::add(std::string_view text, int index)
{
    // Checked before anything changes; the parent hears of the refusal as well as the caller.
    if (m_list.count() >= max_entries) {
        notify(lbn::errspace);
        return lb::errspace;
    }
    // A negative index leaves the place to the list: the sorted position with LBS_SORT, otherwise
    // the end.
    if (index < 0)
        index = (style() & lbs::sort) ? m_list.sorted_position(text) : m_list.count();
    m_list.insert(index, text);
    // An entry put in at or before the selected one pushes it down, and the index follows it. With
    // no selection m_current is -1 and stays so.
    if (m_current >= index)
        ++m_current;
    // The first entry of an empty list must not push the caret from 0 to 1, where there is no
    // entry; hence the test for more than one.
    if (m_caret >= index && m_list.count() > 1)
        ++m_caret;
    if (m_anchor >= index && m_list.count() > 1)
        ++m_anchor;
    changed();
    return index;
}

int ListBox::remove(int index)
{
    if (!m_list.valid(index))
        return lb::err;
    m_list.erase(index);
    // Removing the selected entry leaves no selection; the neighbour that moves up does not
    // inherit it.
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
    // The floor of 0 puts caret and anchor back at 0 when the last entry goes. If the entry under
    // the caret is removed, the caret stays on the one that moves up, or falls back to the new
    // last one.
    const int last = std::max(0, m_list.count() - 1);
    if (m_caret > index)
        --m_caret;
    if (m_anchor > index)
        --m_anchor;
    m_caret = std::min(m_caret, last);
    m_anchor = std::min(m_anchor, last);
    // Fewer entries may lower the furthest scroll position, so the old top could leave blank rows
    // below the list.
    m_top = std::clamp(m_top, 0, max_top());
    changed();
    return m_list.count();
}

void ListBox::reset()
{
    m_list.clear();
    m_current = -1;
    // Zero is the state add expects in an empty list. The extent, the column width and the tab
    // stops are kept.
    m_caret = m_anchor = m_top = 0;
    m_x_offset = 0;
    changed();
}

int ListBox::list_directory(std::string_view pattern, std::uint16_t attributes)
{
    const DirectoryListing& d = user().directories;
    if (!d.list)
        return lb::err;
    const auto names = d.list(pattern, attributes);
    if (!names)
        return lb::err;
    // If no name matches, this is still LB_ERR at the end. Otherwise the caller gets the index at
    // which the last name was put in.
    int last = lb::err;
    for (const std::string& name : *names) {
        const int r = add(name, -1);
        // Stops at the first refusal and passes its code on; the names added so far stay in the
        // list.
        if (r < 0)
            return r;
        last = r;
    }
    return last;
}

// ---- scrolling ---------------------------------------------------------------------------

int ListBox::max_top() const
{
    if (style() & lbs::multicolumn) {
        const int rows = rows_per_column();
        // A column begun counts as a whole: 23 entries in rows of 5 make 5 columns. If 2 of them
        // show, the last top is (5 - 2) * 5 = 15.
        const int columns = (m_list.count() + rows - 1) / rows;
        return std::max(0, columns - columns_shown()) * rows;
    }
    return std::max(0, m_list.count() - visible_rows());
}

void ListBox::set_top(int index)
{
    // Clamped here, so callers may ask for positions before the start or past the end.
    int top = std::clamp(index, 0, max_top());
    // The top of a multi-column list is the first entry of a column: with 5 rows, 13 becomes 10.
    if (style() & lbs::multicolumn)
        top -= top % rows_per_column();
    if (top == m_top)
        return;
    m_top = top;
    update_scroll_bars();
    repaint();
}

void ListBox::ensure_visible(int index)
{
    if (!m_list.valid(index))
        return;
    if (style() & lbs::multicolumn) {
        const int rows = rows_per_column();
        // Scrolls only as far as needed. With 5 rows and 2 columns shown, an entry in column 4
        // sets the top to (4 - 2 + 1) * 5 = 15, so columns 3 and 4 show.
        const int column = index / rows, first = m_top / rows, shown = columns_shown();
        if (column < first)
            set_top(column * rows);
        else if (column >= first + shown)
            set_top((column - shown + 1) * rows);
        return;
    }
    // In a row list the entry becomes the first row when it was above and the last when it was
    // below: entry 12 with 4 rows gives top 9.
    if (index < m_top)
        set_top(index);
    else if (index >= m_top + visible_rows())
        set_top(index - visible_rows() + 1);
}

namespace {

// Sets one of the window's own bars, touching (and so redrawing) only what changes.
void set_bar(WindowManager& u, std::uint16_t window, int bar, int last, int pos, bool show)
{
    int lo = 0, hi = 0;
    u.GetScrollRange(window, bar, lo, hi);
    // The range is set without redrawing; setting the position next redraws the bar once for both.
    // That is why a new range sets the position even when it has not moved.
    if (lo != 0 || hi != last)
        u.SetScrollRange(window, bar, 0, last, false);
    if (u.GetScrollPos(window, bar) != pos || lo != 0 || hi != last)
        u.SetScrollPos(window, bar, pos, true);
    const std::uint32_t bit = bar == sb::vert ? ws::vscroll : ws::hscroll;
    const Window* w = u.find(window);
    // The style bit says whether the bar is showing; the call is made only when that differs from
    // what is wanted.
    if (w && ((w->style & bit) != 0) != show)
        u.ShowScrollBar(window, bar, show);
}

} // namespace

void ListBox::update_scroll_bars()
{
    // While redrawing is off the bars keep their old state. Turning it on again calls changed,
    // which brings them up to date.
    if (!m_redraw)
        return;
    WindowManager& u = user();
    const bool keep = style() & lbs::disablenoscroll;
    // Tells the size message not to start this again while the bars change. The old value is put
    // back at the end, so a nested call does not clear the flag for the outer one.
    const bool nested = std::exchange(m_setting_bars, true);
    // Showing or hiding a bar changes the client area, so the numbers are worked out again
    // once after a change.
    for (int round = 0; round < 2; ++round) {
        const std::uint32_t before = style() & (ws::vscroll | ws::hscroll);
        if (style() & lbs::multicolumn) {
            // Only a bar the list was created with is handled, even if its style bit is off now
            // because the bar is hidden.
            if (m_bars & ws::hscroll) {
                const int rows = rows_per_column();
                // This bar counts columns, not entries: a furthest top of 15 with 5 rows gives a
                // range of 0 to 3.
                const int last = max_top() / rows;
                set_bar(u, window(), sb::horz, last, m_top / rows, last > 0 || keep);
            }
        } else {
            if (m_bars & ws::vscroll) {
                const int last = max_top();
                set_bar(u, window(), sb::vert, last, m_top, last > 0 || keep);
            }
            if (m_bars & ws::hscroll) {
                // The width is read after the vertical bar has been set, since that bar takes its
                // room from the client area.
                const int last = std::max(0, m_extent - client().width());
                // A wider window or a smaller extent can leave the old offset past the end.
                m_x_offset = std::clamp(m_x_offset, 0, last);
                set_bar(u, window(), sb::horz, last, m_x_offset, last > 0 || keep);
            }
        }
        // If no bar came or went, the client area is unchanged and the numbers of this round hold.
        if ((style() & (ws::vscroll | ws::hscroll)) == before)
            break;
    }
    m_setting_bars = nested;
}

void ListBox::scroll(int bar, std::uint16_t request, int thumb)
{
    const bool columns = style() & lbs::multicolumn;
    if (bar == sb::vert && !columns) {
        // One row less than shows, so a row of the old page stays in view. With a single row it
        // still moves by 1.
        const int page = std::max(1, visible_rows() - 1);
        switch (request) {
        case sb::lineup: set_top(m_top - 1); break;
        case sb::linedown: set_top(m_top + 1); break;
        case sb::pageup: set_top(m_top - page); break;
        case sb::pagedown: set_top(m_top + page); break;
        case sb::thumbposition:
        case sb::thumbtrack: set_top(thumb); break;
        case sb::top: set_top(0); break;
        case sb::bottom: set_top(max_top()); break;
        default: break;
        }
        return;
    }
    if (bar != sb::horz)
        return;
    if (columns) {
        // Sideways scrolling in a multi-column list goes by whole columns, so the thumb, a column
        // number, is multiplied by the rows.
        const int rows = rows_per_column();
        const int page = std::max(1, columns_shown());
        switch (request) {
        case sb::lineup: set_top(m_top - rows); break;
        case sb::linedown: set_top(m_top + rows); break;
        case sb::pageup: set_top(m_top - page * rows); break;
        case sb::pagedown: set_top(m_top + page * rows); break;
        case sb::thumbposition:
        case sb::thumbtrack: set_top(thumb * rows); break;
        case sb::top: set_top(0); break;
        case sb::bottom: set_top(max_top()); break;
        default: break;
        }
        return;
    }
    // A row list scrolls sideways in pixels; one line is an average character and one page the
    // client width.
    const int last = std::max(0, m_extent - client().width());
    int x = m_x_offset;
    switch (request) {
    case sb::lineup: x -= m_char_width; break;
    case sb::linedown: x += m_char_width; break;
    case sb::pageup: x -= client().width(); break;
    case sb::pagedown: x += client().width(); break;
    case sb::thumbposition:
    case sb::thumbtrack: x = thumb; break;
    case sb::top: x = 0; break;
    case sb::bottom: x = last; break;
    default: break;
    }
    // The steps above may overshoot either end. Only a real change updates the bar and repaints.
    x = std::clamp(x, 0, last);
    if (x != m_x_offset) {
        m_x_offset = x;
        update_scroll_bars();
        repaint();
    }
}

void ListBox::changed()
{
    update_scroll_bars();
    repaint();
}

// ---- selection ---------------------------------------------------------------------------

void ListBox::set_current(int index)
{
    // An index without an entry clears the selection but leaves caret and anchor where they were.
    // No notification is sent from here; move_to and on_drag send it after a user's action.
    m_current = m_list.valid(index) ? index : -1;
    if (m_current >= 0) {
        m_caret = m_anchor = m_current;
        ensure_visible(m_current);
    }
    repaint();
}

void ListBox::select_range(int from, int to, bool select)
{
    if (from > to)
        std::swap(from, to);
    // The ends may come in either order and lie outside the list. In an empty list the upper end
    // becomes -1 and the loop does not run. Repainting is left to the caller.
    from = std::max(from, 0);
    to = std::min(to, m_list.count() - 1);
    for (int i = from; i <= to; ++i)
        m_list.at(i).selected = select;
}

void ListBox::move_to(int index, bool shift, bool ctrl)
{
    if (m_list.count() == 0)
        return;
    // The keys pass positions beyond the ends and rely on this clamp to stop at the first or last
    // entry.
    index = std::clamp(index, 0, m_list.count() - 1);
    if (!multiple()) {
        // Compared before set_current overwrites m_current; choosing the same entry again sends no
        // notification.
        const bool change = index != m_current;
        set_current(index);
        if (change)
            notify_selection();
        return;
    }
    // In a multiple list the caret moves without selecting. Only an extended list without Ctrl
    // goes on to select.
    m_caret = index;
    ensure_visible(index);
    if (extended() && !ctrl) {
        if (!shift)
            m_anchor = index;
        // Clears everything first, so a range can shrink as well as grow. With the anchor at 3,
        // Shift to 6 selects 3 to 6, and Shift back to 4 leaves 3 to 4.
        select_range(0, m_list.count() - 1, false);
        select_range(m_anchor, index, true);
        notify_selection();
    }
    repaint();
}

void ListBox::on_key(std::uint16_t key)
{
    // GetKeyState sets the top bit while the key is down, which makes the value negative.
    const bool shift = user().GetKeyState(vk::shift) < 0;
    const bool ctrl = user().GetKeyState(vk::control) < 0;
    // A single-choice list moves from its selected entry. A multiple list, or one without a
    // selection, moves from the caret.
    const int from = multiple() || m_current < 0 ? m_caret : m_current;
    const int page = std::max(1, visible_rows() - 1);
    const bool columns = style() & lbs::multicolumn;
    switch (key) {
    case vk::up: move_to(from - 1, shift, ctrl); break;
    // With nothing selected in a single-choice list, Down picks the first entry instead of the one
    // after the caret.
    case vk::down: move_to(m_current < 0 && !multiple() ? 0 : from + 1, shift, ctrl); break;
    // In columns, left and right keep the row and change the column; in a row list they move by
    // one entry like up and down.
    case vk::left: move_to(from - (columns ? rows_per_column() : 1), shift, ctrl); break;
    case vk::right: move_to(from + (columns ? rows_per_column() : 1), shift, ctrl); break;
    case vk_prior: move_to(from - page, shift, ctrl); break;
    case vk_next: move_to(from + page, shift, ctrl); break;
    case vk_home: move_to(0, shift, ctrl); break;
    case vk_end: move_to(m_list.count() - 1, shift, ctrl); break;
    case vk::space:
        if (!multiple() || !m_list.valid(m_caret))
            break;
        // In an extended list the space bar acts like a click on the caret's entry. With Ctrl, or
        // in a simple multiple list, it toggles that entry and leaves the others alone.
        if (extended() && !ctrl) {
            move_to(m_caret, shift, false);
        } else {
            m_list.at(m_caret).selected = !m_list.at(m_caret).selected;
            m_anchor = m_caret;
            repaint();
            notify_selection();
        }
        break;
    default: break;
    }
}

void ListBox::on_char(std::uint8_t c)
{
    // Control characters find nothing. In a multiple list the space was already handled as a key
    // press, where it selects.
    if (c < ' ' || (c == ' ' && multiple()))
        return;
    const char letter[1] = {static_cast<char>(c)};
    const int found = m_list.find(multiple() || m_current < 0 ? m_caret : m_current,
        std::string_view(letter, 1), false);
    if (found >= 0)
        move_to(found, false, false);
}

void ListBox::on_button(Point p, bool double_click)
{
    if (!has_focus())
        user().SetFocus(window());
    // Taking the focus sends messages, and their handlers may destroy the window.
    if (!user().IsWindow(window()))
        return;
    // Captured before looking for an entry, so a drag that begins on the blank part of the list is
    // followed too.
    user().SetCapture(window());
    m_tracking = true;
    const int index = entry_at(p);
    if (index < 0)
        return;
    const bool shift = user().GetKeyState(vk::shift) < 0;
    const bool ctrl = user().GetKeyState(vk::control) < 0;
    if (!multiple()) {
        move_to(index, false, false);
    } else if (!extended()) {
        m_caret = m_anchor = index;
        ListEntry& e = m_list.at(index);
        // The first click of a double click has already toggled the entry; toggling again would
        // undo it.
        if (!double_click)
            e.selected = !e.selected;
        // A drag from here gives the entries it covers the state this one has now.
        m_drag_select = e.selected;
        repaint();
        notify_selection();
    } else if (ctrl && !shift) {
        // Ctrl with a click toggles one entry, keeps the rest of the selection and makes this
        // entry the anchor for a later range.
        m_caret = m_anchor = index;
        m_list.at(index).selected = !m_list.at(index).selected;
        repaint();
        notify_selection();
    } else {
        move_to(index, shift, false);
    }
    // Sent after the selection has been dealt with, so the parent finds the clicked entry selected
    // when it asks.
    if (double_click && (style() & lbs::notify))
        notify(lbn::dblclk);
}

void ListBox::on_drag(Point p)
{
    if (m_list.count() == 0)
        return;
    const Rect c = client();
    int index = entry_at(p);
    if (index < 0) {
        // Above or below the list it scrolls a row at a time towards the pointer.
        if (p.y < c.top || (style() & lbs::multicolumn && p.x < c.left)) {
            // The entry just before the first shown one; making it visible then scrolls back by
            // one step.
            index = std::max(0, m_top - 1);
        } else if (p.y >= c.bottom || p.x >= c.right) {
            const int last_shown = m_top + visible_rows() * columns_shown() - 1;
            index = std::min(m_list.count() - 1, last_shown + 1);
        } else {
            // Inside the list but on no entry, the last entry is taken.
            index = m_list.count() - 1;
        }
    }
    if (!multiple()) {
        // The mouse sends many moves over one entry; only a new entry is selected and reported.
        if (index != m_current) {
            set_current(index);
            notify_selection();
        }
    } else if (extended()) {
        // A drag in an extended list works as Shift with a click: the range from the anchor is
        // selected afresh and everything else cleared.
        if (index != m_caret)
            move_to(index, true, false);
    } else if (index != m_caret) {
        // In a simple multiple list the entries between anchor and pointer take the pressed
        // entry's state. They keep it when the pointer goes back, because nothing is cleared here.
        select_range(m_anchor, index, m_drag_select);
        m_caret = index;
        ensure_visible(index);
        repaint();
        notify_selection();
    }
}

// ---- painting ----------------------------------------------------------------------------

int ListBox::tab_stop_after(int x) const
{
    for (int stop : m_tab_stops)
        if (stop > x)
            return stop;
    // A single stop repeats at its own distance. Without stops there is one every 32 units of a
    // quarter character, which is 64 pixels for characters 8 wide. Two or more stops do not
    // repeat.
    const int every = m_tab_stops.size() == 1 ? m_tab_stops[0]
        : m_tab_stops.empty()                 ? 32 * m_char_width / 4
                                              : 0;
    if (every <= 0)
        return x + m_char_width; // past the last stop a tab is a blank
    // The next multiple beyond x: with stops every 64, 70 gives 128, and 64 itself also gives 128.
    return (x / every + 1) * every;
}

void ListBox::draw_entry_text(ControlPainter& p, int x, int y, std::string_view text, Colour c, bool greyed)
{
    auto draw = [&](int at, std::string_view part) {
        if (greyed)
            p.disabled_text(at, y, part, self() && self()->sculpted, false);
        else
            p.text(at, y, part, c, false);
    };
    // Without LBS_USETABSTOPS the text is drawn in one piece, tabs included.
    if (!(style() & lbs::usetabstops)) {
        draw(x, text);
        return;
    }
    int offset = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = text.find('\t', start);
        const std::string_view part = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        draw(x + offset, part);
        if (tab == std::string_view::npos)
            break;
        // Stops are reckoned from the start of the text, not from the window, so scrolling
        // sideways does not shift the columns against each other.
        offset = tab_stop_after(offset + p.text_width(part, false));
        start = tab + 1;
    }
}

void ListBox::paint()
{
    paint_with_border([this](ControlPainter& p, std::uint16_t dc) {
        const Rect c = client();
        Rect whole;
        // The whole client area is filled, including the edge that client() leaves out, because
        // erasing the background is left to this method.
        user().GetClientRect(window(), whole);
        fill_field(p, dc, whole, ctlcolor::listbox);
        const bool on = enabled();
        // Every column that shows, the last one also when only part of it fits; a row list
        // also draws the row cut off at the bottom.
        const int shown = (style() & lbs::multicolumn) ? visible_rows() * columns_in_view() : visible_rows() + 1;
        for (int i = m_top; i < std::min(m_list.count(), m_top + shown); ++i) {
            const Rect r = entry_rect(i);
            // The extra row or column lies wholly outside when the size divides evenly.
            if (r.intersect(c).empty())
                continue;
            const bool marked = is_selected(i);
            // Clipped to the client area, so the bar of a wide entry stays off the edge.
            if (marked)
                p.fill(r.intersect(c), highlight);
            // A selected entry keeps its highlight colours in a disabled list; only the others
            // turn grey.
            draw_entry_text(p, r.left + text_indent, r.top, m_list.at(i).text, marked ? highlight_text : black,
                !on && !marked);
        }
        if (has_focus()) {
            const int index = multiple() || m_current < 0 ? m_caret : m_current;
            // An empty list still shows that it has the focus, with a frame where its first row
            // would be.
            const Rect r = m_list.valid(index) ? entry_rect(index) : Rect{c.left, c.top, c.right, c.top + m_item_height};
            const Rect shownr = r.intersect(c);
            if (!shownr.empty())
                p.focus_frame(shownr, is_selected(index) ? highlight_text : black);
        }
    });
}

void paint_control_border(WindowManager& user, std::uint16_t window)
{
    const Window* w = user.find(window);
    if (!w || !(w->style & ws::border))
        return;
    // Coordinates of the window, with 0, 0 at its outer corner, to match the window DC.
    const Rect all{0, 0, w->rect.width(), w->rect.height()};
    const bool sculpted = w->sculpted;
    const std::uint16_t dc = user.GetWindowDC(window);
    if (!dc)
        return;
    ControlPainter p(user.gdi(), dc, 0);
    if (sculpted)
        p.sunken_edge(all);
    else
        p.outline(all, black);
    user.gdi().DeleteDC(dc);
}

// ---- messages ----------------------------------------------------------------------------

std::int32_t ListBox::on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam)
{
    WindowManager& u = user();
    // The sign is kept, so 0xFFFF arrives as -1, which several messages give a meaning of its own.
    const int index = static_cast<std::int16_t>(wparam);
    switch (message) {
    case wm::create:
        // Fitting comes first, since the number of rows that show decides the range of the bars.
        fit_rows();
        update_scroll_bars();
        return 0;
    case wm::size:
        // A larger list can show more, which lowers the furthest top. The top is then put back to
        // the start of a column, whose length may have changed with the height.
        m_top = std::clamp(m_top, 0, max_top());
        if (style() & lbs::multicolumn)
            m_top -= m_top % rows_per_column();
        // A bar that update_scroll_bars shows or hides sizes the client area too; it works
        // the bars out again itself then.
        if (!m_setting_bars)
            update_scroll_bars();
        return 0;
    case wm::setfont:
        // The base class gets the message first, since measure reads the font afterwards. Rows and
        // bars depend on the new height and follow in that order.
        Control::on_message(message, wparam, lparam);
        measure();
        fit_rows();
        update_scroll_bars();
        return 0;
    case wm::setredraw:
        m_redraw = wparam != 0;
        if (m_redraw)
            changed();
        return 0;
    case wm::paint: paint(); return 0;
    // Reports the background as erased; paint fills it.
    case wm::erasebkgnd: return 1;
    case wm::getdlgcode: return dlgc::wantarrows | dlgc::wantchars;
    case wm::setfocus:
        repaint();
        notify(lbn::setfocus);
        return 0;
    case wm::killfocus:
        repaint();
        notify(lbn::killfocus);
        return 0;
    case wm::enable: repaint(); return 0;
    case wm::keydown: on_key(wparam); return 0;
    case wm::char_: on_char(static_cast<std::uint8_t>(wparam)); return 0;
    case wm::lbuttondown: on_button(point_of(lparam), false); return 0;
    case wm::lbuttondblclk: on_button(point_of(lparam), true); return 0;
    case wm::mousemove:
        // Both must hold: the button went down in this list, and no other window has taken the
        // capture since.
        if (m_tracking && u.GetCapture() == window())
            on_drag(point_of(lparam));
        return 0;
    case wm::lbuttonup:
        if (m_tracking) {
            m_tracking = false;
            if (u.GetCapture() == window())
                u.ReleaseCapture();
        }
        return 0;
    case wm::vscroll: scroll(sb::vert, wparam, static_cast<std::int16_t>(lparam & 0xFFFF)); return 0;
    case wm::hscroll: scroll(sb::horz, wparam, static_cast<std::int16_t>(lparam & 0xFFFF)); return 0;

    case lb::addstring:
    case lb::insertstring: {
        const std::optional<std::string> t = text_parameter(lparam);
        if (!t)
            return lb::err;
        if (message == lb::addstring)
            return add(*t, -1);
        // LB_INSERTSTRING takes -1 for the end. It is turned into the count below, because add
        // would read a negative index as a request for the sorted place.
        if (index < -1 || index > m_list.count())
            return lb::err;
        return add(*t, index == -1 ? m_list.count() : index);
    }
    case lb::deletestring: return remove(index);
    case lb::resetcontent: reset(); return 0;
    case lb::dir: {
        const std::optional<std::string> t = text_parameter(lparam);
        return t ? list_directory(*t, wparam) : lb::err;
    }
    case lb::getcount: return m_list.count();
    case lb::gettextlen: return m_list.valid(index) ? static_cast<std::int32_t>(m_list.at(index).text.size()) : lb::err;
    case lb::gettext: {
        if (!m_list.valid(index))
            return lb::err;
        const std::string& t = m_list.at(index).text;
        // The caller promised room for the text and its zero; the block bounds it.
        const std::optional<std::uint32_t> n = write_text_parameter(lparam, t.size(), t);
        return n ? static_cast<std::int32_t>(*n) : lb::err;
    }
    case lb::getitemdata: return m_list.valid(index) ? static_cast<std::int32_t>(m_list.at(index).data) : lb::err;
    case lb::setitemdata:
        if (!m_list.valid(index))
            return lb::err;
        m_list.at(index).data = static_cast<std::uint32_t>(lparam);
        return lb::okay;

    case lb::findstring:
    case lb::findstringexact:
    case lb::selectstring: {
        const std::optional<std::string> t = text_parameter(lparam);
        if (!t)
            return lb::err;
        const int found = m_list.find(index, *t, message == lb::findstringexact);
        if (found < 0)
            return lb::err;
        if (message == lb::selectstring) {
            // A multiple list refuses LB_SELECTSTRING even when the text was found.
            if (multiple())
                return lb::err;
            set_current(found);
        }
        return found;
    }
    case lb::setcursel:
        if (multiple())
            return lb::err;
        // Clearing the selection also answers LB_ERR, so the result does not tell it from a
        // failure.
        if (index == -1) {
            set_current(-1);
            return lb::err;
        }
        if (!m_list.valid(index))
            return lb::err;
        set_current(index);
        return index;
    case lb::getcursel:
        // A multiple list has no single selection; the caret's index is returned instead.
        if (multiple())
            return m_list.count() ? m_caret : lb::err;
        return m_current >= 0 ? m_current : lb::err;
    case lb::getsel: return m_list.valid(index) ? (is_selected(index) ? 1 : 0) : lb::err;
    case lb::setsel: {
        if (!multiple())
            return lb::err;
        // The entry is in the low word of lparam and the new state in wparam; -1 stands for all
        // entries.
        const int which = static_cast<std::int16_t>(lparam & 0xFFFF);
        if (which == -1) {
            select_range(0, m_list.count() - 1, wparam != 0);
        } else {
            if (!m_list.valid(which))
                return lb::err;
            m_list.at(which).selected = wparam != 0;
            m_caret = which;
        }
        repaint();
        return lb::okay;
    }
    case lb::selitemrange: {
        if (!multiple())
            return lb::err;
        const int first = static_cast<std::int16_t>(lparam & 0xFFFF);
        const int last = static_cast<std::int16_t>((lparam >> 16) & 0xFFFF);
        // Only the lower end has to exist; select_range cuts the upper one to the last entry.
        if (!m_list.valid(std::min(first, last)))
            return lb::err;
        select_range(first, last, wparam != 0);
        repaint();
        return lb::okay;
    }
    case lb::getselcount: {
        if (!multiple())
            return lb::err;
        int n = 0;
        for (int i = 0; i < m_list.count(); ++i)
            n += m_list.at(i).selected;
        return n;
    }
    case lb::getselitems: {
        if (!multiple())
            return lb::err;
        const std::span<std::uint8_t> out = u.memory().bytes_from(static_cast<std::uint32_t>(lparam));
        if (out.empty())
            return lb::err;
        // Bounded by the number of items the caller asked for and by the bytes in its block, at
        // two for each index.
        const std::size_t room = std::min<std::size_t>(wparam, out.size() / 2);
        std::size_t n = 0;
        for (int i = 0; i < m_list.count() && n < room; ++i)
            if (m_list.at(i).selected) {
                // Low byte first. max_entries keeps every index within 16 bits.
                out[2 * n] = static_cast<std::uint8_t>(i);
                out[2 * n + 1] = static_cast<std::uint8_t>(i >> 8);
                ++n;
            }
        return static_cast<std::int32_t>(n);
    }
    case lb::setcaretindex:
        if (!m_list.valid(index))
            return lb::err;
        m_caret = index;
        ensure_visible(index);
        repaint();
        return lb::okay;
    case lb::getcaretindex: return m_caret;
    case lb::gettopindex: return m_top;
    case lb::settopindex:
        // An empty list accepts index 0, though it has no such entry.
        if (!m_list.valid(index) && !(index == 0 && m_list.count() == 0))
            return lb::err;
        set_top(index);
        return lb::okay;
    case lb::settabstops: {
        if (!(style() & lbs::usetabstops))
            return 0;
        std::vector<int> stops;
        if (wparam > 0) {
            const std::uint8_t* in = u.memory().resolve(static_cast<std::uint32_t>(lparam), 2u * wparam);
            // An unreadable array leaves the old stops in place; a count of 0 skips it and returns
            // to the default stops.
            if (!in)
                return 0;
            for (std::size_t i = 0; i < wparam; ++i) {
                // Stops come in quarters of an average character: 20 units with characters 8 wide
                // are 20 * 8 / 4 = 40 pixels.
                const int units = static_cast<std::int16_t>(in[2 * i] | (in[2 * i + 1] << 8));
                stops.push_back(units * m_char_width / 4);
            }
        }
        m_tab_stops = std::move(stops);
        repaint();
        return 1;
    }
    case lb::gethorizontalextent: return m_extent;
    case lb::sethorizontalextent:
        m_extent = std::max(0, static_cast<int>(wparam));
        update_scroll_bars();
        repaint();
        return 0;
    case lb::setcolumnwidth:
        m_column_width = wparam;
        // Narrower columns may show the last ones from further left.
        m_top = std::clamp(m_top, 0, max_top());
        m_top -= m_top % rows_per_column();
        update_scroll_bars();
        repaint();
        return 0;
    case lb::getitemrect: {
        if (!m_list.valid(index))
            return lb::err;
        std::uint8_t* out = u.memory().resolve(static_cast<std::uint32_t>(lparam), 8);
        if (!out)
            return lb::err;
        const Rect r = entry_rect(index);
        // The rectangle goes out as four 16-bit numbers, low byte first. A side scrolled out to
        // the left or top is negative and keeps its sign in that form.
        const int v[4] = {r.left, r.top, r.right, r.bottom};
        for (int i = 0; i < 4; ++i) {
            out[2 * i] = static_cast<std::uint8_t>(v[i]);
            out[2 * i + 1] = static_cast<std::uint8_t>(v[i] >> 8);
        }
        return 1;
    }
    case lb::setitemheight: {
        const int height = static_cast<std::int16_t>(lparam & 0xFFFF);
        // Zero or less would break the divisions by the row height.
        if (height < 1 || height > 255)
            return lb::err;
        m_item_height = height;
        changed();
        return lb::okay;
    }
    case lb::getitemheight: return m_item_height;
    default: return Control::on_message(message, wparam, lparam);
    }
}

void RegisterListBoxClass(WindowManager& user)
{
    // Without cs_dblclks the second press would arrive as another plain button message, and
    // LBN_DBLCLK would not be sent.
    RegisterControlClass<ListBox>(user, "LISTBOX", cs_dblclks);
}

} // namespace zorv
