#pragma once
// What a scroll bar is made of, shared by the scroll-bar control and the bars in a window's
// frame: the two arrows, the shaft with the thumb in it and the page areas either side, where
// the mouse is on it, how it looks, and the modal tracking of the left button held on it.
// The bar never moves its own thumb on a request: whoever receives WM_HSCROLL or WM_VSCROLL
// does that with SetScrollPos.

#include "platform/user/controls/control_painter.h"
#include "platform/user/window_manager.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zorv::scroll_parts {

enum class Part { none, line_up, page_up, thumb, page_down, line_down };

struct Bar {
    Rect rect; // in whatever coordinates the caller uses
    bool vertical = true;
    int minimum = 0;
    int maximum = 0;
    int pos = 0;
    bool enabled = true;
    std::uint16_t shaft_brush = 0; // the shaft's brush; 0: light grey
};

struct Layout {
    Rect up, down;   // the arrows (left and right for a horizontal bar)
    Rect shaft;      // between them
    Rect thumb;      // empty when the bar has none (no range, or no room)
};

// `drag_edge`: the thumb's leading edge while it is dragged (from the bar's top or left
// side), in place of the position's.
Layout layout(const Bar& bar, std::optional<int> drag_edge = std::nullopt);
Part part_at(const Bar& bar, Point p);
// The position that a thumb with its leading edge at `edge` stands for.
int position_for_edge(const Bar& bar, int edge);
// The request (SB_ code) of a part pressed.
std::uint16_t request_of(Part part);

// The classic look: a black outline, raised arrow buttons with their triangles (grey when
// the bar is disabled or has no range), the light grey shaft, the raised thumb; the part
// held down shows pushed (an arrow) or inverted (a page area); `focused` inverts the thumb.
void paint(ControlPainter& p, const Bar& bar, Part pressed, std::optional<int> drag_edge, bool focused);

// The state a bar shows while it is tracked, kept by its owner and handed to paint().
struct TrackState {
    Part pressed = Part::none;
    std::optional<int> drag_edge;
};

struct Tracking {
    std::function<Bar()> bar;                                   // the bar now, in screen coordinates
    std::function<void(std::uint16_t request, int pos)> request; // sends WM_HSCROLL / WM_VSCROLL
    std::function<void(const TrackState&)> show;                 // keeps and repaints the state
};

// The first repeat of a held arrow or page area and the ones after it.
inline constexpr int first_repeat_ms = 200;
inline constexpr int repeat_ms = 50;

// Tracks the left button pressed at `start` (screen) until it is let go: an arrow or a page
// area sends its request at once and again while it is held there (only while the window
// system waits with nothing to do, so scripted input gives the same requests every run),
// the thumb sends SB_THUMBTRACK as it is dragged and SB_THUMBPOSITION when let go, and every
// press ends with SB_ENDSCROLL. `capture` holds the mouse meanwhile. When no more input can
// come, the button counts as let go.
void track(WindowManager& user, std::uint16_t capture, Point start, const Tracking& tracking);

} // namespace zorv::scroll_parts
