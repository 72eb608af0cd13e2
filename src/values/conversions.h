#pragma once
// Small conversions that many statements and functions share.

#include "core/text.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

// Windows-1252 upper case: a-z, 0xE0-0xF6, 0xF8-0xFE; every other byte unchanged.
inline std::uint8_t upper_byte(std::uint8_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<std::uint8_t>(c - 0x20);
    return c;
}
Text UpperText(std::string_view text);
// Removes every character below 33 from both ends.
Text TrimBlanks(std::string_view text);
std::string_view trim_blanks_view(std::string_view text);
// TrimBlanks for argument text: a declared-function call without arguments ends in the two
// bytes of its line index, which may be below 33; those are never cut off.
std::string_view trim_argument_view(std::string_view text);
// True when a byte after "@" starts a declared-function call (no built-in, no parameter
// function), so two line-index bytes follow it.
bool is_declared_marker(std::uint8_t token);
// 1-based position of the separator outside quotes and at parenthesis depth 0; 0 when none.
std::size_t FindSeparator(char separator, std::string_view text);
// Every occurrence replaced, left to right, without rescanning; cut at 255. An empty pattern
// leaves the text unchanged.
Text ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);
inline std::int16_t BoolValue(double x) { return x != 0 ? 1 : 0; }
// 0 when |x| > 2147483647, otherwise truncated toward zero.
std::int32_t FloatToLong(double x);
// A colour argument as a Windows colour reference (15-bit colours unless true colour is on).
std::uint32_t ColourValue(std::int32_t v, bool true_colour);
std::uint32_t RasterOp(std::int32_t mode);
// Decimal, right-aligned in at least `width` characters; never longer than 255.
Text LongToText(std::int32_t v, int width);
// Fixed-point with `decimals` digits (exponent form for negative decimals, or when the fixed
// form would not fit in a text), right-aligned in at least `width` characters.
Text FloatToText(double x, int decimals, int width);

// The reading of a number in the argument text: a decimal integer that fits 32 bits.
std::optional<std::int32_t> parse_long(std::string_view text);
// Any decimal number: sign, digits, fraction, exponent.
std::optional<double> parse_float(std::string_view text);

} // namespace zorv
