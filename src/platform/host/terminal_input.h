#pragma once
// The keyboard of a terminal (--stdio=ansi): the terminal in raw mode, so that keys come one
// by one without echo, restored on every way out of the process; and the bytes it sends read
// back as keys: characters in UTF-8, Backspace, Enter, and the escape sequences of the arrow,
// editing and function keys.

#include "platform/host/scripted_input.h"

#include <optional>

namespace zorv {

// Puts the terminal on `fd` into raw mode while it lives (nothing when `fd` is no terminal).
// The terminal's settings come back when it goes, at exit, and on the signals that end the
// process.
class RawTerminal {
public:
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

// Reads the next key from `fd`: waits for one when `blocking`, else nothing when no byte is
// waiting. `eof` is set when the input has ended.
class TerminalKeys {
public:
    std::optional<ScriptEvent> read(int fd, bool blocking, bool& eof);

private:
    bool m_after_cr = false;
};

} // namespace zorv
