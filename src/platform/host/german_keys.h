#pragma once
// The virtual-key codes of the German keyboard layout for the keys of a keyboard, named by
// their USB usage codes (the physical key, whatever layout the host has set).

#include <cstdint>

namespace zorv {

// The virtual key of the key with USB usage `usage` (keyboard page); 0 for keys the layout
// gives no virtual key. Text comes separately, from the host's own layout.
std::uint8_t german_virtual_key(int usage);

} // namespace zorv
