#pragma once
// The virtual-key codes of the German keyboard layout for the keys of a keyboard, named by
// their USB usage codes (the physical key, whatever layout the host has set).

#include <cstdint>
#include <optional>

namespace zorv {

// The virtual key of the key with USB usage `usage` (keyboard page); 0 for keys the layout
// gives no virtual key. Text comes separately, from the host's own layout.
std::uint8_t german_virtual_key(int usage);

// A character as a key of the German layout: its virtual key, pressed with Shift or without.
struct GermanKeystroke {
    std::uint8_t vk = 0;
    bool shifted = false;
};
// The keystroke that types a Windows-1252 character: digits, letters, blank, Backspace, Tab,
// Enter and the punctuation and umlauts of the German keyboard; nullopt for any other.
std::optional<GermanKeystroke> german_keystroke(std::uint8_t character);
// The printable character (32 and up) a key of the German layout types, with or without
// Shift; 0 for a key that types none (Enter, Backspace and Tab come as control characters).
std::uint8_t german_character(std::uint8_t vk, bool shifted);

} // namespace zorv
