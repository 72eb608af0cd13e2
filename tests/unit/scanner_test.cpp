#include "control_fixture.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

struct Scan {
    const char* args;
    char separator;
    const char* text;      // text register after the scan
    ValueKind kind;
    std::int32_t long_int;
    char last_separator;
    bool end_of_list;
    const char* rest;      // argument text left
};

TEST(Scanner, SplitsAndEvaluatesOneArgument)
{
    const Scan cases[] = {
        {"1;2,3", 'p', "1", ValueKind::long_int, 1, ';', false, "2,3"},
        {"3", 'p', "3", ValueKind::long_int, 3, ' ', true, "3"},
        {"\"a,b\",c%", 'p', "a,b", ValueKind::text, 0, ',', false, "c%"},
        {"x(1,2),3", ',', "X(1,2)", ValueKind::text, 0, ',', false, "3"},
        {"7", ' ', "7", ValueKind::long_int, 7, ' ', false, ""},
        {"2.75", ' ', "2.75", ValueKind::floating, 0, ' ', false, ""},
        // With "-" as separator a leading "-" is a sign: LINE 0,-5-100,100 takes -5.
        {"-5-100,100", '-', "-5", ValueKind::long_int, -5, '-', false, "100,100"},
        {"5-100", '-', "5", ValueKind::long_int, 5, '-', false, "100"},
        {"\"x\\ny\\.\"", ' ', "x\ry\\", ValueKind::text, 0, ' ', false, ""},
    };
    for (const auto& c : cases) {
        TestRun r{};
        r.in.args = Text(c.args);
        r.in.reg.end_of_list = false;
        ScanArgument(r.in, c.separator, 0);
        SCOPED_TRACE(c.args);
        EXPECT_EQ(r.in.reg.text.view(), c.text);
        EXPECT_EQ(r.in.reg.kind, c.kind);
        if (c.kind != ValueKind::text) {
            EXPECT_EQ(r.in.reg.long_int, c.long_int);
        }
        EXPECT_EQ(r.in.reg.last_separator, c.last_separator);
        EXPECT_EQ(r.in.reg.end_of_list, c.end_of_list);
        EXPECT_EQ(r.in.args.view(), c.rest);
    }
}

TEST(Scanner, FunctionCallConsumesItsSeparatorAndEndsAList)
{
    TestRun r{};
    // @PLUS(1,2), then the list separator and nothing after it: the list is exhausted.
    r.in.args = Text("@\x81" "1,2),");
    r.in.reg.end_of_list = false;
    ScanArgument(r.in, 'p', 0);
    EXPECT_EQ(r.in.reg.long_int, 3);
    EXPECT_EQ(r.in.reg.integer, 3);
    EXPECT_EQ(r.in.reg.floating, 3.0);
    EXPECT_EQ(r.in.reg.text.view(), "2"); // a numeric result leaves the last scanned text
    EXPECT_TRUE(r.in.reg.end_of_list);
    EXPECT_TRUE(r.in.args.empty());
}

TEST(Scanner, VariablesFollowTheHighestNumberRule)
{
    TestRun r{};
    r.in.variables.integers.add("A%");
    r.in.variables.integers.add("A%");
    *r.in.variables.integers.find("A%") = 9;
    r.in.variables.integers.at(1).value = 1;
    r.in.args = Text("a%");
    ScanArgument(r.in, ' ', 0);
    EXPECT_EQ(r.in.reg.integer, 9);
    EXPECT_EQ(r.in.reg.text.view(), "9");
    EXPECT_EQ(r.in.reg.kind, ValueKind::integer);
}

TEST(Scanner, ReportsUndeclaredNamesAndWrongKinds)
{
    TestRun r{};
    r.in.error.mode = -1;
    r.in.reg.long_int = 42;
    r.in.args = Text("zz%");
    ScanArgument(r.in, ' ', 0);
    EXPECT_EQ(r.in.error.last_number, 215);
    EXPECT_EQ(r.in.reg.long_int, 42); // registers of the previous value
    r.in.args = Text("\"a\"");
    ScanArgument(r.in, ' ', 2);
    EXPECT_EQ(r.in.error.last_number, 216);
    r.in.args = Text("abc");
    ScanArgument(r.in, ' ', 0);
    EXPECT_EQ(r.in.error.last_number, 214);
    EXPECT_EQ(r.in.reg.kind, ValueKind::text);
}

TEST(Scanner, NumberTextsUseTheSettingsOfTheScan)
{
    // The text register of a numeric scan is formed with the width and decimals in force
    // when the value was scanned, also when it is read later or through a copy.
    TestRun r{};
    r.in.variables.longs.add("N&");
    *r.in.variables.longs.find("N&") = -42;
    r.in.variables.floats.add("X!");
    *r.in.variables.floats.find("X!") = 2.5;
    r.in.width = 6;
    r.in.args = Text("n&");
    ScanArgument(r.in, ' ', 0);
    r.in.width = 0;
    const Value copy = r.in.reg;
    EXPECT_EQ(copy.text.view(), "   -42");
    EXPECT_EQ(r.in.reg.text.view(), "   -42");
    r.in.decimals = 2;
    r.in.args = Text("x!");
    ScanArgument(r.in, ' ', 0);
    r.in.decimals = 6;
    Text& text = r.in.reg.text;
    text.push_back('!');
    EXPECT_EQ(r.in.reg.text.view(), "2.50!");
    EXPECT_EQ(copy.text.view(), "   -42");
}

} // namespace
} // namespace zorv::test
