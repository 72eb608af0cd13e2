/*
 * Computes the geometry of a scroll bar and builds hit testing, drawing and mouse tracking on it.
 * layout() turns a position, or a dragged edge, into rectangles; part_at() and paint() read those,
 * and position_for_edge() goes the other way, from thumb edge to position. track() runs a message
 * loop of its own that reaches the bar's owner through the three callbacks in Tracking. Nothing is
 * kept here between calls: the owner holds position and pressed state, and the bar is fetched
 * again as the mouse moves.
 */
#include "platform/user/controls/scroll_bar_parts.h"

#include "platform/user/control_messages.h"

#include <algorithm>
#include <chrono>

namespace zorv::scroll_parts {

namespace {

using namespace classic;

int lo(const Rect& r, bool vertical) { return vertical ? r.top : r.left; }
int hi(const Rect& r, bool vertical) { return vertical ? r.bottom : r.right; }
int along(Point p, bool vertical) { return vertical ? p.y : p.x; }

// A piece of the bar from `from` to `to` along it, the whole width across.
Rect span(const Bar& bar, int from, int to)
{
    const Rect& r = bar.rect;
    return bar.vertical ? Rect{r.left, from, r.right, to} : Rect{from, r.top, to, r.bottom};
}

bool has_range(const Bar& bar) { return bar.maximum > bar.minimum; }

// The thumb is square, so its length is the bar's thickness, whatever the range.
int thumb_length(const Bar& bar) { return bar.vertical ? bar.rect.width() : bar.rect.height(); }

void raised(ControlPainter& p, const Rect& r)
{
    if (r.empty())
        return;
    const int shadow = std::min(r.width(), r.height()) >= 10 ? 2 : 1;
    p.fill(r, light_grey);
    p.fill({r.left, r.top, r.right - shadow, r.top + 1}, white);
    p.fill({r.left, r.top, r.left + 1, r.bottom - shadow}, white);
    p.fill({r.left, r.bottom - shadow, r.right, r.bottom}, dark_grey);
    p.fill({r.right - shadow, r.top, r.right, r.bottom}, dark_grey);
}

Rect inside(const Rect& r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

} // namespace

// Rectangles come back in the coordinates of bar.rect. For a vertical bar 16 wide and 100 long
// from 0, the arrows take 0..16 and 84..100, the shaft 15..85, and the thumb can travel 70 - 16 =
// 54 pixels.
Layout layout(const Bar& bar, std::optional<int> drag_edge)
{
    Layout l;
    const bool v = bar.vertical;
    const int start = lo(bar.rect, v), end = hi(bar.rect, v);
    // On a short bar the arrows share the length: 16 wide and 20 long gives two arrows of 10, and
    // no room for a thumb.
    const int arrow = std::max(0, std::min(thumb_length(bar), (end - start) / 2));
    l.up = span(bar, start, start + arrow);
    l.down = span(bar, end - arrow, end);
    // The shaft includes the arrows' inner lines, which the thumb shares when it is next to one.
    l.shaft = span(bar, start + arrow - 1, end - arrow + 1);
    const int travel = (hi(l.shaft, v) - lo(l.shaft, v)) - thumb_length(bar);
    if (!has_range(bar) || !bar.enabled || travel < 0 || arrow == 0)
        return l;
    int offset = 0;
    if (drag_edge) {
        // drag_edge counts from the bar's start but offset from the shaft's, hence the conversion;
        // the clamp keeps a dragged thumb between the arrows.
        offset = std::clamp(start + *drag_edge - lo(l.shaft, v), 0, travel);
    } else {
        const long long range = static_cast<long long>(bar.maximum) - bar.minimum;
        const long long at = std::clamp<long long>(bar.pos - static_cast<long long>(bar.minimum), 0, range);
        // Half the range is added to round to the nearest pixel: position 50 of 0..100 with travel
        // 54 gives (2700 + 50) / 100 = 27. The 64-bit product cannot overflow for wide ranges.
        offset = static_cast<int>((at * travel + range / 2) / range);
    }
    const int thumb_start = lo(l.shaft, v) + offset;
    l.thumb = span(bar, thumb_start, thumb_start + thumb_length(bar));
    return l;
}

Part part_at(const Bar& bar, Point p)
{
    if (!bar.rect.contains(p))
        return Part::none;
    const Layout l = layout(bar);
    // Arrows are tested before the thumb, so the line they share with a thumb resting against them
    // belongs to the arrow.
    if (l.up.contains(p))
        return Part::line_up;
    if (l.down.contains(p))
        return Part::line_down;
    // Without a thumb there are no page areas either, and a press on the shaft counts for nothing.
    if (l.thumb.empty())
        return Part::none;
    if (l.thumb.contains(p))
        return Part::thumb;
    return along(p, bar.vertical) < lo(l.thumb, bar.vertical) ? Part::page_up : Part::page_down;
}

int position_for_edge(const Bar& bar, int edge)
{
    const Layout l = layout(bar);
    const bool v = bar.vertical;
    const int travel = (hi(l.shaft, v) - lo(l.shaft, v)) - thumb_length(bar);
    // Also keeps the division below from having a zero divisor.
    if (travel <= 0 || !has_range(bar))
        return bar.minimum;
    const long long range = static_cast<long long>(bar.maximum) - bar.minimum;
    const long long offset = std::clamp(edge - lo(l.shaft, v), 0, travel);
    // The inverse of the rounding in layout(): offset 27 of travel 54 over 0..100 gives (2700 +
    // 27) / 54 = 50. When the range exceeds the travel, some positions cannot be reached by
    // dragging.
    return static_cast<int>(bar.minimum + (offset * range + travel / 2) / travel);
}

std::uint16_t request_of(Part part)
{
    switch (part) {
    case Part::line_up: return sb::lineup;
    case Part::page_up: return sb::pageup;
    case Part::page_down: return sb::pagedown;
    case Part::line_down: return sb::linedown;
    default: return sb::thumbtrack;
    }
}

void paint(ControlPainter& p, const Bar& bar, Part pressed, std::optional<int> drag_edge, bool focused)
{
    if (bar.rect.empty())
        return;
    const bool v = bar.vertical;
    const Layout l = layout(bar, drag_edge);
    if (bar.shaft_brush)
        p.fill(bar.rect, bar.shaft_brush);
    else
        p.fill(bar.rect, light_grey);
    p.outline(bar.rect, black);
    const Colour ink = bar.enabled && has_range(bar) ? black : dark_grey;
    // Directions 0 and 2 belong to the arrow at the bar's start, whose dividing line is its last;
    // 1 and 3 belong to the one at the end, where it is the first.
    auto arrow = [&](const Rect& r, int direction, bool down) {
        if (r.empty())
            return;
        // The line between the arrow and the shaft.
        p.fill(direction == 0 || direction == 2 ? span(bar, hi(r, v) - 1, hi(r, v)) : span(bar, lo(r, v), lo(r, v) + 1), black);
        Rect face = inside(r);
        if (down) {
            p.fill(face, light_grey);
            p.fill({face.left, face.top, face.right, face.top + 1}, dark_grey);
            p.fill({face.left, face.top, face.left + 1, face.bottom}, dark_grey);
            // The triangle moves one pixel right and down with the pushed face.
            p.arrow(face.offset(1, 1), direction, ink);
        } else {
            raised(p, face);
            p.arrow(face, direction, ink);
        }
    };
    arrow(l.up, v ? 0 : 2, pressed == Part::line_up);
    arrow(l.down, v ? 1 : 3, pressed == Part::line_down);
    if (l.thumb.empty())
        return;
    // A page area held down shows inverted between the thumb and the arrow.
    Gdi& gdi = p.gdi();
    auto invert = [&](const Rect& r) {
        if (!r.empty())
            gdi.PatBlt(p.dc(), r.left, r.top, r.width(), r.height(), rop::dstinvert);
    };
    // The span takes in the arrow's dividing line and the thumb's outline, and inside() trims both
    // off again: with the shaft from 15 and the thumb at 42, pixels 16..42 are inverted.
    if (pressed == Part::page_up)
        invert(inside(span(bar, lo(l.shaft, v), lo(l.thumb, v) + 1)));
    else if (pressed == Part::page_down)
        invert(inside(span(bar, hi(l.thumb, v) - 1, hi(l.shaft, v))));
    p.outline(l.thumb, black);
    raised(p, inside(l.thumb));
    // Has to follow raised(), since it inverts the pixels already drawn there.
    if (focused)
        invert(inside(inside(l.thumb)));
}

void track(WindowManager& user, std::uint16_t capture, Point start, const Tracking& t)
{
    using clock = std::chrono::steady_clock;
    Bar bar = t.bar();
    const Part part = part_at(bar, start);
    if (part == Part::none || !bar.enabled)
        return;
    user.SetCapture(capture);
    TrackState state{part, std::nullopt};
    int grab = 0;
    int dragged = bar.pos;
    const int start_pos = bar.pos;
    int start_edge = 0;
    if (part == Part::thumb) {
        const int edge = lo(layout(bar).thumb, bar.vertical);
        // The distance from thumb edge to mouse is kept for the whole drag, so the thumb doesn't
        // jump to the pointer.
        grab = along(start, bar.vertical) - edge;
        // Measured from the bar's own start, so the owner can paint with it in client coordinates
        // although tracking runs in screen ones.
        state.drag_edge = start_edge = edge - lo(bar.rect, bar.vertical);
        t.show(state);
    } else {
        // Shown before the request, so the part already looks pressed while the parent does its
        // work.
        t.show(state);
        t.request(request_of(part), 0);
    }
    Point mouse = start;
    clock::time_point next_repeat = clock::now() + std::chrono::milliseconds(first_repeat_ms);
    // Checked on every round, because a request or a dispatched message may destroy the window.
    while (user.IsWindow(capture)) {
        Message m;
        if (!user.PeekMessage(m, true)) {
            if (!user.wait_for_input || !user.wait_for_input())
                break;
            // Nothing came while the window system waited: a held arrow or page area repeats.
            if (part != Part::thumb && user.queue_empty() && !user.input_held() && clock::now() >= next_repeat) {
                next_repeat = clock::now() + std::chrono::milliseconds(repeat_ms);
                // The bar is fetched anew, so paging stops once the thumb has arrived under the
                // mouse, and repeats pause while the pointer is off the part.
                if (part_at(t.bar(), mouse) == part)
                    t.request(request_of(part), 0);
            }
            continue;
        }
        if (m.message == wm::quit) {
            // This loop has swallowed the quit message, so it is posted again for the loop
            // outside.
            user.PostQuitMessage(m.wparam);
            break;
        }
        if (m.message == wm::lbuttonup)
            break;
        if (m.message == wm::mousemove) {
            mouse = m.point;
            bar = t.bar();
            if (part == Part::thumb) {
                const int origin = lo(bar.rect, bar.vertical);
                // Dragged far away from the bar, the thumb goes back where it was taken from.
                const int thick = thumb_length(bar);
                // With a thickness of 16 the pointer may stray 128 pixels sideways and 32 beyond
                // the ends.
                const Rect near = bar.vertical
                    ? Rect{bar.rect.left - 8 * thick, bar.rect.top - 2 * thick, bar.rect.right + 8 * thick, bar.rect.bottom + 2 * thick}
                    : Rect{bar.rect.left - 2 * thick, bar.rect.top - 8 * thick, bar.rect.right + 2 * thick, bar.rect.bottom + 8 * thick};
                const int wanted = near.contains(mouse) ? along(mouse, bar.vertical) - grab - origin : start_edge;
                const Layout l = layout(bar, wanted);
                if (l.thumb.empty())
                    continue;
                // Takes the edge as layout() clamped it, not the raw mouse value.
                state.drag_edge = lo(l.thumb, bar.vertical) - origin;
                t.show(state);
                // Converting the edge back could miss the original position: 510 of 0..1000 with
                // travel 54 sits at offset 28, which reads back as 519.
                const int pos = near.contains(mouse) ? position_for_edge(bar, lo(l.thumb, bar.vertical)) : start_pos;
                if (pos != dragged) {
                    dragged = pos;
                    t.request(sb::thumbtrack, pos);
                }
            } else {
                // Leaving the part only lifts its pressed look; coming back presses it again, as
                // `part` stays fixed for the whole press.
                const Part over = part_at(bar, mouse) == part ? part : Part::none;
                if (over != state.pressed) {
                    state.pressed = over;
                    t.show(state);
                }
            }
            continue;
        }
        if (wm::is_mouse(m.message))
            continue; // other buttons count for nothing while this one is held
        // Everything else is still delivered, so other windows go on painting and working during
        // the drag.
        user.DispatchMessage(m);
    }
    // A request handler may have given the capture to another window, which must keep it.
    if (user.GetCapture() == capture)
        user.ReleaseCapture();
    if (!user.IsWindow(capture))
        return;
    t.show(TrackState{});
    // Sent even if the thumb never moved; `dragged` then still holds the starting position.
    if (part == Part::thumb)
        t.request(sb::thumbposition, dragged);
    t.request(sb::endscroll, 0);
}

} // namespace zorv::scroll_parts
