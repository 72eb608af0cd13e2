#pragma once
// Names of the built-in function tokens. Names carry their "@".

#include <cstdint>
#include <span>
#include <string_view>

namespace zorv {

struct FunctionInfo {
    std::uint8_t token;
    const char* name;
    // False for the functions that read no argument text of their own (@PI): their call is
    // "@" and the token, with no closing ")".
    bool has_arguments = true;
};

std::span<const FunctionInfo> function_table();
// "@PLUS" for 129; empty for a token without a built-in function.
std::string_view function_name(std::uint8_t token);
// Whether the function reads arguments; true for a token without a built-in function.
bool function_has_arguments(std::uint8_t token);

} // namespace zorv
