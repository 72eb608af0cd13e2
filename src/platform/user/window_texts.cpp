// Window texts, the window bytes, and the messages that hand texts and buffers over in
// global memory.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"

#include "platform/kernel/global_memory.h"
#include "platform/kernel/oem_codepage.h"
#include "platform/user/clipboard.h"
#include "platform/user/control_messages.h"
#include "platform/user/controls/control.h"

#include <algorithm>

namespace zorv {

using namespace window_internal;

namespace {

// Texts, window data and shared services are reached here by window handle, and a handle that
// finds no window yields an empty or zero result. A window with a Control keeps its text there,
// any other in its own text field. Words and longs share the extra bytes, low byte first, and the
// negative indexes below name fields of the window instead. The two sending methods pass a text
// through a locked global block that lives only as long as the SendMessage call.
constexpr int gww_id = -12;
constexpr int gww_hwndparent = -8;
constexpr int gwl_style = -16;
constexpr int gwl_exstyle = -20;

} // namespace

// Null means either no such window or a window without a control. The window keeps its share of
// the ownership, so the pointer should not be stored.
Control* WindowManager::control_of(std::uint16_t window) const
{
    const Window* w = find(window);
    return w ? w->control.get() : nullptr;
}

bool WindowManager::SetWindowText(std::uint16_t window, std::string_view text)
{
    Window* w = find(window);
    if (!w)
        return false;
    // The copied shared_ptr keeps the control alive through set_text, even if the window lets go
    // of it meanwhile.
    if (std::shared_ptr<Control> c = w->control) {
        c->set_text(text);
        InvalidateRect(window, nullptr, true);
        return true;
    }
    // Only a window without a control has its text cut to 255 characters here.
    w->text = std::string(text.substr(0, 255));
    // A top-level window's text is shown by its frame, so the frame is drawn; other windows
    // repaint their client area.
    if (is_top_level(*w))
        draw_frame(window);
    else
        InvalidateRect(window, nullptr, true);
    return true;
}

std::string WindowManager::GetWindowText(std::uint16_t window) const
{
    const Window* w = find(window);
    if (!w)
        return std::string();
    if (w->control)
        return w->control->text();
    return w->text;
}

std::uint16_t WindowManager::GetWindowWord(std::uint16_t window, int index) const
{
    const Window* w = find(window);
    if (!w)
        return 0;
    if (index == gww_id)
        return w->id;
    // One index serves two relations: a child window answers with its parent, any other with its
    // owner.
    if (index == gww_hwndparent)
        return (w->style & ws::child) ? w->parent : w->owner;
    // The whole word must lie inside the extra bytes: with 4 of them, index 2 is the last valid
    // one and 3 gives 0. Negative indexes are refused before the cast would make them huge.
    if (index < 0 || static_cast<std::size_t>(index) + 2 > w->extra.size())
        return 0;
    const auto i = static_cast<std::size_t>(index);
    return static_cast<std::uint16_t>(w->extra[i] | (w->extra[i + 1] << 8));
}

std::uint16_t WindowManager::SetWindowWord(std::uint16_t window, int index, std::uint16_t value)
{
    Window* w = find(window);
    if (!w)
        return 0;
    const std::uint16_t old = GetWindowWord(window, index);
    if (index == gww_id) {
        w->id = value;
        return old;
    }
    // gww_hwndparent can be read but not set: being negative, it ends here with 0 and no change.
    if (index < 0 || static_cast<std::size_t>(index) + 2 > w->extra.size())
        return 0;
    const auto i = static_cast<std::size_t>(index);
    w->extra[i] = static_cast<std::uint8_t>(value);
    w->extra[i + 1] = static_cast<std::uint8_t>(value >> 8);
    return old;
}

std::int32_t WindowManager::GetWindowLong(std::uint16_t window, int index) const
{
    const Window* w = find(window);
    if (!w)
        return 0;
    if (index == gwl_style)
        return static_cast<std::int32_t>(w->style);
    if (index == gwl_exstyle)
        return static_cast<std::int32_t>(w->ex_style);
    if (index < 0 || static_cast<std::size_t>(index) + 4 > w->extra.size())
        return 0;
    // The word at `index` is the low half. The high half is widened to unsigned before the shift,
    // so a set top bit does not overflow an int.
    return static_cast<std::int32_t>(GetWindowWord(window, index)
        | (static_cast<std::uint32_t>(GetWindowWord(window, index + 2)) << 16));
}

std::int32_t WindowManager::SetWindowLong(std::uint16_t window, int index, std::int32_t value)
{
    Window* w = find(window);
    if (!w)
        return 0;
    const std::int32_t old = GetWindowLong(window, index);
    if (index == gwl_style) {
        paint_held_frames(nullptr); // a frame held back shows the style it was asked with
        // The style is stored as given; no message is sent and nothing is redrawn for the new
        // value.
        w->style = static_cast<std::uint32_t>(value);
        return old;
    }
    if (index == gwl_exstyle) {
        w->ex_style = static_cast<std::uint32_t>(value);
        return old;
    }
    // Checked for all four bytes before the first write, so a long is never half stored.
    // 0x12345678 goes in as the words 0x5678 and 0x1234.
    if (index < 0 || static_cast<std::size_t>(index) + 4 > w->extra.size())
        return 0;
    SetWindowWord(window, index, static_cast<std::uint16_t>(value));
    SetWindowWord(window, index + 2, static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16));
    return old;
}

// A memory that was set from outside comes first; otherwise one is made on first use and kept.
GlobalMemory& WindowManager::memory()
{
    if (m_memory)
        return *m_memory;
    if (!m_own_memory)
        m_own_memory = std::make_unique<GlobalMemory>();
    return *m_own_memory;
}

Clipboard& WindowManager::clipboard()
{
    if (m_clipboard)
        return *m_clipboard;
    // The clipboard is built on memory(), so it works with the same global memory as the text
    // messages.
    if (!m_own_clipboard)
        m_own_clipboard = std::make_unique<Clipboard>(memory());
    return *m_own_clipboard;
}

const OemCodePage& WindowManager::oem_code_page()
{
    if (m_oem)
        return *m_oem;
    if (!m_own_oem)
        m_own_oem = std::make_unique<OemCodePage>();
    return *m_own_oem;
}

// The receiver must copy the text while it handles the message, as the block is freed on return. A
// failed allocation gives -1, which looks the same as a handler's own -1.
std::int32_t WindowManager::send_text(std::uint16_t window, std::uint16_t message, std::uint16_t wparam,
    std::string_view text)
{
    GlobalMemory& m = memory();
    const std::uint16_t block = m.GlobalAlloc(0, static_cast<std::uint32_t>(text.size() + 1));
    if (!block)
        return -1;
    const std::uint32_t pointer = m.GlobalLock(block);
    m.copy_text(pointer, text.size() + 1, text);
    const std::int32_t result = SendMessage(window, message, wparam, static_cast<std::int32_t>(pointer));
    m.GlobalUnlock(block);
    m.GlobalFree(block);
    return result;
}

std::int32_t WindowManager::send_for_text(std::uint16_t window, std::uint16_t message, std::uint16_t wparam,
    std::size_t capacity, std::string& text)
{
    text.clear();
    GlobalMemory& m = memory();
    // One byte more than the capacity leaves room for a closing zero. The minimum of 2 matters for
    // a capacity of 0, because em::getline needs a whole word in the buffer.
    const std::uint32_t size = static_cast<std::uint32_t>(std::max<std::size_t>(capacity + 1, 2));
    const std::uint16_t block = m.GlobalAlloc(0, size);
    if (!block)
        return -1;
    const std::uint32_t pointer = m.GlobalLock(block);
    // This message reads the buffer's size from its first word, low byte first: a capacity of 300
    // is stored as 0x2C, 0x01.
    if (message == em::getline) {
        std::uint8_t* first = m.resolve(pointer, 2);
        first[0] = static_cast<std::uint8_t>(capacity);
        first[1] = static_cast<std::uint8_t>(capacity >> 8);
    }
    const std::int32_t result = SendMessage(window, message, wparam, static_cast<std::int32_t>(pointer));
    if (result > 0) {
        const std::uint8_t* bytes = m.resolve(pointer, size);
        // The result is taken as the number of characters but held to the block's size: with a
        // capacity of 10, an answer of 500 copies 11 bytes. Zero or a negative result leaves the
        // text empty.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(result), size);
        text.assign(reinterpret_cast<const char*>(bytes), n);
    }
    m.GlobalUnlock(block);
    m.GlobalFree(block);
    return result;
}

} // namespace zorv
