#pragma once
// The 48-bit real format of the language's floating-point side: sign, 39-bit fraction with a
// hidden leading 1, 8-bit exponent biased by 129 (exponent byte 0 is the value 0). Operands of
// the basic operations, the comparisons and the rounding function pass through it, so results
// carry about twelve significant digits.

#include <array>
#include <cstdint>
#include <optional>

namespace zorv {

// Smallest magnitude the format holds, and the first one it cannot hold.
inline constexpr double real48_min = 0x1p-128;
inline constexpr double real48_limit = 0x1p127;

// x rounded to 40 significant bits, ties away from zero; magnitudes below 2^-128 become 0.
// Nothing when x is not finite or its rounded magnitude reaches 2^127.
std::optional<double> RealRound(double x);

// The six bytes of the format (little-endian: exponent byte first, sign in the top bit of the
// last byte), for a value that RealRound accepts; and back.
std::optional<std::array<std::uint8_t, 6>> to_real48(double x);
double from_real48(const std::array<std::uint8_t, 6>& bytes);

} // namespace zorv
