// Tracking a popup menu: a modal loop over the input messages while the menu is on screen.

#include "platform/user/classic_colours.h"
#include "platform/user/window_manager.h"

namespace zorv {

namespace {

// Runs menus and window move or size as modal loops that take messages from the queue until the
// user chooses, cancels or finishes. track_popup is the core: it lays out the items, saves the
// pixels beneath, draws over them and hands back a PopupResult with a chosen id, a click point or
// a step along the bar. track_menu_bar feeds on those results to walk from title to title, while
// TrackPopupMenu and track_system_menu post the chosen id as a message. The loops raise
// m_menu_tracking for drop-downs and for moving, and lower it on leaving. A quit or scripted
// command goes back to the front of the queue, so each enclosing loop meets it in turn and ends
// too.
constexpr int separator_height = 8;
constexpr int check_margin = 16;  // the check mark's column left of the texts
constexpr int arrow_margin = 16;  // the nested drop-down's arrow, right of them
using classic::highlight;
using classic::highlight_text;
constexpr Colour grey_text = classic::dark_grey;

// The rectangles run parallel to the menu's items, separators included, so one index serves both
// lists in drawing and hit testing.
struct PopupLayout {
    Rect frame;
    std::vector<Rect> items; // screen rectangles
};

// An item's text and the accelerator right of its tab.
std::pair<std::string_view, std::string_view> split_at_tab(std::string_view text)
{
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

// Works in two passes: the first finds the widest label and accelerator, so that all rows share
// the same columns; the second stacks the rows downwards inside the frame, once its final place is
// known.
PopupLayout layout_popup(const Menu& m, Point at, const Rect& screen, const UiFont& font)
{
    const int item_height = font.height() + 2;
    int text_width = 0;
    int accelerator_width = 0;
    for (const MenuItem& item : m.items) {
        auto [label, accelerator] = split_at_tab(item.text);
        // Measured without the mnemonic marker, as parse_mnemonic gives the text that is shown.
        text_width = std::max(text_width, font.width(parse_mnemonic(label).text));
        accelerator_width = std::max(accelerator_width, font.width(accelerator));
    }
    // The 16 pixel gap before the accelerators is counted only if some item has one. With labels
    // up to 60 wide and accelerators up to 40 this is 2 + 16 + 60 + 16 + 40 + 16 + 2 = 152;
    // without accelerators it is 96.
    const int width = 2 + check_margin + text_width + (accelerator_width ? 16 + accelerator_width : 0)
        + arrow_margin + 2;
    // Two pixels above and two below the rows. With a font height of 13 a row is 15, so three
    // items and a separator make 2 + 45 + 8 + 2 = 57.
    int height = 2;
    for (const MenuItem& item : m.items)
        height += (item.flags & mf::separator) ? separator_height : item_height;
    height += 2;
    Rect frame{at.x, at.y, at.x + std::max(width, 48), at.y + height};
    // Kept on the screen.
    int dx = std::min(0, screen.right - frame.right);
    int dy = std::min(0, screen.bottom - frame.bottom);
    frame = frame.offset(dx, dy);
    PopupLayout l{frame, {}};
    int y = frame.top + 2;
    for (const MenuItem& item : m.items) {
        int h = (item.flags & mf::separator) ? separator_height : item_height;
        l.items.push_back({frame.left + 2, y, frame.right - 2, y + h});
        y += h;
    }
    return l;
}

// True for items that yield a command. Items with a drop-down are left out because they open
// instead of being chosen; the arrow keys, which may rest on them, test for mf::popup separately.
bool selectable(const MenuItem& item)
{
    return !(item.flags & (mf::separator | mf::grayed | mf::disabled | mf::popup));
}

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The item whose mnemonic is `letter`; -1 for none.
int item_for_letter(const Menu& m, char letter)
{
    for (std::size_t i = 0; i < m.items.size(); ++i) {
        if (m.items[i].flags & mf::separator)
            continue;
        const MnemonicText t = parse_mnemonic(split_at_tab(m.items[i].text).first);
        if (t.mnemonic >= 0 && upper_ascii(t.text[static_cast<std::size_t>(t.mnemonic)]) == upper_ascii(letter))
            return static_cast<int>(i);
    }
    return -1;
}

// The classic check mark: a short stroke down and a long one up, two pixels thick.
void draw_check(Gdi& gdi, std::uint16_t dc, int x, int y, Colour c)
{
    static constexpr const char* picture[] = {
        "......##",
        ".....##.",
        "#...##..",
        "##.##...",
        ".###....",
        "..#.....",
    };
    for (int py = 0; py < 6; ++py)
        for (int px = 0; px < 8; ++px)
            if (picture[py][px] == '#')
                gdi.SetPixel(dc, x + px, y + py, c);
}

// The arrow of an item that opens a nested drop-down: a small triangle pointing right.
void draw_arrow(Gdi& gdi, std::uint16_t dc, int x, int y, Colour c)
{
    // Each column starts one pixel lower and ends one higher than the last, which gives heights of
    // 7, 5, 3 and 1.
    for (int i = 0; i < 4; ++i)
        for (int py = y + i; py < y + 7 - i; ++py)
            gdi.SetPixel(dc, x + i, py, c);
}

} // namespace

// The command is posted, not sent, so the owner handles it after the menu has gone from the
// screen. 0 stands for nothing chosen, which means an item with id 0 cannot be told from a
// cancelled menu.
std::uint16_t WindowManager::TrackPopupMenu(std::uint16_t menu, Point at, std::uint16_t owner)
{
    settle();
    const PopupResult r = track_popup(menu, at, false);
    if (r.chosen)
        PostMessage(owner, wm::command, r.chosen, 0);
    return r.chosen;
}

// Shows one drop-down and runs until it closes; nested ones run as recursive calls through
// open_nested. in_bar makes left and right report a move to the neighbouring title, and bar_window
// with bar_item let the pointer switch titles. An unknown or empty menu returns an empty result
// before anything is drawn or counted.
WindowManager::PopupResult WindowManager::track_popup(std::uint16_t menu, Point at, bool in_bar,
    std::uint16_t bar_window, int bar_item)
{
    PopupResult result;
    const Menu* m = menu_of(menu);
    if (!m || m->items.empty())
        return result;
    const UiFont& font = m_gdi.ui_font();
    const PopupLayout layout = layout_popup(*m, at, m_screen.bounds(), font);
    // Nested drop-downs count as well. The loop below is left by break or by clearing open, not by
    // return, so that the matching decrement, the DC's release and the restoring of the pixels are
    // reached.
    ++m_menu_tracking;
    // What lies under the menu comes back when it closes.
    Bitmap saved(layout.frame.width(), layout.frame.height());
    // Taken before the first draw. A nested drop-down saves this menu's pixels in the same way and
    // puts them back before it returns, so the areas are restored in the reverse order of opening.
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            saved.row(y)[x] = m_screen.pixel(layout.frame.left + x, layout.frame.top + y);
    int selected = -1;
    std::uint16_t dc = m_gdi.window_dc(m_desktop, true);
    // Repaints the whole menu from the current selection, so a change of selection needs no
    // separate step to erase the old highlight.
    auto draw = [&] {
        std::uint16_t white = m_gdi.GetStockObject(stock::white_brush);
        std::uint16_t black = m_gdi.GetStockObject(stock::black_brush);
        // Black over the whole frame, then white one pixel further in, leaves a border one pixel
        // wide.
        m_gdi.FillRect(dc, layout.frame, black);
        m_gdi.FillRect(dc, {layout.frame.left + 1, layout.frame.top + 1, layout.frame.right - 1,
            layout.frame.bottom - 1}, white);
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const MenuItem& item = m->items[i];
            const Rect& r = layout.items[i];
            if (item.flags & mf::separator) {
                // One pixel high, and one wider than the row on both sides, which makes it meet
                // the black border: rows start two pixels inside the frame.
                m_gdi.FillRect(dc, {r.left - 1, r.top + 3, r.right + 1, r.top + 4}, black);
                continue;
            }
            const bool hot = static_cast<int>(i) == selected;
            if (hot) {
                std::uint16_t brush = m_gdi.CreateSolidBrush(highlight);
                m_gdi.FillRect(dc, r, brush);
                m_gdi.DeleteObject(brush);
            }
            // Gray wins over the highlight, so a disabled item stays recognisable while it is
            // selected.
            const Colour fg = (item.flags & (mf::grayed | mf::disabled)) ? grey_text : hot ? highlight_text : 0x000000;
            // With a font height of 13 the row is 15 high, so the text starts at r.top + (15 - 13)
            // / 2 + 1 = r.top + 2.
            const int text_y = r.top + (r.height() - font.height()) / 2 + 1;
            auto [label, accelerator] = split_at_tab(item.text);
            if (item.flags & mf::checked)
                draw_check(m_gdi, dc, r.left + 4, r.top + (r.height() - 6) / 2, fg);
            m_gdi.draw_ui_text(dc, r.left + check_margin, text_y, label, fg);
            // Aligned to the right, ending where the arrow's column begins, so accelerators of
            // different lengths share their right edge.
            if (!accelerator.empty())
                m_gdi.draw_ui_text(dc, r.right - arrow_margin - font.width(accelerator), text_y, accelerator, fg, false);
            if (item.flags & mf::popup)
                draw_arrow(m_gdi, dc, r.right - 10, r.top + (r.height() - 7) / 2, fg);
        }
    };
    draw();
    std::uint16_t chosen = 0;
    bool open = true;
    // An item with a popup opens it beside itself (one nested level is what menus build).
    auto open_nested = [&](int i) {
        const MenuItem& item = m->items[static_cast<std::size_t>(i)];
        if (!(item.flags & mf::popup) || (item.flags & (mf::grayed | mf::disabled)))
            return false;
        const Rect& r = layout.items[static_cast<std::size_t>(i)];
        const PopupResult nested = track_popup(item.submenu, {r.right, r.top}, false, bar_window, bar_item);
        if (nested.chosen || nested.click) {
            chosen = nested.chosen;
            result.click = nested.click;
            result.double_click = nested.double_click;
            open = false;
        }
        return true;
    };
    // The item chosen by its letter: a command closes the menu, a nested drop-down opens.
    auto choose = [&](int i) {
        selected = i;
        const MenuItem& item = m->items[static_cast<std::size_t>(i)];
        if (item.flags & mf::popup) {
            // Shows the new selection before the nested loop takes over; once back, the menu is
            // drawn again only if it is to stay open. A disabled item just becomes the selection.
            draw();
            open_nested(i);
            if (open)
                draw();
        } else if (selectable(item)) {
            chosen = item.id;
            open = false;
        } else {
            draw();
        }
    };
    while (open) {
        Message msg;
        if (!PeekMessage(msg, true)) {
            // With the queue empty, wait_for_input is asked for more. Without such a function, or
            // when it returns false, the menu closes with nothing chosen.
            if (!wait_for_input || !wait_for_input())
                break;
            continue;
        }
        if (msg.message == wm::quit) {
            // Put back because the message has already been taken from the queue: the parent
            // drop-down, the menu bar's loop and finally the main loop must see it as well.
            m_queue.push_front(msg);
            break;
        }
        if (msg.message == wm::command && msg.lparam == 0) {
            // A command chosen by scripted input while the menu is open.
            m_queue.push_front(msg);
            break;
        }
        if (msg.message == wm::nclbuttondown || msg.message == wm::nclbuttondblclk) {
            // A click on a frame or on the menu bar closes the menu; the bar looks at where.
            result.click = msg.point;
            result.double_click = msg.message == wm::nclbuttondblclk;
            open = false;
            continue;
        }
        if (wm::is_mouse(msg.message)) {
            // Rows are held in screen coordinates, so msg.point is compared directly. -1 means no
            // row: the border, or a place outside.
            int hit = -1;
            for (std::size_t i = 0; i < layout.items.size(); ++i)
                if (layout.items[i].contains(msg.point))
                    hit = static_cast<int>(i);
            if (msg.message == wm::mousemove) {
                if (hit < 0 && bar_window) {
                    // Onto another title of the menu bar: its drop-down takes this one's place.
                    const int other = menu_bar_item_at(bar_window, msg.point);
                    // The title this drop-down belongs to is excluded, otherwise a pointer still
                    // resting on it would close the menu at once. The point goes out as a click,
                    // from which track_menu_bar finds the new title.
                    if (other >= 0 && other != bar_item) {
                        result.click = msg.point;
                        open = false;
                        continue;
                    }
                }
                // On the border, inside the frame but on no row, the last selection stays. It is
                // cleared only when the pointer leaves the frame, and unchanged selections cause
                // no redraw.
                if (hit != selected && (hit >= 0 || !layout.frame.contains(msg.point))) {
                    selected = hit;
                    draw();
                }
            } else if (msg.message == wm::lbuttonup || msg.message == wm::rbuttonup) {
                // Commands are chosen on release, which also serves a press on the bar dragged
                // down to an item. Releasing over a separator, a disabled item or an item with a
                // drop-down leaves the menu open.
                if (hit >= 0 && selectable(m->items[static_cast<std::size_t>(hit)])) {
                    chosen = m->items[static_cast<std::size_t>(hit)].id;
                    open = false;
                }
            } else if (msg.message == wm::lbuttondown || msg.message == wm::rbuttondown
                || msg.message == wm::lbuttondblclk || msg.message == wm::rbuttondblclk) {
                // A press inside the menu matters only for items with a drop-down; for the others
                // the release decides.
                if (hit >= 0) {
                    open_nested(hit);
                } else if (!layout.frame.contains(msg.point)) {
                    // A click elsewhere closes the menu; the menu bar looks at where it was.
                    result.click = msg.point;
                    result.double_click = msg.message == wm::lbuttondblclk;
                    open = false;
                }
            }
            continue;
        }
        if (msg.message == wm::keydown || msg.message == wm::syskeydown) {
            const int n = static_cast<int>(m->items.size());
            // The order of these branches counts. Left closes a menu outside the bar, typically a
            // nested one, and returns to its parent; under the bar it falls to the next branch and
            // becomes a move.
            if (msg.wparam == vk::escape || (msg.wparam == vk::left && !in_bar && !result.click)) {
                // Right on an item with a drop-down is kept out of the move so that it reaches the
                // branch below and opens that drop-down.
                open = false;
            } else if (in_bar && (msg.wparam == vk::left || msg.wparam == vk::right)
                && !(msg.wparam == vk::right && selected >= 0
                    && (m->items[static_cast<std::size_t>(selected)].flags & mf::popup))) {
                result.move = msg.wparam == vk::left ? -1 : 1;
                open = false;
            } else if ((msg.wparam == vk::right || msg.wparam == vk::return_) && selected >= 0
                && (m->items[static_cast<std::size_t>(selected)].flags & mf::popup)) {
                open_nested(selected);
                if (open)
                    draw();
            } else if (msg.wparam == vk::down || msg.wparam == vk::up) {
                const int step = msg.wparam == vk::down ? 1 : -1;
                // Steps over separators and disabled items, wrapping at both ends, and gives up
                // after n tries with the selection unchanged. The n * 2 keeps the left operand of
                // % from going negative: with five items, up from 0 gives (0 - 1 + 10) % 5 = 4.
                // With no selection, down starts at the first item and up at the last.
                for (int k = 1; k <= n; ++k) {
                    int i = ((selected < 0 ? (step > 0 ? -1 : 0) : selected) + step * k + n * 2) % n;
                    if (selectable(m->items[static_cast<std::size_t>(i)])
                        || (m->items[static_cast<std::size_t>(i)].flags & mf::popup)) {
                        selected = i;
                        break;
                    }
                }
                draw();
            } else if (msg.wparam == vk::return_ && selected >= 0
                && selectable(m->items[static_cast<std::size_t>(selected)])) {
                chosen = m->items[static_cast<std::size_t>(selected)].id;
                open = false;
            } else if (int i = item_for_letter(*m, static_cast<char>(msg.wparam)); i >= 0
                       && ((msg.wparam >= 'A' && msg.wparam <= 'Z') || (msg.wparam >= '0' && msg.wparam <= '9'))) {
                // The character the letter's key gives is the menu's, not the window's.
                if (!m_queue.empty() && (m_queue.front().message == wm::char_ || m_queue.front().message == wm::syschar))
                    m_queue.pop_front();
                choose(i);
            }
            continue;
        }
        if (wm::is_keyboard(msg.message))
            continue;
        // Whatever is neither mouse nor keyboard still reaches its window, so the program keeps
        // running behind the menu.
        DispatchMessage(msg);
    }
    --m_menu_tracking;
    m_gdi.DeleteDC(dc);
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            m_screen.set_pixel(layout.frame.left + x, layout.frame.top + y, saved.row(y)[x]);
    result.chosen = chosen;
    return result;
}

// Builds the menu afresh for each call from the window's style, so the enabled entries fit its
// present state, and destroys it before acting on the result. Child windows and those without a
// system menu box are passed over.
void WindowManager::track_system_menu(std::uint16_t window)
{
    settle();
    const Window* w = find(window);
    if (!w || !(w->style & ws::sysmenu) || (w->style & ws::child))
        return;
    // Copied now, since the entries below depend on the state at the time of opening.
    const std::uint32_t style = w->style;
    const bool minimized = style & ws::minimize;
    const bool maximized = style & ws::maximize;
    const std::uint16_t menu = add_menu(true);
    auto item = [&](std::uint16_t id, const char* text, bool enabled) {
        AppendMenu(menu, enabled ? mf::string : mf::grayed, id, text);
    };
    item(sc::restore, "&Wiederherstellen", minimized || maximized);
    item(sc::move, "&Verschieben", !maximized);
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it.
    item(sc::size, "&Gr\xF6\xDF" "e \xE4ndern", (style & ws::thickframe) && !minimized && !maximized);
    item(sc::minimize, "Sy&mbol", (style & ws::minimizebox) && !minimized);
    item(sc::maximize, "Vollb&ild", (style & ws::maximizebox) && !maximized);
    AppendMenu(menu, mf::separator, 0, "");
    item(sc::close, "&Schlie\xDF" "en\tAlt+F4", true);
    const Rect sr = screen_rect(*w);
    const Rect c = client_area_in_window(*w);
    // The width of the left border, also used as that of the top one, puts the menu just under the
    // caption. A minimized window is given no border here.
    const int frame = minimized ? 0 : c.left;
    const PopupResult r = track_popup(menu, {sr.left + frame, sr.top + frame + metrics::caption + 1}, false);
    DestroyMenu(menu);
    if (r.chosen) {
        // Any click outside closes the menu and is reported here, but only a double click that
        // lands on the system menu box counts as closing the window.
        PostMessage(window, wm::syscommand, r.chosen, 0);
    } else if (r.click && r.double_click && hit_test(window, *r.click) == ht::sysmenu) {
        // A double click on the box closes the window.
        PostMessage(window, wm::syscommand, sc::close, 0);
    }
    redraw_screen(sr);
}

namespace {

// The window's rectangle moved (no edges) or with the given edges moved by dx, dy; never
// smaller than a caption's height either way.
Rect moved_or_sized(const Rect& original, unsigned edges, int dx, int dy)
{
    if (!edges)
        return original.offset(dx, dy);
    constexpr int least = 2 * metrics::caption;
    Rect r = original;
    if (edges & size_edge::left)
        r.left = std::min(original.left + dx, original.right - least);
    if (edges & size_edge::right)
        r.right = std::max(original.right + dx, original.left + least);
    if (edges & size_edge::top)
        r.top = std::min(original.top + dy, original.bottom - least);
    if (edges & size_edge::bottom)
        r.bottom = std::max(original.bottom + dy, original.top + least);
    return r;
}

} // namespace

// Moves the window, or sizes it by the given edges, following mouse and arrow keys. The offset is
// applied to the rectangle the window had at the start, so stopping at the least size leaves no
// error behind when the pointer comes back.
void WindowManager::track_move_size(std::uint16_t window, unsigned edges, std::optional<Point> drag_from)
{
    settle();
    const Window* w = find(window);
    if (!w || (w->style & ws::child))
        return;
    const Rect original = w->rect;
    // Started without a drag, the offset is measured from where the cursor is now.
    const Point start = drag_from ? *drag_from : m_cursor_pos;
    Point delta;
    ++m_menu_tracking;
    // Looked up again on each turn, since a dispatched message may have destroyed the window.
    for (bool tracking = true; tracking && find(window);) {
        Message msg;
        if (!PeekMessage(msg, true)) {
            if (!wait_for_input || !wait_for_input())
                break;
            continue;
        }
        if (msg.message == wm::quit || (msg.message == wm::command && msg.lparam == 0)) {
            // Leaves the window where the last step put it; only Escape takes it back.
            m_queue.push_front(msg);
            break;
        }
        const Point before = delta;
        if (msg.message == wm::keydown || msg.message == wm::syskeydown) {
            switch (msg.wparam) {
            case vk::left: delta.x -= 8; break;
            case vk::right: delta.x += 8; break;
            case vk::up: delta.y -= 8; break;
            case vk::down: delta.y += 8; break;
            case vk::return_: tracking = false; break;
            case vk::escape:
                // A zero offset gives the original rectangle, which the common code below then
                // sets.
                delta = {};
                tracking = false;
                break;
            default: break;
            }
        } else if (msg.message == wm::mousemove) {
            // Replaces the offset instead of adding to it: from a start at (100, 50) a pointer at
            // (130, 40) gives (30, -10), whatever the arrow keys had added.
            delta = {msg.point.x - start.x, msg.point.y - start.y};
        } else if (msg.message == wm::lbuttondown || msg.message == wm::lbuttonup) {
            // The release ends a drag with the button held; the press ends a move begun from the
            // keyboard.
            tracking = false;
        } else if (!wm::is_keyboard(msg.message) && !wm::is_mouse(msg.message)) {
            DispatchMessage(msg);
        }
        if (delta != before || !tracking) {
            const Rect r = moved_or_sized(original, edges, delta.x, delta.y);
            // Skipped when the rectangle is already right, as after Return, which ends the loop
            // without changing the offset.
            if (const Window* now = find(window); now && now->rect != r)
                SetWindowPos(window, 0, r.left, r.top, r.width(), r.height(), swp::nozorder);
        }
    }
    --m_menu_tracking;
}

} // namespace zorv

namespace zorv {

// Gives screen rectangles, one for each item of the menu. Empty for a child window or one without
// a menu.
std::vector<Rect> WindowManager::menu_bar_layout(const Window& w) const
{
    // Each item: its text in the window system's font with a blank either side; the first
    // starts one blank in from the frame.
    std::vector<Rect> out;
    const Menu* m = menu_of(w.menu);
    if (!m || (w.style & ws::child))
        return out;
    const Rect sr = screen_rect(w);
    const Rect c = client_area_in_window(w).offset(sr.left, sr.top);
    // The bar lies above the client area with one row left between them.
    const int top = c.top - metrics::menu - 1;
    const UiFont& font = m_gdi.ui_font();
    int x = c.left + 1;
    for (const MenuItem& item : m->items) {
        if (item.flags & mf::separator) {
            // An empty rectangle keeps the indices in step with the menu's items.
            out.push_back({});
            continue;
        }
        const int width = font.width(parse_mnemonic(item.text).text) + 2 * menu_bar_padding;
        out.push_back({x, top, x + width, top + metrics::menu});
        x += width;
    }
    return out;
}

int WindowManager::menu_bar_item_at(std::uint16_t window, Point p) const
{
    const Window* w = find(window);
    if (!w)
        return -1;
    const auto layout = menu_bar_layout(*w);
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].contains(p))
            return static_cast<int>(i);
    return -1;
}

int WindowManager::menu_bar_item_for(std::uint16_t window, char letter) const
{
    const Window* w = find(window);
    const Menu* m = w ? menu_of(w->menu) : nullptr;
    if (!m)
        return -1;
    return item_for_letter(*m, letter);
}

// Works in two states. With open set, the marked title's drop-down runs in track_popup and its
// result decides the next step; otherwise the loop reads keys and clicks itself while a title is
// merely marked.
void WindowManager::track_menu_bar(std::uint16_t window, int item, bool open)
{
    settle();
    const Window* w = find(window);
    const Menu* m = w ? menu_of(w->menu) : nullptr;
    if (!m || item < 0 || static_cast<std::size_t>(item) >= m->items.size())
        return;
    const std::uint16_t menu = w->menu;
    const std::size_t count = m->items.size();
    const std::uint16_t dc = m_gdi.window_dc(m_desktop, true);
    const int font_height = m_gdi.ui_font().height();
    // The marked item is shown inverted.
    // The marked item is shown in the highlight colour; calls come in pairs, the second
    // taking the mark away again (the bar is drawn anew).
    int marked = -1;
    // Acts as a switch: called for the marked title it repaints the frame and so removes the mark,
    // called for another it paints the highlight. Changing titles therefore takes a call before
    // current changes and one after.
    auto invert = [&](int i) {
        const Window* now = find(window);
        if (!now)
            return;
        if (marked >= 0 && marked == i) {
            marked = -1;
            draw_frame(window);
            return;
        }
        const auto layout = menu_bar_layout(*now);
        const Menu* bar_menu = menu_of(now->menu);
        if (bar_menu && i >= 0 && static_cast<std::size_t>(i) < layout.size()
            && static_cast<std::size_t>(i) < bar_menu->items.size() && !layout[static_cast<std::size_t>(i)].empty()) {
            const Rect& r = layout[static_cast<std::size_t>(i)];
            std::uint16_t brush = m_gdi.CreateSolidBrush(highlight);
            m_gdi.FillRect(dc, {r.left, r.top, r.right, r.bottom}, brush);
            m_gdi.DeleteObject(brush);
            const MenuItem& it = bar_menu->items[static_cast<std::size_t>(i)];
            const Colour fg = (it.flags & (mf::grayed | mf::disabled)) ? grey_text : highlight_text;
            m_gdi.draw_ui_text(dc, r.left + menu_bar_padding, r.top + (metrics::menu - font_height) / 2 + 1, it.text, fg);
            marked = i;
        }
    };
    int current = item;
    invert(current);
    for (bool tracking = true; tracking && find(window) && menu_of(menu);) {
        const Menu* bar = menu_of(menu);
        const MenuItem it = bar->items[static_cast<std::size_t>(current)];
        auto step = [&](int direction) {
            invert(current);
            for (std::size_t k = 0; k < count; ++k) {
                // Adding count keeps the operand from going negative: with five titles, left from
                // 0 gives (0 - 1 + 5) % 5 = 4. The loop goes on past separators, for one round at
                // most.
                current = static_cast<int>((current + direction + static_cast<int>(count)) % static_cast<int>(count));
                if (!(bar->items[static_cast<std::size_t>(current)].flags & mf::separator))
                    break;
            }
            invert(current);
        };
        if (open) {
            if (it.flags & (mf::grayed | mf::disabled)) {
                // A disabled title stays marked but opens nothing, so the keys can move on from
                // it.
                open = false;
                continue;
            }
            if (!(it.flags & mf::popup)) {
                // A plain item of the bar is a command of its own.
                invert(current);
                // Tells the end of the method that the mark is already gone; another invert would
                // paint it again.
                current = -1;
                PostMessage(window, wm::command, it.id, 0);
                break;
            }
            const auto layout = menu_bar_layout(*find(window));
            const Rect& r = layout[static_cast<std::size_t>(current)];
            const PopupResult result = track_popup(it.submenu, {r.left, r.bottom + 1}, true, window, current);
            if (result.chosen) {
                invert(current);
                current = -1;
                PostMessage(window, wm::command, result.chosen, 0);
                break;
            }
            // open stays true, so the neighbouring title's drop-down appears on the next turn.
            if (result.move) {
                step(result.move);
                continue;
            }
            if (result.click) {
                // The point may come from a click or from the pointer moving onto another title. A
                // click on the title already open, or away from the bar, ends the tracking.
                const int other = menu_bar_item_at(window, *result.click);
                if (other >= 0 && other != current) {
                    invert(current);
                    current = other;
                    invert(current);
                    continue;
                }
                break;
            }
            // Escape in the drop-down: back to the marked bar item.
            open = false;
            continue;
        }
        Message msg;
        if (!PeekMessage(msg, true)) {
            if (!wait_for_input || !wait_for_input())
                break;
            continue;
        }
        if (msg.message == wm::quit || (msg.message == wm::command && msg.lparam == 0)) {
            m_queue.push_front(msg);
            break;
        }
        if (msg.message == wm::keydown || msg.message == wm::syskeydown) {
            switch (msg.wparam) {
            case vk::left: step(-1); break;
            case vk::right: step(1); break;
            case vk::down:
            case vk::return_: open = true; break;
            case vk::escape:
            case vk::menu:
            case vk::f10: tracking = false; break;
            default:
                if (int i = menu_bar_item_for(window, static_cast<char>(msg.wparam)); i >= 0) {
                    invert(current);
                    current = i;
                    invert(current);
                    open = true;
                }
                break;
            }
            continue;
        }
        if (msg.message == wm::lbuttondown || msg.message == wm::nclbuttondown) {
            // A press away from the titles ends the tracking, and the press itself is used up.
            const int i = menu_bar_item_at(window, msg.point);
            if (i < 0)
                break;
            invert(current);
            current = i;
            invert(current);
            open = true;
            continue;
        }
        if (wm::is_keyboard(msg.message) || wm::is_mouse(msg.message))
            continue;
        DispatchMessage(msg);
    }
    // Removes a mark still showing when the loop ended by a key, a click or a message put back.
    if (current >= 0)
        invert(current);
    m_gdi.DeleteDC(dc);
}

} // namespace zorv
