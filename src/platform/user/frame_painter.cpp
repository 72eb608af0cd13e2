// The classic look of window frames: a black outline, the grey sizing border, the caption bar
// with the system-menu box and the minimize and maximize buttons, and the menu bar. All of the
// look lives here, so a different style is one file.

#include "platform/user/classic_colours.h"
#include "platform/user/window_manager.h"

namespace zorv {

namespace {

using namespace classic;

// Paints window frames, captions and menu bars out of filled rectangles and text, in window
// coordinates. draw_frame either paints at once or, while hold_frames is set, queues a top-level
// window for later. paint_held_frames works off that queue, wholly or just where an area is about
// to be looked at, and screen_for uses it before handing out the screen bitmap. paint_frame does
// the drawing from the outside in: border, caption, menu bar, then scroll bars.
struct FramePainter {
    Gdi& gdi;
    std::uint16_t dc;

    void fill(const Rect& r, Colour c)
    {
        // The brush lives only for this one fill, so nothing stays behind in the Gdi object table.
        std::uint16_t brush = gdi.CreateSolidBrush(c);
        gdi.FillRect(dc, r, brush);
        gdi.DeleteObject(brush);
    }
    void outline(const Rect& r, Colour c)
    {
        fill({r.left, r.top, r.right, r.top + 1}, c);
        // Right and bottom edges are exclusive, so the last line lies at bottom - 1.
        fill({r.left, r.bottom - 1, r.right, r.bottom}, c);
        fill({r.left, r.top, r.left + 1, r.bottom}, c);
        fill({r.right - 1, r.top, r.right, r.bottom}, c);
    }
    void raised_button(const Rect& r)
    {
        fill(r, light_grey);
        fill({r.left, r.top, r.right - 1, r.top + 1}, white);
        fill({r.left, r.top, r.left + 1, r.bottom - 1}, white);
        // The dark edges are drawn after the white ones and run the full length, so they own the
        // corners where the two meet.
        fill({r.left, r.bottom - 1, r.right, r.bottom}, dark_grey);
        fill({r.right - 1, r.top, r.right, r.bottom}, dark_grey);
    }
    // A filled triangle pointing up or down, centred in r.
    void arrow(const Rect& r, bool up)
    {
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        for (int i = 0; i < 4; ++i) {
            // Each row is two pixels wider than the one nearer the tip: 1, 3, 5, 7. With cy = 10
            // the upward arrow fills rows 8 to 11 from the top, the downward one rows 11 to 8 from
            // the bottom.
            int y = up ? cy - 2 + i : cy + 1 - i;
            fill({cx - i, y, cx + i + 1, y + 1}, black);
        }
    }
    void text(int x, int y, std::string_view s, Colour fg, Colour bg)
    {
        gdi.SetTextColor(dc, fg);
        gdi.SetBkColor(dc, bg);
        gdi.SetBkMode(dc, transparent_mode);
        gdi.TextOut(dc, x, y, s);
    }
};

} // namespace

void WindowManager::draw_frame(std::uint16_t window)
{
    const Window* top = find(window);
    if (hold_frames && top && !(top->style & ws::child) && window != m_desktop) {
        if (IsWindowVisible(window)) {
            // Erasing first keeps a window in the queue once, at its latest place. A hidden window
            // is not queued at all.
            std::erase(m_held_frames, window);
            m_held_frames.push_back(window);
        }
        return;
    }
    paint_frame(window);
}

// Paints the queued frames that touch the area, or all of them when area is null; the rest stay
// queued.
void WindowManager::paint_held_frames(const Region* area)
{
    if (m_held_frames.empty() || m_painting_held_frames)
        return;
    // The flag turns away a nested call made while a frame is being painted, which would otherwise
    // work on a half-processed queue.
    m_painting_held_frames = true;
    // Frames of different windows never cover each other's pixels (each is clipped to its
    // own visible part), so painting some now and others later keeps every pixel.
    std::vector<std::uint16_t> held = std::move(m_held_frames);
    m_held_frames.clear();
    std::vector<std::uint16_t> kept;
    for (std::uint16_t window : held) {
        const Window* w = find(window);
        // A window destroyed while its frame was held simply drops out.
        if (!w)
            continue;
        bool touched = !area;
        if (area) {
            const Rect sr = screen_rect(*w);
            Region frame(sr);
            // What remains is the ring around the client area, in screen coordinates, so an area
            // wholly inside the client does not force the frame to be painted.
            frame.subtract(client_area_in_window(*w).offset(sr.left, sr.top));
            for (const Rect& a : area->rects())
                for (const Rect& f : frame.rects())
                    touched = touched || !a.intersect(f).empty();
        }
        if (touched)
            paint_frame(window);
        else
            kept.push_back(window);
    }
    // Frames queued during the painting are kept too, behind the older ones.
    kept.insert(kept.end(), m_held_frames.begin(), m_held_frames.end());
    m_held_frames = std::move(kept);
    m_painting_held_frames = false;
}

Bitmap& WindowManager::screen_for(const Region& area)
{
    // Held frames in this area must be painted first, or the caller would get pixels that are out
    // of date.
    paint_held_frames(&area);
    settle_drawing();
    return m_screen;
}

void WindowManager::paint_frame(std::uint16_t window)
{
    settle_drawing();
    Window* w = find(window);
    if (!w || !IsWindowVisible(window) || window == m_desktop)
        return;
    if (w->style & ws::child) {
        // A child's frame: the border line and its own scroll bars.
        if (client_area_in_window(*w).left > 0) {
            const std::uint16_t dc = m_gdi.window_dc(window, true);
            FramePainter{m_gdi, dc}.outline({0, 0, w->rect.width(), w->rect.height()}, black);
            m_gdi.DeleteDC(dc);
        }
        draw_scroll_bars(window);
        return;
    }
    std::uint16_t dc = m_gdi.window_dc(window, true);
    FramePainter p{m_gdi, dc};
    m_gdi.SelectObject(dc, m_gdi.GetStockObject(stock::system_font));
    const Rect all{0, 0, w->rect.width(), w->rect.height()};
    const Rect client = client_area_in_window(*w);
    const int frame = client.left;
    if (frame > 0) {
        p.outline(all, black);
        if (frame > 1) {
            // From the outside in a frame is black, grey, black: with frame = 4, ring 0 is black,
            // rings 1 and 2 are grey and ring 3 is black.
            for (int i = 1; i < frame - 1; ++i)
                p.outline({i, i, all.right - i, all.bottom - i}, light_grey);
            if (w->sculpted) {
                // The sculpted look raises the frame: lit above and left, shaded below and right.
                p.fill({1, 1, all.right - 1, 2}, white);
                p.fill({1, 1, 2, all.bottom - 1}, white);
                p.fill({1, all.bottom - 2, all.right - 1, all.bottom - 1}, dark_grey);
                p.fill({all.right - 2, 1, all.right - 1, all.bottom - 1}, dark_grey);
            }
            p.outline({frame - 1, frame - 1, all.right - frame + 1, all.bottom - frame + 1}, black);
        }
        if (w->style & ws::thickframe) {
            // The sizing frame: notches a caption's height from each corner mark where a
            // drag sizes both ways.
            const int n = frame + metrics::caption;
            // The extra 1 makes the notches mirror each other: as many pixels lie left of the
            // first as right of the second.
            for (int x : {n, all.right - n - 1}) {
                p.fill({x, 0, x + 1, frame}, black);
                p.fill({x, all.bottom - frame, x + 1, all.bottom}, black);
            }
            for (int y : {n, all.bottom - n - 1}) {
                p.fill({0, y, frame, y + 1}, black);
                p.fill({all.right - frame, y, all.right, y + 1}, black);
            }
        }
    }
    // A window that is not a popup always has a caption. For a popup the whole mask is compared,
    // because the caption style is made of several bits and a plain border sets just some of them.
    const bool has_caption = !(w->style & ws::popup) || (w->style & ws::caption) == ws::caption;
    int y = frame;
    if (has_caption) {
        const int size = metrics::caption;
        Rect bar{frame, y, all.right - frame, y + size};
        const bool active = m_active == window;
        const Colour bg = active ? active_caption : inactive_caption;
        const Colour fg = active ? white : black;
        p.fill(bar, bg);
        // left and right bound the room left for the title and move inwards with each box drawn.
        int left = bar.left;
        int right = bar.right;
        if (w->style & ws::sysmenu) {
            Rect box{left, bar.top, left + size, bar.bottom};
            p.fill(box, light_grey);
            p.fill({box.right - 1, box.top, box.right, box.bottom}, black);
            p.fill({box.left + 3, box.top + 8, box.right - 4, box.top + 11}, white);
            p.outline({box.left + 3, box.top + 7, box.right - 3, box.top + 12}, dark_grey);
            left += size;
        }
        if (w->style & ws::maximizebox) {
            Rect b{right - size, bar.top, right, bar.bottom};
            p.raised_button(b);
            p.fill({b.left - 1, b.top, b.left, b.bottom}, black);
            if (w->style & ws::maximize) {
                // A maximized window shows both arrows, 4 pixels above and below the centre, to
                // mark the button that restores it.
                p.arrow({b.left, b.top - 4, b.right, b.bottom - 4}, true);
                p.arrow({b.left, b.top + 4, b.right, b.bottom + 4}, false);
            } else {
                p.arrow(b, true);
            }
            right -= size + 1;
        }
        if (w->style & ws::minimizebox) {
            Rect b{right - size, bar.top, right, bar.bottom};
            p.raised_button(b);
            p.fill({b.left - 1, b.top, b.left, b.bottom}, black);
            p.arrow(b, false);
            right -= size + 1;
        }
        // The title in the window system's bold font, centred, cut to what fits.
        const UiFont& font = m_gdi.ui_font();
        std::string title = w->text;
        // Characters are dropped from the end until 4 pixels are to spare; if none fit, the title
        // becomes empty.
        while (!title.empty() && font.width(title) > right - left - 4)
            title.pop_back();
        // With left = 20, right = 158 and a title 100 wide, the text starts at 20 + 38 / 2 = 39.
        const int text_x = left + (right - left - font.width(title)) / 2;
        const int text_y = bar.top + (size - font.height()) / 2 + 1;
        m_gdi.IntersectClipRect(dc, {left, bar.top, right, bar.bottom});
        m_gdi.draw_ui_text(dc, text_x, text_y, title, fg, false);
        // The clip must go before the line under the caption is drawn, since that line lies
        // outside it.
        m_gdi.SelectClipRgn(dc, nullptr);
        p.fill({frame, bar.bottom, all.right - frame, bar.bottom + 1}, black);
        y = bar.bottom + 1;
    }
    if (w->menu) {
        Rect bar{frame, y, all.right - frame, y + metrics::menu};
        p.fill(bar, white);
        if (const Menu* m = menu_of(w->menu)) {
            const Rect sr = screen_rect(*w);
            const auto places = menu_bar_layout(*w);
            const int text_y = bar.top + (metrics::menu - m_gdi.ui_font().height()) / 2 + 1;
            m_gdi.IntersectClipRect(dc, bar);
            for (std::size_t i = 0; i < m->items.size() && i < places.size(); ++i) {
                const MenuItem& item = m->items[i];
                if ((item.flags & mf::separator) || places[i].empty())
                    continue;
                const Colour fg = (item.flags & mf::grayed) ? dark_grey : black;
                // The layout is in screen coordinates and the context in window coordinates, hence
                // the subtraction of sr.left.
                m_gdi.draw_ui_text(dc, places[i].left - sr.left + menu_bar_padding, text_y, item.text, fg);
            }
            m_gdi.SelectClipRgn(dc, nullptr);
        }
        p.fill({frame, bar.bottom, all.right - frame, bar.bottom + 1}, black);
    }
    m_gdi.DeleteDC(dc);
    draw_scroll_bars(window);
}

void WindowManager::DrawMenuBar(std::uint16_t window)
{
    // Pending work is settled first; the window is looked up afterwards, since it may be gone by
    // then.
    settle();
    if (find(window))
        draw_frame(window);
}

} // namespace zorv
