/*
 * Converts a double to the six stored bytes and back. RealRound runs first, so the bit work sees
 * only values already rounded to 40 bits and within range.
 */
#include "values/real48.h"

#include <bit>
#include <cmath>

namespace zorv {

std::optional<std::array<std::uint8_t, 6>> to_real48(double x)
{
    auto rounded = RealRound(x);
    if (!rounded)
        return std::nullopt;
    std::array<std::uint8_t, 6> bytes{};
    if (*rounded == 0.0)
        return bytes;
    int exponent = 0;
    double fraction = std::frexp(std::fabs(*rounded), &exponent); // 0.1f × 2^exponent
    // Value = 1.f × 2^(E - 129), so E = exponent - 1 + 129.
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 40)); // 1 f (40 bits)
    // Drops the leading 1, which is implied, and so frees the top bit of the last byte for the
    // sign.
    std::uint64_t fraction_bits = significand & ((std::uint64_t{1} << 39) - 1);
    // For 1.0, frexp gives 0.5 and exponent 1, so this byte is 129. Nonzero values give 1 to 255,
    // which keeps 0 for zero.
    bytes[0] = static_cast<std::uint8_t>(exponent + 128);
    for (int i = 0; i < 5; ++i)
        bytes[static_cast<std::size_t>(1 + i)] = static_cast<std::uint8_t>(fraction_bits >> (8 * i));
    if (*rounded < 0)
        bytes[5] |= 0x80;
    return bytes;
}

double from_real48(const std::array<std::uint8_t, 6>& bytes)
{
    if (bytes[0] == 0)
        return 0.0;
    std::uint64_t fraction_bits = 0;
    for (int i = 4; i >= 0; --i)
        fraction_bits = (fraction_bits << 8) | bytes[static_cast<std::size_t>(1 + i)];
    // Removes the sign bit that came in with the last byte.
    fraction_bits &= (std::uint64_t{1} << 39) - 1;
    double significand = static_cast<double>((std::uint64_t{1} << 39) | fraction_bits);
    double value = std::ldexp(significand, bytes[0] - 129 - 39);
    return (bytes[5] & 0x80) ? -value : value;
}

} // namespace zorv
