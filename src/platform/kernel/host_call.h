#pragma once
// Calls a function of a host shared library with C types: "%" int16_t, "&" int32_t, "#" a
// pointer; the result as int16_t ("%") or int32_t (anything else), returned sign-extended.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zorv {

struct HostArgument {
    char type = '&';           // '%', '&' or '#'
    std::int32_t number = 0;   // '%' and '&'
    void* pointer = nullptr;   // '#'
};

// False when the call cannot be prepared (libffi refuses the signature).
bool CallHostFunction(const void* function, const std::vector<HostArgument>& arguments, char result_type,
    std::int32_t& result);

} // namespace zorv
