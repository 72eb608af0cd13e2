/*
 * Answers the text, font and enable messages that controls share, and links a control to its
 * parent window and to text buffers in global memory. The text messages go through the virtual
 * set_text and text, so a class that overrides those two changes what the messages see. Style, id
 * and look are read from the window on each call, and give 0 or false when it is no longer found.
 */
#include "platform/user/controls/control.h"

#include "platform/kernel/global_memory.h"
#include "platform/user/controls/list_box.h"

namespace zorv {

std::int32_t Control::on_message(std::uint16_t message, std::uint16_t wparam, std::int32_t lparam)
{
    switch (message) {
    case wm::setfont:
        m_font = wparam;
        // Only the low word asks for a repaint: an lParam of 0x00010000 stores the font and draws
        // nothing.
        if (lparam & 0xFFFF)
            invalidate();
        return 0;
    case wm::getfont: return m_font;
    case wm::settext: {
        std::optional<std::string> t = text_parameter(lparam);
        if (!t)
            return 0;
        set_text(*t);
        invalidate();
        return 1;
    }
    case wm::gettext: {
        // wParam counts the terminating zero but the helper's capacity does not: 10 becomes 9
        // here, and the helper adds the one back.
        std::optional<std::uint32_t> n = write_text_parameter(lparam, wparam > 0 ? wparam - 1u : 0u, text());
        return wparam > 0 && n ? static_cast<std::int32_t>(*n) : 0;
    }
    case wm::gettextlength: return static_cast<std::int32_t>(text().size());
    case wm::enable: invalidate(); return 0;
    default: return m_user.DefWindowProc(m_window, message, wparam, lparam);
    }
}

void Control::set_text(std::string_view text) { m_text = std::string(text); }

std::string Control::text() const { return m_text; }

std::uint32_t Control::style() const
{
    const Window* w = self();
    return w ? w->style : 0;
}

std::uint16_t Control::id() const
{
    const Window* w = self();
    return w ? w->id : 0;
}

std::uint16_t Control::parent() const { return m_user.GetParent(m_window); }

void Control::notify(std::uint16_t code)
{
    const std::uint16_t to = parent();
    // Without a parent the notification is dropped. Code 1 from window 0x0123 packs into lParam as
    // 0x00010123.
    if (to)
        m_user.SendMessage(to, wm::command, id(),
            static_cast<std::int32_t>((static_cast<std::uint32_t>(code) << 16) | m_window));
}

std::uint16_t Control::parent_colours(std::uint16_t dc, std::uint16_t kind)
{
    const std::uint16_t to = parent();
    if (!to)
        return 0;
    return static_cast<std::uint16_t>(m_user.SendMessage(to, wm::ctlcolor, dc,
        static_cast<std::int32_t>((static_cast<std::uint32_t>(kind) << 16) | m_window)));
}

void Control::paint_border() { paint_control_border(m_user, m_window); }

void Control::fill_field(ControlPainter& p, std::uint16_t dc, const Rect& r, std::uint16_t kind)
{
    if (const std::uint16_t brush = parent_colours(dc, kind))
        p.fill(r, brush);
    else
        p.fill(r, classic::white);
}

std::uint16_t Control::background_brush(std::uint16_t dc, std::uint16_t kind)
{
    Gdi& gdi = m_user.gdi();
    // Set before the parent is asked, because the other order would overwrite colours its handler
    // puts on the DC.
    gdi.SetTextColor(dc, 0x000000);
    gdi.SetBkColor(dc, 0xFFFFFF);
    // An answer that is_object rejects counts as none, so the fallbacks below still supply a
    // brush.
    if (const std::uint16_t brush = parent_colours(dc, kind); brush && gdi.is_object(brush))
        return brush;
    if (sculpted())
        return gdi.GetStockObject(stock::ltgray_brush);
    std::string name;
    // A parent class without a background brush falls through to white.
    if (m_user.GetClassName(parent(), name))
        if (const WindowClass* c = m_user.find_class(name); c && c->background)
            return c->background;
    return gdi.GetStockObject(stock::white_brush);
}

bool Control::sculpted() const
{
    const Window* w = self();
    return w && w->sculpted;
}

std::optional<std::string> Control::text_parameter(std::int32_t lparam) const
{
    GlobalMemory& memory = m_user.memory();
    const std::uint32_t pointer = static_cast<std::uint32_t>(lparam);
    // Checked before the read, so a pointer that maps to no block yields nullopt and never reaches
    // text_at.
    if (!memory.handle_of(pointer))
        return std::nullopt;
    return memory.text_at(pointer);
}

std::optional<std::uint32_t> Control::write_text_parameter(std::int32_t lparam, std::size_t capacity,
    std::string_view text) const
{
    GlobalMemory& memory = m_user.memory();
    const std::uint32_t pointer = static_cast<std::uint32_t>(lparam);
    if (!memory.handle_of(pointer))
        return std::nullopt;
    return memory.copy_text(pointer, capacity + 1, text);
}

void RegisterStandardControls(WindowManager& user)
{
    RegisterButtonClass(user);
    RegisterStaticClass(user);
    RegisterEditClass(user);
    RegisterListBoxClass(user);
    RegisterComboBoxClass(user);
    RegisterScrollBarClass(user);
}

} // namespace zorv
