#pragma once
// The bitmap statements: BMP files drawn into the main window (or onto the page while
// printing), the memory bitmap, copies and stretches of the window onto itself, and the window
// saved as a BMP file; and the system variables of the last picture read.

#include "core/interpreter.h"

namespace zorv {

// The memory bitmap of MLOADBMP: a memory DC, the picture selected into it and what it held.
struct MemoryBitmap : Module {
    std::uint16_t dc = 0;
    std::uint16_t bitmap = 0;
    std::uint16_t previous = 0;
    void on_end(Interpreter& in, int exit_code) override;
};

void register_bitmap_handlers(HandlerTables& tables);

} // namespace zorv
