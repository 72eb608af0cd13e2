// The German layout's virtual keys by physical key.

#include "platform/host/german_keys.h"

namespace zorv {

std::uint8_t german_virtual_key(int usage)
{
    if (usage >= 4 && usage <= 29) {
        // Letters: Y and Z trade places on the German keyboard.
        const char letter = static_cast<char>('A' + (usage - 4));
        return static_cast<std::uint8_t>(letter == 'Y' ? 'Z' : letter == 'Z' ? 'Y' : letter);
    }
    if (usage >= 30 && usage <= 38)
        return static_cast<std::uint8_t>('1' + (usage - 30));
    if (usage >= 58 && usage <= 69)
        return static_cast<std::uint8_t>(0x70 + (usage - 58)); // F1..F12
    if (usage >= 89 && usage <= 97)
        return static_cast<std::uint8_t>(0x61 + (usage - 89)); // numeric pad 1..9
    switch (usage) {
    case 39: return '0';
    case 40: return 0x0D; // Enter
    case 41: return 0x1B; // Escape
    case 42: return 0x08; // Backspace
    case 43: return 0x09; // Tab
    case 44: return 0x20; // Space
    case 45: return 0xDB; // ß
    case 46: return 0xDD; // ´
    case 47: return 0xBA; // Ü
    case 48: return 0xBB; // +
    case 49: return 0xBF; // #
    case 50: return 0xBF; // # (ISO keyboards)
    case 51: return 0xC0; // Ö
    case 52: return 0xDE; // Ä
    case 53: return 0xDC; // ^
    case 54: return 0xBC; // ,
    case 55: return 0xBE; // .
    case 56: return 0xBD; // -
    case 57: return 0x14; // Caps Lock
    case 70: return 0x2C; // Print Screen
    case 71: return 0x91; // Scroll Lock
    case 72: return 0x13; // Pause
    case 73: return 0x2D; // Insert
    case 74: return 0x24; // Home
    case 75: return 0x21; // Page Up
    case 76: return 0x2E; // Delete
    case 77: return 0x23; // End
    case 78: return 0x22; // Page Down
    case 79: return 0x27; // Right
    case 80: return 0x25; // Left
    case 81: return 0x28; // Down
    case 82: return 0x26; // Up
    case 83: return 0x90; // Num Lock
    case 84: return 0x6F; // numeric pad /
    case 85: return 0x6A; // numeric pad *
    case 86: return 0x6D; // numeric pad -
    case 87: return 0x6B; // numeric pad +
    case 88: return 0x0D; // numeric pad Enter
    case 98: return 0x60; // numeric pad 0
    case 99: return 0x6E; // numeric pad ,
    case 100: return 0xE2; // <
    case 101: return 0x5D; // Application
    case 224:
    case 228: return 0x11; // Ctrl
    case 225:
    case 229: return 0x10; // Shift
    case 226:
    case 230: return 0x12; // Alt, Alt Gr
    case 227: return 0x5B; // left Windows key
    case 231: return 0x5C; // right Windows key
    default: return 0;
    }
}

} // namespace zorv
