// The class "SCROLLBAR": a bar of its own (SBS_HORZ or SBS_VERT) with a range and a position.
// The mouse on its arrows, page areas and thumb, and the keyboard while it has the focus,
// send WM_HSCROLL / WM_VSCROLL to the parent (wParam the request, lParam the position in the
// low word and the bar in the high word); the parent moves the thumb with SetScrollPos.

#include "platform/user/controls/control.h"
#include "platform/user/controls/scroll_bar_parts.h"

#include <algorithm>

namespace zorv {

namespace {

constexpr std::uint8_t vk_prior = 0x21, vk_next = 0x22, vk_end = 0x23, vk_home = 0x24;

// Holds only the range, the position and the tracking state; shapes, hit tests, drawing and the
// mouse loop come from scroll_parts. No request changes m_pos here: it moves only through set_pos,
// reached from sbm::setpos and sbm::setrange.
class ScrollBar : public Control {
public:
    using Control::Control;

    std::int32_t on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) override
    {
        switch (message) {
        case sbm::setpos: {
            // Taken before set_pos overwrites it, since the message answers with the previous
            // position.
            const int old = m_pos;
            set_pos(static_cast<std::int16_t>(wparam), lparam != 0);
            return old;
        }
        case sbm::getpos: return m_pos;
        case sbm::setrange:
            // Each word is sign-extended, so negative limits work: lparam 0x0064FFF6 gives minimum
            // -10 and maximum 100.
            m_minimum = static_cast<std::int16_t>(lparam & 0xFFFF);
            m_maximum = static_cast<std::int16_t>((lparam >> 16) & 0xFFFF);
            // The old position is clamped again, since the new range may no longer include it: 80
            // becomes 50 when the range shrinks to 0..50.
            set_pos(m_pos, wparam != 0);
            return 1;
        case sbm::getrange:
            // Both halves pass through 16 unsigned bits; otherwise a minimum of -1 would
            // sign-extend and overwrite the maximum in the high word.
            return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(m_maximum)) << 16)
                | static_cast<std::uint16_t>(m_minimum));
        case sbm::enable_arrows: return 1;
        case wm::getdlgcode: return dlgc::wantarrows;
        case wm::lbuttondown:
        case wm::lbuttondblclk: {
            if ((style() & ws::tabstop) && !has_focus())
                user().SetFocus(window());
            Point p{static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
            // Tracking works in screen coordinates, the same as bar(true) returns, so the press
            // has to be converted first.
            user().ClientToScreen(window(), p);
            track(p);
            return 0;
        }
        case wm::keydown: keyboard(wparam); return 0;
        case wm::setfocus:
        case wm::killfocus:
        case wm::enable: paint_now(); return 0;
        // paint() fills the whole client area itself, so there is nothing to erase beforehand.
        case wm::erasebkgnd: return 1;
        case wm::paint: return paint_message([this](std::uint16_t dc) { paint(dc); });
        default: return Control::on_message(message, wparam, lparam);
        }
    }

private:
    bool vertical() const { return (style() & sbs::vert) != 0; }

    void set_pos(int pos, bool redraw)
    {
        // std::clamp needs its lower bound first, and a program may set the range reversed: with
        // 10..0 the position is held within 0..10.
        const int clamped = std::clamp(pos, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
        m_pos = clamped;
        if (redraw)
            paint_now();
    }

    scroll_parts::Bar bar(bool screen) const
    {
        scroll_parts::Bar b;
        user().GetClientRect(window(), b.rect);
        if (screen) {
            Point corner{0, 0};
            user().ClientToScreen(window(), corner);
            b.rect = b.rect.offset(corner.x, corner.y);
        }
        b.vertical = vertical();
        b.minimum = m_minimum;
        b.maximum = m_maximum;
        b.pos = m_pos;
        b.enabled = enabled();
        return b;
    }

    // The position is cut to 16 bits before it joins the window handle, or a negative one would
    // spoil the high word. Without a parent nothing is sent.
    void request(std::uint16_t code, int pos)
    {
        const std::uint16_t to = parent();
        if (to)
            user().SendMessage(to, vertical() ? wm::vscroll : wm::hscroll, code,
                static_cast<std::int32_t>((static_cast<std::uint32_t>(window()) << 16) | static_cast<std::uint16_t>(pos)));
    }

    void track(Point start)
    {
        scroll_parts::Tracking t;
        // Built afresh on each call, so the tracking loop sees a position or range that the parent
        // set in answer to a request.
        t.bar = [this] { return bar(true); };
        t.request = [this](std::uint16_t code, int pos) { request(code, pos); };
        t.show = [this](const scroll_parts::TrackState& s) {
            // Stored before painting, because paint() reads the pressed part and the dragged edge
            // from m_track.
            m_track = s;
            paint_now();
        };
        scroll_parts::track(user(), window(), start, t);
        m_track = {};
    }

    void keyboard(std::uint16_t key)
    {
        std::uint16_t code;
        switch (key) {
        case vk::up:
        case vk::left: code = sb::lineup; break;
        case vk::down:
        case vk::right: code = sb::linedown; break;
        case vk_prior: code = sb::pageup; break;
        case vk_next: code = sb::pagedown; break;
        case vk_home: code = sb::top; break;
        case vk_end: code = sb::bottom; break;
        // Other keys send nothing, not even sb::endscroll.
        default: return;
        }
        // The handle is copied before the request because the parent may destroy the bar while
        // handling it; the closing sb::endscroll goes out only if the window still exists.
        const std::uint16_t self_window = window();
        request(code, 0);
        if (user().IsWindow(self_window))
            request(sb::endscroll, 0);
    }

    void paint_now()
    {
        if (!user().IsWindowVisible(window()))
            return;
        if (const std::uint16_t dc = user().GetDC(window()))
            paint(dc);
    }

    void paint(std::uint16_t dc)
    {
        // The parent may give the shaft a brush of its own.
        scroll_parts::Bar b = bar(false);
        // A handle that is no longer a GDI object is ignored, and the shaft keeps its default
        // light grey.
        if (const std::uint16_t brush = parent_colours(dc, ctlcolor::scrollbar); brush && user().gdi().is_object(brush))
            b.shaft_brush = brush;
        ControlPainter p(user().gdi(), dc, font());
        scroll_parts::paint(p, b, m_track.pressed, m_track.drag_edge, has_focus());
    }

    int m_minimum = 0;
    int m_maximum = 0;
    int m_pos = 0;
    scroll_parts::TrackState m_track;
};

} // namespace

void RegisterScrollBarClass(WindowManager& user)
{
    RegisterControlClass<ScrollBar>(user, "SCROLLBAR", cs_dblclks);
}

} // namespace zorv
