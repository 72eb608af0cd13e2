#pragma once
// The 48-bit real format of the language's floating-point side: sign, 39-bit fraction with a
// hidden leading 1, 8-bit exponent biased by 129 (exponent byte 0 is the value 0). Operands of
// the basic operations, the comparisons and the rounding function pass through it, so results
// carry about twelve significant digits.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

namespace zorv {

// Smallest magnitude the format holds, and the first one it cannot hold.
inline constexpr double real48_min = 0x1p-128;
inline constexpr double real48_limit = 0x1p127;

// x rounded to 40 significant bits, ties away from zero; magnitudes below 2^-128 become 0.
// Nothing when x is not finite or its rounded magnitude reaches 2^127.
[[gnu::always_inline]] inline std::optional<double> RealRound(double x)
{
    // Works on the bits of the double: every magnitude the format holds is a normal double,
    // so rounding to 40 significant bits adds half the weight of the lowest kept bit to the
    // magnitude and clears the 13 low bits (52 - 39 fraction bits); a carry out of the
    // fraction renormalises into the exponent by itself.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t sign = bits & (std::uint64_t{1} << 63);
    std::uint64_t magnitude = bits ^ sign;
    constexpr std::uint64_t exponent_mask = std::uint64_t{0x7FF} << 52;
    constexpr std::uint64_t dropped = (std::uint64_t{1} << 13) - 1;
    constexpr std::uint64_t min_bits = std::bit_cast<std::uint64_t>(real48_min);
    constexpr std::uint64_t limit_bits = std::bit_cast<std::uint64_t>(real48_limit);
    // Most values met (integers below 2^40, values rounded before) already fit in 40 bits and
    // lie inside the range: they come back as they are, with one mask and one range compare.
    if ((magnitude & dropped) == 0 && magnitude - min_bits < limit_bits - min_bits)
        return x;
    if ((magnitude & exponent_mask) == exponent_mask)
        return std::nullopt; // infinity or NaN
    // No rounding up to the smallest value: what lies below it is 0.
    if (magnitude < min_bits)
        return 0.0;
    magnitude = (magnitude + (std::uint64_t{1} << 12)) & ~dropped;
    if (magnitude >= limit_bits)
        return std::nullopt;
    return std::bit_cast<double>(magnitude | sign);
}

// The six bytes of the format (little-endian: exponent byte first, sign in the top bit of the
// last byte), for a value that RealRound accepts; and back.
std::optional<std::array<std::uint8_t, 6>> to_real48(double x);
double from_real48(const std::array<std::uint8_t, 6>& bytes);

} // namespace zorv
