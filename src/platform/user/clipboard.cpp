/*
 * Carries text between global memory blocks in the ANSI code page and the host's clipboard in
 * UTF-8, with m_text as the store when the host takes none. Setting, getting and emptying need
 * OpenClipboard first. The clipboard owns one block at a time, the last one set or handed out, so
 * a handle from GetClipboardData lasts only until the next successful set or get, or until the
 * clipboard is emptied.
 */
#include "platform/user/clipboard.h"

#include "platform/kernel/codepage.h"

#include <cstring>

namespace zorv {

bool Clipboard::OpenClipboard(std::uint16_t window)
{
    // The window that holds it open may open it again.
    if (m_open && m_owner != window)
        return false;
    m_open = true;
    m_owner = window;
    return true;
}

bool Clipboard::CloseClipboard()
{
    if (!m_open)
        return false;
    m_open = false;
    m_owner = 0;
    return true;
}

bool Clipboard::EmptyClipboard()
{
    if (!m_open)
        return false;
    m_text.reset();
    if (set_host_text)
        set_host_text("");
    replace_owned_block(0);
    return true;
}

void Clipboard::replace_owned_block(std::uint16_t block)
{
    // Setting the block already owned must not free it.
    if (m_block && m_block != block)
        m_memory.GlobalFree(m_block);
    m_block = block;
}

std::uint16_t Clipboard::SetClipboardData(std::uint16_t format, std::uint16_t block)
{
    if (!m_open || format != clipboard_format::text)
        return 0;
    const std::uint32_t size = m_memory.GlobalSize(block);
    const std::uint8_t* bytes = size ? m_memory.resolve(m_memory.GlobalLock(block), size) : nullptr;
    if (!bytes)
        return 0;
    // Bounded by the block's size, so text without a terminator ends with the block.
    std::string text(reinterpret_cast<const char*>(bytes), ::strnlen(reinterpret_cast<const char*>(bytes), size));
    m_memory.GlobalUnlock(block);
    // Once the host has the text, the own copy is dropped; otherwise current_text could later fall
    // back to a stale one.
    if (!set_host_text || !set_host_text(ansi_to_utf8(text)))
        m_text = text;
    else
        m_text.reset();
    replace_owned_block(block);
    return block;
}

std::optional<std::string> Clipboard::current_text() const
{
    // Empty host text counts as no text; m_text is used only when the host gives no answer.
    if (host_text)
        if (auto t = host_text())
            return t->empty() ? std::nullopt : std::optional<std::string>(utf8_to_ansi(*t));
    return m_text;
}

std::uint16_t Clipboard::GetClipboardData(std::uint16_t format)
{
    if (!m_open || (format != clipboard_format::text && format != clipboard_format::oem_text))
        return 0;
    auto text = current_text();
    if (!text)
        return 0;
    std::uint16_t block = m_memory.GlobalAlloc(0, static_cast<std::uint32_t>(text->size() + 1));
    std::uint8_t* bytes = block ? m_memory.resolve(m_memory.GlobalLock(block), static_cast<std::uint32_t>(text->size() + 1)) : nullptr;
    if (!bytes) {
        if (block)
            m_memory.GlobalFree(block);
        return 0;
    }
    std::memcpy(bytes, text->data(), text->size());
    m_memory.GlobalUnlock(block);
    replace_owned_block(block);
    return block;
}

bool Clipboard::IsClipboardFormatAvailable(std::uint16_t format) const
{
    if (format != clipboard_format::text && format != clipboard_format::oem_text)
        return false;
    return current_text().has_value();
}

} // namespace zorv
