#pragma once
// USER: the clipboard. One window at a time holds it open; data is handed over in global
// memory blocks, which the clipboard then owns. Text lives on the host: the SDL window's
// clipboard when the backend has one, otherwise a store of this process.

#include "platform/kernel/global_memory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zorv {

namespace clipboard_format {
inline constexpr std::uint16_t text = 1;     // CF_TEXT, Windows-1252
inline constexpr std::uint16_t oem_text = 7; // CF_OEMTEXT, offered whenever text is
} // namespace clipboard_format

class Clipboard {
public:
    explicit Clipboard(GlobalMemory& memory) : m_memory(memory) {}

    // The host's clipboard text (UTF-8), nothing when the host keeps none; and the way to set
    // it (false when the host keeps none). Without them the text stays in this process.
    std::function<std::optional<std::string>()> host_text;
    std::function<bool(const std::string&)> set_host_text;

    // False when another window holds it open.
    bool OpenClipboard(std::uint16_t window);
    bool CloseClipboard();
    // Only while open: drops every format.
    bool EmptyClipboard();
    // Only while open and for CF_TEXT: takes the block's zero-terminated text; the block is
    // the clipboard's from then on. Returns the block, 0 when refused (the caller keeps it).
    std::uint16_t SetClipboardData(std::uint16_t format, std::uint16_t block);
    // Only while open: a block (owned by the clipboard) holding the text, 0 when there is none.
    std::uint16_t GetClipboardData(std::uint16_t format);
    bool IsClipboardFormatAvailable(std::uint16_t format) const;

    bool is_open() const { return m_open; }

private:
    std::optional<std::string> current_text() const; // Windows-1252
    void replace_owned_block(std::uint16_t block);

    GlobalMemory& m_memory;
    bool m_open = false;
    std::uint16_t m_owner = 0;
    std::optional<std::string> m_text; // the process's own store (Windows-1252)
    std::uint16_t m_block = 0;         // the block the clipboard owns
};

} // namespace zorv
