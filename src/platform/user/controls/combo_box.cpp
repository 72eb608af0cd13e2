// The "COMBOBOX" control: a field showing the chosen entry of a list, with the list below it
// always (CBS_SIMPLE) or dropped down on demand (CBS_DROPDOWN, CBS_DROPDOWNLIST). The list is
// a "LISTBOX" window: a child under the field for the simple kind, otherwise a top-level
// popup that shows below the field while dropped. While it is dropped the combo box holds
// the mouse capture and keeps the focus, so the dialog stays active and every click comes
// here: on the list it chooses, elsewhere it closes the list.
// The edit part of CBS_SIMPLE and CBS_DROPDOWN is an "EDIT" child in the field, subclassed so
// that the keys of the list (Up, Down, F4, Alt+Down, and Enter and Escape while dropped) reach
// the combo box; the focus lives in it while the combo box has the focus.

#include "platform/kernel/global_memory.h"
#include "platform/user/classic_colours.h"
#include "platform/user/controls/control.h"
#include "platform/user/controls/control_painter.h"
#include "platform/user/controls/list_box.h"

#include <algorithm>

namespace zorv {

using namespace classic;

namespace {

constexpr std::uint8_t vk_prior = 0x21, vk_next = 0x22, vk_end = 0x23, vk_home = 0x24;
constexpr int button_width = 17;

Point point_of(std::int32_t lparam)
{
    return {static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
}

class ComboBox : public Control {
public:
    ComboBox(WindowManager& user, std::uint16_t window) : Control(user, window) {}
    std::int32_t on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) override;

    void set_text(std::string_view text) override;
    std::string text() const override;

private:
    std::uint32_t kind() const { return style() & cbs::type_mask; }
    bool drop_down() const { return kind() != cbs::simple; }
    bool list_only() const { return kind() == cbs::dropdownlist; }
    ListBox* list() const { return dynamic_cast<ListBox*>(user().control_of(m_list)); }
    int current() const
    {
        const ListBox* l = list();
        return l ? l->current() : -1;
    }
    std::int32_t to_list(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam)
    {
        return m_list ? user().SendMessage(m_list, message, wparam, lparam) : cb::err;
    }

    void create();
    int measure_field();
    void fit_field();
    Rect client() const { return control_inside(user(), window()); }
    Rect field() const
    {
        Rect c = client();
        if (!drop_down())
            c.bottom = c.top + std::min(c.height(), m_field_height);
        return c;
    }
    Rect button() const
    {
        const Rect c = client();
        return drop_down() ? Rect{c.right - button_width, c.top, c.right, c.bottom} : Rect{};
    }
    Rect list_screen_rect() const
    {
        Rect r;
        user().GetWindowRect(m_list, r);
        return r;
    }

    void open();
    void close(bool ok);
    // Selects `index` (the field follows); with `tell` CBN_SELCHANGE when it changed.
    void choose(int index, bool tell);
    void sync_edit();
    void make_edit();
    Rect edit_rect() const;
    std::int32_t edit_proc(const WindowProc& original, std::uint16_t edit, std::uint16_t message,
        std::uint16_t wparam, std::int32_t lparam);
    // Whether a window is this combo box or one of its parts.
    bool ours(std::uint16_t window) const { return window && (window == this->window() || window == m_edit || window == m_list); }
    void focus_in();
    void focus_out(std::uint16_t to);
    void on_key(std::uint16_t key);
    void on_char(std::uint8_t c);
    void on_button_down(Point p);
    void on_mouse_move(Point p);
    void on_button_up(Point p);
    // The entry of the dropped list under a point of the client area; -1 for none, and
    // `over` says whether the point is on the list at all.
    int dropped_entry_at(Point p, bool& over) const;
    void paint();
    void paint_field(ControlPainter& p, std::uint16_t dc);

    std::uint16_t m_list = 0;
    int m_field_height = 0;
    int m_full_height = 0; // the field and the dropped list, as the window was created
    bool m_dropped = false;
    bool m_resizing = false;
    int m_before = -1;     // the selection when the list dropped down
    std::uint16_t m_edit = 0; // the edit part of the simple and drop-down kinds
    std::string m_title;      // the text the window was created with
    bool m_focused = false;   // the focus is on the combo box or one of its parts
};

void ComboBox::create()
{
    WindowManager& u = user();
    const Window* w = self();
    if (!w)
        return;
    // The scroll-bar styles are the list's; the combo box itself shows no bars of its own.
    if (Window* own = self())
        own->style &= ~(ws::vscroll | ws::hscroll);
    m_full_height = w->rect.height();
    const int width = w->rect.width();
    m_field_height = measure_field();
    std::uint32_t list_style = lbs::hasstrings | ws::border | ws::vscroll;
    if (style() & cbs::sort)
        list_style |= lbs::sort;
    if (style() & cbs::disablenoscroll)
        list_style |= lbs::disablenoscroll;
    const Rect c = client();
    if (drop_down()) {
        m_list = u.CreateWindow("LISTBOX", "", ws::popup | list_style, 0, 0, width,
            std::max(m_full_height - m_field_height, 1), 0, 0);
        fit_field();
    } else {
        m_list = u.CreateWindow("LISTBOX", "", ws::child | ws::visible | lbs::notify | list_style, 0,
            m_field_height, c.width(), std::max(c.height() - m_field_height, 1), window(), 1000);
    }
    // Creating a window may move the window table: `w` is looked up again.
    if (Window* lw = u.find(m_list); lw && self())
        lw->sculpted = self()->sculpted;
    if (!list_only())
        make_edit();
}

Rect ComboBox::edit_rect() const
{
    Rect r = field();
    const Rect b = button();
    if (!b.empty())
        r.right = b.left - 1;
    return {r.left + 1, r.top + 1, std::max(r.left + 1, r.right - 1), std::max(r.top + 1, r.bottom - 1)};
}

void ComboBox::make_edit()
{
    WindowManager& u = user();
    const Rect r = edit_rect();
    m_edit = u.CreateWindow("EDIT", m_title, ws::child | ws::visible | es::autohscroll, r.left, r.top,
        r.width(), r.height(), window(), 1001);
    Window* ew = u.find(m_edit);
    const WindowClass* edit_class = u.find_class("EDIT");
    if (!ew || !edit_class)
        return;
    if (const Window* w = self())
        ew->sculpted = w->sculpted;
    // The combo box may go first: the subclass finds it by its handle each time.
    const WindowProc original = edit_class->proc;
    const std::uint16_t combo = window();
    WindowManager* um = &u;
    ew->proc = [um, combo, original](std::uint16_t edit, std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) {
        auto* self = dynamic_cast<ComboBox*>(um->control_of(combo));
        if (!self)
            return original(edit, message, wparam, lparam);
        std::shared_ptr<Control> keep = um->find(combo)->control;
        return self->edit_proc(original, edit, message, wparam, lparam);
    };
}

std::int32_t ComboBox::edit_proc(const WindowProc& original, std::uint16_t edit, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    switch (message) {
    case wm::keydown:
        if (wparam == vk::f4 || wparam == vk::up || wparam == vk::down
            || (m_dropped && (wparam == vk::return_ || wparam == vk::escape || wparam == 0x21 || wparam == 0x22))) {
            on_key(wparam);
            return 0;
        }
        break;
    case wm::syskeydown:
        if ((wparam == vk::down || wparam == vk::up) && (lparam & (1 << 29)))
            return on_message(message, wparam, lparam);
        break;
    case wm::char_:
        // Enter and Escape of a dropped list are not text.
        if (m_dropped && (wparam == '\r' || wparam == 27))
            return 0;
        break;
    case wm::getdlgcode:
        return original(edit, message, wparam, lparam) | (m_dropped ? dlgc::wantallkeys : 0);
    case wm::setfocus: {
        const std::int32_t r = original(edit, message, wparam, lparam);
        focus_in();
        return r;
    }
    case wm::killfocus: {
        const std::int32_t r = original(edit, message, wparam, lparam);
        focus_out(wparam);
        return r;
    }
    default: break;
    }
    return original(edit, message, wparam, lparam);
}

void ComboBox::focus_in()
{
    if (m_focused)
        return;
    m_focused = true;
    invalidate();
    notify(cbn::setfocus);
}

void ComboBox::focus_out(std::uint16_t to)
{
    if (ours(to) || !m_focused)
        return;
    m_focused = false;
    close(false);
    invalidate();
    notify(cbn::killfocus);
}

int ComboBox::measure_field()
{
    const std::uint16_t dc = user().GetDC(window());
    ControlPainter p(user().gdi(), dc, font());
    // The text, three pixels above and below it, and the border.
    return p.text_height() + 8;
}

// The window of a drop-down kind is the field alone; the height it was given holds the list
// too, as the classic combo box takes it.
void ComboBox::fit_field()
{
    const Window* w = self();
    if (!w || !drop_down() || w->rect.height() == m_field_height)
        return;
    m_resizing = true;
    user().SetWindowPos(window(), 0, 0, 0, w->rect.width(), m_field_height, swp::nomove | swp::nozorder);
    m_resizing = false;
}

void ComboBox::set_text(std::string_view text)
{
    if (!list_only()) {
        if (m_edit)
            user().SetWindowText(m_edit, text);
        else
            m_title = std::string(text); // at creation, before the edit part is made
        return;
    }
    if (ListBox* l = list()) {
        const int found = l->entries().find(-1, text, true);
        if (found >= 0)
            l->set_current(found);
    }
}

std::string ComboBox::text() const
{
    if (!list_only())
        return m_edit ? user().GetWindowText(m_edit) : m_title;
    const ListBox* l = list();
    return l && l->entries().valid(l->current()) ? l->entries().at(l->current()).text : std::string();
}

void ComboBox::sync_edit()
{
    if (list_only())
        return;
    const ListBox* l = list();
    if (m_edit && l && l->entries().valid(l->current())) {
        user().SetWindowText(m_edit, l->entries().at(l->current()).text);
        user().SendMessage(m_edit, em::setsel, 0, static_cast<std::int32_t>(0xFFFF0000u));
    }
}

void ComboBox::choose(int index, bool tell)
{
    ListBox* l = list();
    if (!l || !l->entries().valid(index))
        return;
    const bool change = index != l->current();
    l->set_current(index);
    sync_edit();
    invalidate();
    if (change && tell)
        notify(cbn::selchange);
}

// ---- the dropped list --------------------------------------------------------------------

void ComboBox::open()
{
    WindowManager& u = user();
    ListBox* l = list();
    if (m_dropped || !drop_down() || !l)
        return;
    notify(cbn::dropdown);
    if (!u.IsWindow(window()) || !u.IsWindow(m_list))
        return;
    m_before = l->current();
    if (Window* lw = u.find(m_list); lw && self())
        lw->sculpted = self()->sculpted;
    Rect field_rect;
    u.GetWindowRect(window(), field_rect);
    const int item = std::max(1, l->item_height());
    const int rows = std::max(1, (m_full_height - m_field_height - 2) / item);
    const int height = rows * item + 2;
    int top = field_rect.bottom;
    if (top + height > u.screen().height() && field_rect.top - height >= 0)
        top = field_rect.top - height;
    u.SetWindowPos(m_list, 0, field_rect.left, top, field_rect.width(), height, swp::showwindow | swp::noactivate);
    m_dropped = true;
    l->set_current(l->current());
    u.SetCapture(window());
    invalidate();
}

void ComboBox::close(bool ok)
{
    WindowManager& u = user();
    if (!m_dropped)
        return;
    m_dropped = false;
    if (u.GetCapture() == window())
        u.ReleaseCapture();
    u.ShowWindow(m_list, sw::hide);
    ListBox* l = list();
    if (ok) {
        if (l && l->current() != m_before) {
            sync_edit();
            notify(cbn::selchange);
        }
        notify(cbn::selendok);
    } else {
        if (l)
            l->set_current(m_before);
        notify(cbn::selendcancel);
    }
    notify(cbn::closeup);
    invalidate();
}

int ComboBox::dropped_entry_at(Point p, bool& over) const
{
    over = false;
    const ListBox* l = list();
    if (!m_dropped || !l)
        return -1;
    Point screen = p;
    user().ClientToScreen(window(), screen);
    if (!list_screen_rect().contains(screen))
        return -1;
    over = true;
    user().ScreenToClient(m_list, screen);
    return l->entry_at(screen);
}

void ComboBox::on_button_down(Point p)
{
    WindowManager& u = user();
    if (m_dropped) {
        bool over = false;
        const int index = dropped_entry_at(p, over);
        if (over) {
            if (index >= 0) {
                list()->set_current(index);
                return;
            }
            // The list's own frame: its scroll bar works as ever, and the capture comes back
            // to the combo box after it.
            Point screen = p;
            u.ClientToScreen(window(), screen);
            const int hit = u.hit_test(m_list, screen);
            if (hit != ht::client) {
                u.SendMessage(m_list, wm::nclbuttondown, static_cast<std::uint16_t>(hit),
                    static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(screen.y)) << 16)
                        | static_cast<std::uint16_t>(screen.x)));
                if (m_dropped && u.IsWindow(window()) && u.GetCapture() != window())
                    u.SetCapture(window());
            }
            return;
        }
        // The field closes the list as the choice stands; anywhere else cancels it.
        close(field().contains(p));
        return;
    }
    if (!m_focused)
        u.SetFocus(window());
    if (!u.IsWindow(window()))
        return;
    if (list_only() ? field().contains(p) : button().contains(p))
        open();
}

void ComboBox::on_mouse_move(Point p)
{
    if (!m_dropped)
        return;
    bool over = false;
    const int index = dropped_entry_at(p, over);
    ListBox* l = list();
    if (!l)
        return;
    if (index >= 0) {
        if (index != l->current())
            l->set_current(index);
        return;
    }
    // Dragged above or below the list with the button held, the choice moves on that way
    // and the list scrolls along.
    Point screen = p;
    user().ClientToScreen(window(), screen);
    const Rect r = list_screen_rect();
    if (user().GetKeyState(vk::lbutton) >= 0 || over || screen.x < r.left || screen.x >= r.right)
        return;
    if (screen.y >= r.bottom)
        l->set_current(std::min(l->count() - 1, l->current() + 1));
    else if (screen.y < r.top && !field().contains(p))
        l->set_current(std::max(0, l->current() - 1));
}

void ComboBox::on_button_up(Point p)
{
    if (!m_dropped)
        return;
    bool over = false;
    const int index = dropped_entry_at(p, over);
    if (index >= 0) {
        list()->set_current(index);
        close(true);
    }
}

// ---- the keyboard ------------------------------------------------------------------------

void ComboBox::on_key(std::uint16_t key)
{
    ListBox* l = list();
    if (!l)
        return;
    if (key == vk::f4) {
        if (m_dropped)
            close(true);
        else
            open();
        return;
    }
    if (m_dropped && key == vk::return_) {
        close(true);
        return;
    }
    if (m_dropped && key == vk::escape) {
        close(false);
        return;
    }
    const int n = l->count();
    if (n == 0)
        return;
    const int from = l->current();
    const int page = std::max(1, (m_dropped ? l->visible_rows() : 1) - 1);
    int to = from;
    switch (key) {
    case vk::up:
    case vk::left: to = from < 0 ? 0 : from - 1; break;
    case vk::down:
    case vk::right: to = from + 1; break;
    case vk_prior: to = from - page; break;
    case vk_next: to = from + page; break;
    case vk_home: to = 0; break;
    case vk_end: to = n - 1; break;
    default: return;
    }
    to = std::clamp(to, 0, n - 1);
    if (m_dropped)
        l->set_current(to);
    else
        choose(to, true);
}

void ComboBox::on_char(std::uint8_t c)
{
    // The edit kinds type into their edit part; a drop-down list jumps to the next entry
    // that begins with the letter.
    ListBox* l = list();
    if (!l || !list_only() || c < ' ')
        return;
    const char letter[1] = {static_cast<char>(c)};
    const int found = l->entries().find(l->current(), std::string_view(letter, 1), false);
    if (found < 0)
        return;
    if (m_dropped)
        l->set_current(found);
    else
        choose(found, true);
}

// ---- painting ----------------------------------------------------------------------------

void ComboBox::paint()
{
    paint_with_border([this](ControlPainter& p, std::uint16_t dc) { paint_field(p, dc); });
}

void ComboBox::paint_field(ControlPainter& p, std::uint16_t dc)
{
    const Window* w = self();
    const bool sculpted = w && w->sculpted;
    const Rect c = client();
    if (!drop_down())
        p.fill(c, light_grey);
    const Rect b = button();
    Rect text_area = field();
    if (!b.empty())
        text_area.right = b.left;
    fill_field(p, dc, text_area, list_only() ? ctlcolor::listbox : ctlcolor::edit);
    if (!b.empty()) {
        p.fill({b.left - 1, b.top, b.left, b.bottom}, black);
        p.button_face(b, m_dropped);
        const int shift = m_dropped ? 1 : 0;
        const Rect arrow = b.offset(shift, shift - 1);
        p.arrow(arrow, 1, enabled() ? black : dark_grey);
        const int mid = (b.left + b.right) / 2 + shift;
        p.fill({mid - 3, arrow.bottom - 5 + shift, mid + 4, arrow.bottom - 4 + shift}, enabled() ? black : dark_grey);
    }
    if (m_edit)
        return; // the edit part draws the text
    const std::string shown = text();
    const int y = text_area.top + (text_area.height() - p.text_height()) / 2;
    const bool marked = has_focus() && !m_dropped && enabled();
    if (marked && (list_only() || !shown.empty())) {
        const Rect mark = list_only() ? Rect{text_area.left + 1, text_area.top + 1, text_area.right - 2, text_area.bottom - 1}
                                      : Rect{text_area.left + 2, y, text_area.left + 3 + p.text_width(shown, false), y + p.text_height()};
        p.fill(mark, highlight);
        if (list_only())
            p.focus_frame(mark, highlight_text);
    }
    if (!enabled())
        p.disabled_text(text_area.left + 3, y, shown, sculpted, false);
    else
        p.text(text_area.left + 3, y, shown, marked ? highlight_text : black, false);
}

// ---- messages ----------------------------------------------------------------------------

std::int32_t ComboBox::on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam)
{
    WindowManager& u = user();
    switch (message) {
    case wm::create: create(); return 0;
    case wm::destroy:
        if (drop_down() && u.IsWindow(m_list)) {
            if (u.GetCapture() == window())
                u.ReleaseCapture();
            u.DestroyWindow(m_list);
        }
        m_list = 0;
        return 0;
    case wm::size:
        if (!m_resizing && drop_down() && self()) {
            m_full_height = self()->rect.height();
            fit_field();
        } else if (!drop_down() && m_list) {
            const Rect c = client();
            u.MoveWindow(m_list, 0, m_field_height, c.width(), std::max(c.height() - m_field_height, 1));
        }
        if (m_edit) {
            const Rect r = edit_rect();
            u.MoveWindow(m_edit, r.left, r.top, r.width(), r.height());
        }
        return 0;
    case wm::setfont:
        Control::on_message(message, wparam, lparam);
        to_list(wm::setfont, wparam, 0);
        if (m_edit)
            u.SendMessage(m_edit, wm::setfont, wparam, 0);
        m_field_height = measure_field();
        fit_field();
        if (m_edit) {
            const Rect r = edit_rect();
            u.MoveWindow(m_edit, r.left, r.top, r.width(), r.height());
        }
        return 0;
    case wm::paint: paint(); return 0;
    case wm::erasebkgnd: return 1;
    case wm::getdlgcode:
        return dlgc::wantarrows | dlgc::wantchars | (m_dropped ? dlgc::wantallkeys : 0);
    case wm::setfocus:
        if (m_edit) {
            // The focus lives in the edit part, with its whole text selected.
            u.SetFocus(m_edit);
            u.SendMessage(m_edit, em::setsel, 0, static_cast<std::int32_t>(0xFFFF0000u));
            return 0;
        }
        focus_in();
        return 0;
    case wm::killfocus:
        focus_out(wparam);
        return 0;
    case wm::enable:
        if (!wparam)
            close(false);
        invalidate();
        return 0;
    case wm::keydown: on_key(wparam); return 0;
    case wm::syskeydown:
        if ((wparam == vk::down || wparam == vk::up) && (lparam & (1 << 29))) {
            if (m_dropped)
                close(true);
            else
                open();
            return 0;
        }
        return Control::on_message(message, wparam, lparam);
    case wm::char_: on_char(static_cast<std::uint8_t>(wparam)); return 0;
    case wm::lbuttondown:
    case wm::lbuttondblclk: on_button_down(point_of(lparam)); return 0;
    case wm::mousemove: on_mouse_move(point_of(lparam)); return 0;
    case wm::lbuttonup: on_button_up(point_of(lparam)); return 0;
    case wm::ctlcolor:
        // The parts take the colours the combo box's parent gives.
        return parent() ? u.SendMessage(parent(), message, wparam, lparam) : 0;
    case wm::command:
        if (m_edit && static_cast<std::uint16_t>(lparam) == m_edit) {
            const std::uint16_t code = static_cast<std::uint16_t>(static_cast<std::uint32_t>(lparam) >> 16);
            if (code == en::change) {
                // The list follows what is typed: to the first entry beginning with it.
                ListBox* l = list();
                const std::string typed = u.GetWindowText(m_edit);
                if (l && !typed.empty() && (m_dropped || !drop_down())) {
                    const int found = l->entries().find(-1, typed, false);
                    if (found >= 0)
                        l->set_current(found);
                }
                notify(cbn::editchange);
            }
            else if (code == en::update)
                notify(cbn::editupdate);
            return 0;
        }
        // The list of the simple kind tells of the user's choices.
        if (lparam == static_cast<std::int32_t>((static_cast<std::uint32_t>(lbn::selchange) << 16) | m_list)) {
            sync_edit();
            invalidate();
            notify(cbn::selchange);
        } else if (lparam == static_cast<std::int32_t>((static_cast<std::uint32_t>(lbn::dblclk) << 16) | m_list)) {
            notify(cbn::dblclk);
        }
        return 0;
    case wm::settext: {
        const std::optional<std::string> t = text_parameter(lparam);
        if (!t)
            return cb::err;
        if (list_only()) {
            const ListBox* l = list();
            if (!l || l->entries().find(-1, *t, true) < 0)
                return cb::err;
        }
        set_text(*t);
        invalidate();
        return 1;
    }

    case cb::addstring:
    case cb::insertstring: {
        const std::int32_t r = to_list(message == cb::addstring ? lb::addstring : lb::insertstring,
            message == cb::addstring ? 0 : wparam, lparam);
        if (r == cb::errspace)
            notify(cbn::errspace);
        return r;
    }
    case cb::deletestring: {
        const std::int32_t r = to_list(lb::deletestring, wparam, lparam);
        invalidate();
        return r;
    }
    case cb::dir: return to_list(lb::dir, wparam, lparam);
    case cb::getcount: return to_list(lb::getcount, 0, 0);
    case cb::getcursel: return to_list(lb::getcursel, 0, 0);
    case cb::getlbtext: return to_list(lb::gettext, wparam, lparam);
    case cb::getlbtextlen: return to_list(lb::gettextlen, wparam, 0);
    case cb::resetcontent:
        to_list(lb::resetcontent, 0, 0);
        if (m_edit)
            u.SetWindowText(m_edit, "");
        invalidate();
        return cb::okay;
    case cb::findstring: return to_list(lb::findstring, wparam, lparam);
    case cb::findstringexact: return to_list(lb::findstringexact, wparam, lparam);
    case cb::selectstring:
    case cb::setcursel: {
        const std::int32_t r = to_list(message == cb::selectstring ? lb::selectstring : lb::setcursel, wparam, lparam);
        sync_edit();
        invalidate();
        return r;
    }
    case cb::showdropdown:
        if (wparam)
            open();
        else
            close(true);
        return 1;
    case cb::getdroppedstate: return m_dropped ? 1 : 0;
    case cb::getitemdata: return to_list(lb::getitemdata, wparam, 0);
    case cb::setitemdata: return to_list(lb::setitemdata, wparam, lparam);
    case cb::getdroppedcontrolrect: {
        std::uint8_t* out = u.memory().resolve(static_cast<std::uint32_t>(lparam), 8);
        Rect r;
        if (!out || !u.GetWindowRect(window(), r))
            return cb::err;
        const int v[4] = {r.left, r.top, r.right, r.top + (drop_down() ? m_full_height : r.height())};
        for (int i = 0; i < 4; ++i) {
            out[2 * i] = static_cast<std::uint8_t>(v[i]);
            out[2 * i + 1] = static_cast<std::uint8_t>(v[i] >> 8);
        }
        return 1;
    }
    case cb::limittext:
        if (!m_edit)
            return cb::err;
        u.SendMessage(m_edit, em::limittext, wparam, 0);
        return 1;
    case cb::geteditsel: return m_edit ? u.SendMessage(m_edit, em::getsel, 0, 0) : cb::err;
    case cb::seteditsel:
        if (!m_edit)
            return cb::err;
        u.SendMessage(m_edit, em::setsel, 0, lparam);
        return 1;
    default: return Control::on_message(message, wparam, lparam);
    }
}

} // namespace

void RegisterComboBoxClass(WindowManager& user)
{
    RegisterControlClass<ComboBox>(user, "COMBOBOX", cs_dblclks);
}

} // namespace zorv
