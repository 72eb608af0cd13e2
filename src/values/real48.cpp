#include "values/real48.h"

#include <bit>
#include <cmath>

namespace zorv {

std::optional<double> RealRound(double x)
{
    // Works on the bits of the double: every magnitude the format holds is a normal double,
    // so rounding to 40 significant bits adds half the weight of the lowest kept bit to the
    // magnitude and clears the 13 low bits (52 - 39 fraction bits); a carry out of the
    // fraction renormalises into the exponent by itself.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t sign = bits & (std::uint64_t{1} << 63);
    std::uint64_t magnitude = bits ^ sign;
    constexpr std::uint64_t exponent_mask = std::uint64_t{0x7FF} << 52;
    if ((magnitude & exponent_mask) == exponent_mask)
        return std::nullopt; // infinity or NaN
    // No rounding up to the smallest value: what lies below it is 0.
    if (magnitude < std::bit_cast<std::uint64_t>(real48_min))
        return 0.0;
    constexpr std::uint64_t dropped = (std::uint64_t{1} << 13) - 1;
    magnitude = (magnitude + (std::uint64_t{1} << 12)) & ~dropped;
    if (magnitude >= std::bit_cast<std::uint64_t>(real48_limit))
        return std::nullopt;
    return std::bit_cast<double>(magnitude | sign);
}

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
    std::uint64_t fraction_bits = significand & ((std::uint64_t{1} << 39) - 1);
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
    fraction_bits &= (std::uint64_t{1} << 39) - 1;
    double significand = static_cast<double>((std::uint64_t{1} << 39) | fraction_bits);
    double value = std::ldexp(significand, bytes[0] - 129 - 39);
    return (bytes[5] & 0x80) ? -value : value;
}

} // namespace zorv
