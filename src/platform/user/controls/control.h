#pragma once
// The common base of the standard controls: each control class keeps the state of one of its
// windows in an object derived from Control, made when the window is created and kept with it
// until it is destroyed. The base answers what every control answers alike (its font, its
// text, enabling) and gives the classes the parent notification and the far-pointer
// parameters of their messages.

#include "platform/user/control_messages.h"
#include "platform/user/controls/control_painter.h"
#include "platform/user/window_manager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

class Control {
public:
    Control(WindowManager& user, std::uint16_t window) : m_user(user), m_window(window) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The window procedure of the control. The base handles WM_SETFONT, WM_GETFONT,
    // WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH and WM_ENABLE (repaint) and passes the rest to
    // DefWindowProc; a class overrides it and calls it for what it leaves alone.
    virtual std::int32_t on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam);

    // The text as SetWindowText and GetWindowText see it.
    virtual void set_text(std::string_view text);
    virtual std::string text() const;

    std::uint16_t window() const { return m_window; }
    std::uint16_t font() const { return m_font; }

protected:
    WindowManager& user() const { return m_user; }
    Window* self() const { return m_user.find(m_window); }
    std::uint32_t style() const;
    std::uint16_t id() const;
    std::uint16_t parent() const;
    bool has_focus() const { return m_user.GetFocus() == m_window; }
    bool enabled() const { return m_user.IsWindowEnabled(m_window); }
    void invalidate() { m_user.InvalidateRect(m_window, nullptr, true); }
    // WM_PAINT: `draw(dc)` between BeginPaint and EndPaint.
    template <typename Draw>
    std::int32_t paint_message(Draw draw)
    {
        Rect area;
        const std::uint16_t dc = m_user.BeginPaint(m_window, area);
        draw(dc);
        m_user.EndPaint(m_window);
        return 0;
    }

    // WM_PAINT of a control that draws its field and then its border over the client area's
    // edge (list boxes, combo boxes): `draw(painter, dc)` between BeginPaint and EndPaint,
    // then the border of WS_BORDER on the window DC.
    template <typename Draw>
    void paint_with_border(Draw draw)
    {
        Rect area;
        const std::uint16_t dc = m_user.BeginPaint(m_window, area);
        if (!dc)
            return;
        ControlPainter p(m_user.gdi(), dc, font());
        draw(p, dc);
        m_user.EndPaint(m_window);
        // Last, as the sunken edge of the sculpted look covers the client area's outer pixels.
        paint_border();
    }
    void paint_border();
    // Fills `r` with the brush the parent answers to WM_CTLCOLOR of `kind`, white when it
    // answers none.
    void fill_field(ControlPainter& p, std::uint16_t dc, const Rect& r, std::uint16_t kind);

    // WM_COMMAND to the parent: wParam the id, lParam the window and the code in the high word.
    void notify(std::uint16_t code);
    // Asks the parent for the colours of the control (WM_CTLCOLOR of the given kind, with the
    // DC); the brush it answers, or 0 when it leaves the colours to the control.
    std::uint16_t parent_colours(std::uint16_t dc, std::uint16_t kind);
    // The brush a control fills its background with: the parent's answer to WM_CTLCOLOR of
    // `kind` (which may also set the DC's text colour, black before it asks), else light grey
    // in the three-dimensional look, else the background of the parent's class, else white.
    // Never to be deleted by the control.
    std::uint16_t background_brush(std::uint16_t dc, std::uint16_t kind);
    bool sculpted() const;

    // Far-pointer parameters: the zero-terminated text at lParam (nullopt when the pointer
    // maps to no block), and the text written to a buffer of `capacity` characters at lParam
    // plus the zero (the number of characters written; nullopt for an unmapped pointer).
    std::optional<std::string> text_parameter(std::int32_t lparam) const;
    std::optional<std::uint32_t> write_text_parameter(std::int32_t lparam, std::size_t capacity,
        std::string_view text) const;

    std::string m_text;

private:
    WindowManager& m_user;
    std::uint16_t m_window;
    std::uint16_t m_font = 0; // 0: the system font
};

// Registers a control class whose windows each get a `T(user, window)` when created
// (WM_NCCREATE) and hand every message to it; the mouse pointer over them is `cursor`.
template <typename T>
bool RegisterControlClass(WindowManager& user, std::string_view name, std::uint16_t class_style,
    std::uint16_t cursor = idc::arrow)
{
    WindowClass c;
    c.name = std::string(name);
    c.style = class_style;
    c.cursor = user.LoadCursor(cursor);
    c.proc = [&user](std::uint16_t window, std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) -> std::int32_t {
        Window* w = user.find(window);
        if (!w)
            return 0;
        if (!w->control) {
            if (message != wm::nccreate)
                return user.DefWindowProc(window, message, wparam, lparam);
            w->control = std::make_shared<T>(user, window);
            w->control->set_text(w->text);
        }
        // The object lives on while it handles a message that destroys its window.
        std::shared_ptr<Control> keep = w->control;
        return keep->on_message(message, wparam, lparam);
    };
    return user.RegisterClass(c);
}

// The classes "BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX" and "SCROLLBAR"; the window
// manager registers them when it starts.
void RegisterStandardControls(WindowManager& user);
void RegisterButtonClass(WindowManager& user);
void RegisterStaticClass(WindowManager& user);
void RegisterEditClass(WindowManager& user);
void RegisterListBoxClass(WindowManager& user);
void RegisterComboBoxClass(WindowManager& user);
void RegisterScrollBarClass(WindowManager& user);

} // namespace zorv
