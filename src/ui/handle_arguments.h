#pragma once
// Arguments and results of the window, control and input functions: window handles from the
// low 16 bits of an argument's long form, numbers from its integer form, and integer or text
// results.

#include "core/interpreter.h"
#include "values/scanner.h"

#include <cstdint>
#include <string_view>

namespace zorv::handle_args {

inline std::uint16_t window(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return static_cast<std::uint16_t>(in.reg.long_int);
}

inline std::int16_t number(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return in.reg.integer;
}

inline Text text(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_text);
    return in.reg.text;
}

// Value kind 2: the dispatcher fills the integer register from the long one.
inline void integer_result(Interpreter& in, std::int32_t value)
{
    in.reg.long_int = value;
    in.reg.floating = value;
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

inline void text_result(Interpreter& in, std::string_view text)
{
    in.reg.text = Text(text.substr(0, Text::capacity));
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

} // namespace zorv::handle_args
