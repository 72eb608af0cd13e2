// The German layout's virtual keys by physical key.

#include "platform/host/german_keys.h"

namespace zorv {

namespace {

struct KeyRow {
    std::uint8_t character;
    std::uint8_t vk;
    bool shifted;
};

// The characters that are not a digit or letter (those follow from their key codes).
constexpr KeyRow key_rows[] = {
    {' ', 32, false}, {'+', 187, false}, {',', 188, false}, {'-', 189, false}, {'.', 190, false},
    {'#', 191, false}, {'<', 226, false}, {0xDF, 219, false}, {0xE4, 222, false},
    {0xF6, 192, false}, {0xFC, 186, false},
    {'!', 49, true}, {'"', 50, true}, {0xA7, 51, true}, {'$', 52, true}, {'%', 53, true},
    {'&', 54, true}, {'/', 55, true}, {'(', 56, true}, {')', 57, true}, {'=', 48, true},
    {'?', 219, true}, {';', 188, true}, {':', 190, true}, {'_', 189, true}, {'*', 187, true},
    {'\'', 191, true}, {'>', 226, true}, {0xC4, 222, true}, {0xD6, 192, true}, {0xDC, 186, true},
};

} // namespace

std::optional<GermanKeystroke> german_keystroke(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return GermanKeystroke{c, false};
    if (c >= 'a' && c <= 'z')
        return GermanKeystroke{static_cast<std::uint8_t>(c - 'a' + 'A'), false};
    if (c >= 'A' && c <= 'Z')
        return GermanKeystroke{c, true};
    if (c == 8 || c == 9 || c == 13)
        return GermanKeystroke{c, false};
    // The quotation mark is Shift+2 on the keyboard, but typed texts leave it out.
    if (c == '"')
        return std::nullopt;
    for (const KeyRow& row : key_rows)
        if (row.character == c)
            return GermanKeystroke{row.vk, row.shifted};
    return std::nullopt;
}

std::uint8_t german_character(std::uint8_t vk, bool shifted)
{
    if (vk >= 'A' && vk <= 'Z')
        return shifted ? vk : static_cast<std::uint8_t>(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9' && !shifted)
        return vk;
    if (vk == ' ')
        return ' ';
    for (const KeyRow& row : key_rows)
        if (row.vk == vk && row.shifted == shifted)
            return row.character;
    return 0;
}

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
