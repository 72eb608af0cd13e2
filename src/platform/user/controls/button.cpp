// The class "BUTTON": push buttons (and the default push button), check boxes with two or
// three states, radio buttons, and group boxes. A button is pushed with the mouse (it shows
// pushed while the button is held over it, and clicks when let go over it) or with the space
// bar while it has the focus; a click toggles the automatic kinds and tells the parent with
// BN_CLICKED. The arrow keys that move through a radio group are the dialog manager's.

#include "platform/user/controls/control.h"
#include "platform/user/controls/control_painter.h"
#include "platform/user/window_manager_internal.h"

#include <algorithm>
#include <vector>

namespace zorv {

namespace {

using namespace classic;

constexpr int check_box_size = 13;
constexpr int radio_size = 12;
constexpr int label_gap = 4; // between the box or circle and its label
constexpr std::uint16_t state_check_mask = 0x0003;
constexpr std::uint16_t state_highlight = 0x0004;
constexpr std::uint16_t state_focus = 0x0008;

class Button : public Control {
public:
    using Control::Control;

    std::int32_t on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) override
    {
        switch (message) {
        case wm::getdlgcode: return dialog_code();
        case bm::getcheck: return checkable() ? m_check : 0;
        case bm::setcheck: set_check(wparam); return 0;
        case bm::getstate:
            return (checkable() ? m_check : 0) | (m_pushed ? state_highlight : 0) | (has_focus() ? state_focus : 0);
        case bm::setstate: set_pushed(wparam != 0); return 0;
        case bm::setstyle: {
            Window* w = self();
            if (w && (w->style & 0xFFFF) != wparam) {
                w->style = (w->style & 0xFFFF0000u) | wparam;
                if (lparam & 0xFFFF)
                    paint_now();
            }
            return 0;
        }
        case wm::lbuttondblclk:
            if (kind() == bs::radiobutton || kind() == bs::autoradiobutton) {
                notify(bn::doubleclicked);
                return 0;
            }
            [[fallthrough]];
        case wm::lbuttondown:
            if (kind() == bs::groupbox)
                return 0;
            if (!has_focus())
                user().SetFocus(window());
            user().SetCapture(window());
            m_tracking = true;
            set_pushed(true);
            return 0;
        case wm::mousemove:
            if (m_tracking)
                set_pushed(inside(lparam));
            return 0;
        case wm::lbuttonup:
            if (!m_tracking)
                return 0;
            m_tracking = false;
            if (user().GetCapture() == window())
                user().ReleaseCapture();
            if (m_pushed && inside(lparam)) {
                set_pushed(false);
                click();
            } else {
                set_pushed(false);
            }
            return 0;
        case wm::keydown:
            if (wparam == vk::space && kind() != bs::groupbox && !m_space) {
                m_space = true;
                set_pushed(true);
            }
            return 0;
        case wm::keyup:
            if (wparam == vk::space && m_space) {
                m_space = false;
                if (m_pushed) {
                    set_pushed(false);
                    click();
                }
            }
            return 0;
        case wm::killfocus:
            // A press that loses the focus is no click.
            if (m_tracking && user().GetCapture() == window())
                user().ReleaseCapture();
            m_tracking = m_space = false;
            m_pushed = false;
            paint_now();
            return 0;
        case wm::setfocus: paint_now(); return 0;
        case wm::erasebkgnd: return 1;
        case wm::paint: return paint_message([this](std::uint16_t dc) { paint(dc); });
        case wm::enable: paint_now(); return 0;
        case wm::nchittest:
            // A group box only frames the controls inside it: the mouse goes to them, or to
            // the window below.
            if (kind() == bs::groupbox)
                return ht::transparent;
            return Control::on_message(message, wparam, lparam);
        default: return Control::on_message(message, wparam, lparam);
        }
    }

private:
    std::uint32_t kind() const { return style() & bs::type_mask; }
    bool checkable() const
    {
        switch (kind()) {
        case bs::checkbox:
        case bs::autocheckbox:
        case bs::radiobutton:
        case bs::autoradiobutton:
        case bs::threestate:
        case bs::auto3state: return true;
        default: return false;
        }
    }
    bool three_states() const { return kind() == bs::threestate || kind() == bs::auto3state; }
    bool radio() const { return kind() == bs::radiobutton || kind() == bs::autoradiobutton; }

    std::int32_t dialog_code() const
    {
        switch (kind()) {
        case bs::pushbutton: return dlgc::button | dlgc::undefpushbutton;
        case bs::defpushbutton: return dlgc::button | dlgc::defpushbutton;
        case bs::radiobutton:
        case bs::autoradiobutton: return dlgc::button | dlgc::radiobutton;
        case bs::groupbox: return dlgc::static_;
        default: return dlgc::button;
        }
    }

    void set_check(std::uint16_t value)
    {
        if (!checkable())
            return;
        const std::uint16_t check = three_states() ? std::min<std::uint16_t>(value, 2) : (value ? 1 : 0);
        if (radio()) {
            // The checked button of a group is the one Tab stops at.
            if (Window* w = self())
                w->style = check ? (w->style | ws::tabstop) : (w->style & ~ws::tabstop);
        }
        if (check == m_check)
            return;
        m_check = check;
        paint_now();
    }

    void set_pushed(bool pushed)
    {
        if (pushed == m_pushed)
            return;
        m_pushed = pushed;
        paint_now();
    }

    bool inside(std::int32_t lparam) const
    {
        const Point p{static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
        Rect r;
        user().GetClientRect(window(), r);
        return r.contains(p);
    }

    void click()
    {
        const std::uint16_t self_window = window();
        switch (kind()) {
        case bs::autocheckbox: set_check(m_check ? 0 : 1); break;
        case bs::auto3state: set_check(static_cast<std::uint16_t>((m_check + 1) % 3)); break;
        case bs::autoradiobutton:
            set_check(1);
            uncheck_group();
            break;
        default: break;
        }
        if (user().IsWindow(self_window))
            notify(bn::clicked);
    }

    // The other automatic radio buttons of the group: the siblings from the nearest one with
    // WS_GROUP at or before this button up to the next one with WS_GROUP.
    void uncheck_group()
    {
        const std::vector<std::uint16_t> siblings = user().children(parent());
        const auto at = std::find(siblings.begin(), siblings.end(), window());
        if (at == siblings.end())
            return;
        auto first = at;
        while (first != siblings.begin()) {
            const Window* w = user().find(*first);
            if (w && (w->style & ws::group))
                break;
            --first;
        }
        for (auto it = first; it != siblings.end(); ++it) {
            const Window* w = user().find(*it);
            if (!w)
                continue;
            if (it != first && (w->style & ws::group))
                break;
            if (*it == window() || (w->style & bs::type_mask) != bs::autoradiobutton)
                continue;
            std::string name;
            if (user().GetClassName(*it, name) && window_internal::iequal(name, "BUTTON"))
                user().SendMessage(*it, bm::setcheck, 0, 0);
        }
    }

    void paint_now()
    {
        if (!user().IsWindowVisible(window()))
            return;
        const std::uint16_t dc = user().GetDC(window());
        if (dc)
            paint(dc);
    }

    void paint(std::uint16_t dc)
    {
        Rect r;
        user().GetClientRect(window(), r);
        if (r.empty())
            return;
        Gdi& gdi = user().gdi();
        const std::uint16_t brush = background_brush(dc, ctlcolor::btn);
        const DeviceContext* d = gdi.dc_of(dc);
        const Colour ink = d ? d->state.text_colour : black;
        ControlPainter p(gdi, dc, font());
        const bool look3d = sculpted();
        const std::string label = text();
        const int text_h = p.text_height();
        const int text_w = p.text_width(label);
        auto draw_label = [&](int x, int y, Colour c) {
            if (enabled())
                p.text(x, y, label, c);
            else
                p.disabled_text(x, y, label, look3d);
        };
        switch (kind()) {
        case bs::groupbox: {
            // The frame hangs from the middle of the caption's line, the caption over it; the
            // inside is left as the parent painted it.
            const int top = text_h / 2;
            p.group_frame({r.left, r.top + top, r.right, r.bottom}, look3d);
            if (!label.empty()) {
                const int x = 8;
                p.fill({x - 2, r.top, std::min<int>(x + text_w + 2, r.right), r.top + text_h}, brush);
                draw_label(x, r.top, ink);
            }
            return;
        }
        case bs::checkbox:
        case bs::autocheckbox:
        case bs::threestate:
        case bs::auto3state:
        case bs::radiobutton:
        case bs::autoradiobutton: {
            p.fill(r, brush);
            const int box = radio() ? radio_size : check_box_size;
            const bool left_text = (style() & bs::lefttext) != 0;
            const int box_x = left_text ? r.right - box : r.left;
            const int box_y = r.top + (r.height() - box) / 2;
            const Rect box_rect{box_x, box_y, box_x + box, box_y + box};
            if (radio())
                p.radio_button(box_rect, m_check != 0, look3d, m_pushed);
            else
                p.check_box(box_rect, m_check != 0, m_check == 2 || !enabled(), look3d, m_pushed);
            const int text_x = left_text ? r.left : box_x + box + label_gap;
            const int text_y = r.top + (r.height() - text_h) / 2;
            draw_label(text_x, text_y, ink);
            if (has_focus() && !label.empty())
                p.focus_frame({text_x - 1, text_y - 1, text_x + text_w + 1, text_y + text_h + 1});
            return;
        }
        default: {
            // Push buttons (owner-drawn and user buttons look the same here).
            p.fill(r, brush); // what shows at the cut corners
            const bool is_default = kind() == bs::defpushbutton;
            p.push_button(r, m_pushed, is_default);
            const int shift = m_pushed ? 1 : 0;
            const int x = r.left + (r.width() - text_w) / 2 + shift;
            const int y = r.top + (r.height() - text_h) / 2 + shift;
            const Rect face{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
            gdi.IntersectClipRect(dc, face);
            draw_label(x, y, ink);
            gdi.SelectClipRgn(dc, nullptr);
            if (has_focus() && !label.empty())
                p.focus_frame(Rect{x - 2, y, x + text_w + 2, y + text_h}.intersect(
                    {face.left + 1, face.top + 1, face.right - 1, face.bottom - 1}));
            return;
        }
        }
    }

    std::uint16_t m_check = 0;
    bool m_pushed = false;   // shown pushed in (BM_SETSTATE, the mouse or the space bar)
    bool m_tracking = false; // the mouse button went down on it and is held
    bool m_space = false;    // the space bar went down on it and is held
};

} // namespace

void RegisterButtonClass(WindowManager& user)
{
    RegisterControlClass<Button>(user, "BUTTON", cs_dblclks);
}

} // namespace zorv
