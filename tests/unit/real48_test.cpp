#include "values/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace zorv {
namespace {

TEST(Real48, RoundsTo40SignificantBitsTiesAwayFromZero)
{
    const double ulp_at_one = 0x1p-39; // 40 significant bits: 1 + 39 fraction bits
    struct Case {
        const char* what;
        double in;
        double out;
    } cases[] = {
        {"exact", 1.5, 1.5},
        {"zero", 0.0, 0.0},
        {"below half an ulp", 1.0 + ulp_at_one * 0.49, 1.0},
        {"above half an ulp", 1.0 + ulp_at_one * 0.51, 1.0 + ulp_at_one},
        {"tie rounds up", 1.0 + ulp_at_one * 0.5, 1.0 + ulp_at_one},
        {"negative tie rounds down", -(1.0 + ulp_at_one * 0.5), -(1.0 + ulp_at_one)},
        {"carry renormalises", 2.0 - ulp_at_one * 0.5, 2.0},
        {"0.1", 0.1, 0.10000000000002274},
        {"smallest value", 0x1p-128, 0x1p-128},
        {"below the smallest value", 0x1p-129, 0.0},
        {"just below the smallest value does not round up", 0x1p-128 * (1 - 0x1p-45), 0.0},
        {"negative tiny", -0x1p-130, 0.0},
        {"largest value", 0x1p127 - 0x1p87, 0x1p127 - 0x1p87},
    };
    for (const auto& c : cases) {
        auto r = RealRound(c.in);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(*r, c.out) << c.what;
    }
}

// The rounding written out with frexp and ldexp, as a reference for the bit-level one.
std::optional<double> reference_round(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    double magnitude = std::fabs(x);
    if (magnitude < real48_min)
        return 0.0;
    int exponent = 0;
    double fraction = std::frexp(magnitude, &exponent);
    double rounded = std::ldexp(std::round(std::ldexp(fraction, 40)), exponent - 40);
    if (rounded >= real48_limit)
        return std::nullopt;
    return std::copysign(rounded, x);
}

TEST(Real48, AgreesWithTheReferenceRoundingOnRandomBitPatterns)
{
    std::mt19937_64 random(48);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        // Half of the draws near the ties and the edges: low 13 bits around 0x1000, exponents
        // near the limits of the format.
        if (i % 2)
            bits = (bits & ~std::uint64_t{0x1FFF}) | (0xFFE + (bits >> 60) % 4);
        if (i % 5 == 0)
            bits = (bits & ~(std::uint64_t{0x7FF} << 52)) | (std::uint64_t{1023 + 126 + (bits >> 61) % 2} << 52);
        if (i % 7 == 0)
            bits = (bits & ~(std::uint64_t{0x7FF} << 52)) | (std::uint64_t{1023 - 129 + (bits >> 61) % 3} << 52);
        double x;
        std::memcpy(&x, &bits, sizeof x);
        auto got = RealRound(x);
        auto want = reference_round(x);
        ASSERT_EQ(got.has_value(), want.has_value()) << std::hexfloat << x;
        if (got) {
            ASSERT_EQ(std::memcmp(&*got, &*want, sizeof x), 0) << std::hexfloat << x << " " << *got;
        }
    }
}

// The values that pass through unchanged: integers, values whose significand already fits in
// 40 bits, and zeros, up to and across the edges of the range.
TEST(Real48, AgreesWithTheReferenceRoundingOnIntegersAndExactValues)
{
    std::mt19937_64 random(40);
    auto check = [](double x) {
        auto got = RealRound(x);
        auto want = reference_round(x);
        ASSERT_EQ(got.has_value(), want.has_value()) << std::hexfloat << x;
        if (got) {
            ASSERT_EQ(std::memcmp(&*got, &*want, sizeof x), 0) << std::hexfloat << x << " " << *got;
        }
    };
    for (double x : {0.0, -0.0, 1.0, -1.0, 0x1p40 - 1, 0x1p40 + 1, -(0x1p41 - 1), 0x1p-128,
                     -0x1p-128, 0x1p-128 - 0x1p-180, 0x1p127 - 0x1p87, -(0x1p127 - 0x1p87), 0x1p127})
        check(x);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        // Integers of up to 42 bits, so some need rounding.
        auto n = static_cast<std::int64_t>(bits >> 22) - (std::int64_t{1} << 41);
        check(static_cast<double>(n >> (bits % 30)));
        // A significand with the low 13 bits clear and any exponent, finite or not.
        std::uint64_t exact = bits & ~std::uint64_t{0x1FFF};
        double x;
        std::memcpy(&x, &exact, sizeof x);
        check(x);
    }
}

TEST(Real48, MagnitudesFrom2To127AreNotRepresentable)
{
    EXPECT_FALSE(RealRound(0x1p127));
    EXPECT_FALSE(RealRound(-1e300));
    EXPECT_FALSE(RealRound(0x1p127 - 0x1p86)); // rounds up to 2^127
    EXPECT_FALSE(RealRound(INFINITY));
    EXPECT_FALSE(RealRound(NAN));
}

TEST(Real48, ByteFormRoundTrips)
{
    auto one = to_real48(1.0);
    ASSERT_TRUE(one);
    EXPECT_EQ((*one)[0], 129); // exponent bias 129, hidden leading 1
    EXPECT_EQ((*one)[5], 0);
    auto minus_half = to_real48(-0.5);
    ASSERT_TRUE(minus_half);
    EXPECT_EQ((*minus_half)[0], 128);
    EXPECT_EQ((*minus_half)[5], 0x80);
    for (double x : {0.0, 1.0, -0.5, 0.1, 3.141592653589793, 1e38, -2.9e-39, 123456.789}) {
        auto bytes = to_real48(x);
        ASSERT_TRUE(bytes) << x;
        EXPECT_EQ(from_real48(*bytes), *RealRound(x)) << x;
    }
    EXPECT_FALSE(to_real48(1e39));
}

} // namespace
} // namespace zorv
