#pragma once
// Names of the system-variable tokens. Names carry the type character of their value
// ("%MOUSEX"); a script may read a variable with any type character.

#include <cstdint>
#include <span>
#include <string_view>

namespace zorv {

struct SystemVariableInfo {
    std::uint8_t token;
    const char* name;
};

std::span<const SystemVariableInfo> system_variable_table();
// "%MOUSEX" for 137; empty for an unknown token.
std::string_view system_variable_name(std::uint8_t token);

} // namespace zorv
