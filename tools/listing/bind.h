#pragma once
// Binding a compiled program to the runtime: the runtime's bytes, then the program, then the
// trailer the loader looks for (its magic and the program's offset, 32-bit little-endian).

#include <optional>
#include <string>

namespace zorv::tools {

// The bound executable, or nothing with `error` set. A runtime that already carries a bound
// program is taken without it.
std::optional<std::string> bind_program(const std::string& runtime, const std::string& program,
    std::string& error);

} // namespace zorv::tools
