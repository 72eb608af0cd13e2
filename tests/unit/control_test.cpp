#include "control_fixture.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

TEST(Control, Smoke)
{
    TestRun r{L(t::declare, "a%,n%"), L(t::assign, "n%=3"), L(t::while_, "n%"), L(t::inc, "a%"),
        L(t::dec, "n%"), L(t::wend)};
    EXPECT_EQ(r.run(), 0) << testing::PrintToString(r.boxes());
    EXPECT_EQ(r.integer("A%"), 3);
}

} // namespace
} // namespace zorv::test
