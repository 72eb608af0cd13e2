/*
 * Runs small compiled programs, whole or deliberately damaged, through an interpreter and checks
 * how loading ends. A refused program is recognised by exit code 1 and the text of its message
 * box, an accepted one by exit code 0 and the lines now held in the interpreter's program. The
 * damaged programs are made by changing or appending bytes after compiled() has built a good one.
 * The rule that turns an argument into a program file name is tested apart, without an
 * interpreter.
 */
#include "core/loader.h"

#include "support/test_interpreter.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using test::compiled;
using test::TestInterpreter;

// The program is taken by value, so the caller's good copy stays unchanged for the next case. The
// index must lie inside the program.
std::vector<std::uint8_t> with_header_byte(std::vector<std::uint8_t> p, std::size_t i, std::uint8_t v)
{
    p[i] = v;
    return p;
}

// The last message box's text, or "" when none was shown.
std::string last_box_text(const TestInterpreter& t)
{
    for (auto it = t.log().rbegin(); it != t.log().rend(); ++it)
        if (it->find("\"messagebox\"") != std::string::npos) {
            // 8 is the length of the searched key with its quotes and colon, so at points to the
            // first character of the text, which runs up to the next quote.
            auto at = it->find("\"text\":\"") + 8;
            return it->substr(at, it->find('"', at) - at);
        }
    return "";
}

TEST(Loader, RefusesDamagedPrograms)
{
    auto good = compiled({"'x"});
    auto cut = good;
    cut.push_back(5);
    cut.push_back('a');
    // All 255 announced bytes are present, so this program is refused for the length of its line
    // and not for being cut off.
    auto too_long = good;
    too_long.push_back(255);
    too_long.insert(too_long.end(), 255, 'a');
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int exit_code;
        const char* box;
    } cases[] = {
        {"header shorter than 32 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), 1,
            "Keine ZORVAN\xC2\xB2 Datei!"},
        {"wrong magic", with_header_byte(good, 3, 'Y'), 1, "Keine ZORVAN\xC2\xB2 Datei!"},
        {"length byte too small for the magic", with_header_byte(good, 0, 12), 1,
            "Keine ZORVAN\xC2\xB2 Datei!"},
        {"record cut off by the end of the file", cut, 1, "Programmdatei fehlerhaft!"},
        {"line length byte 255", too_long, 1, "Zeile zu lang (max. 254 Zeichen)!"},
    };
    for (const auto& c : cases) {
        // A new interpreter for each case starts with its own log, so a box from an earlier case
        // cannot be mistaken for this one's.
        TestInterpreter t;
        EXPECT_EQ(t.run(c.bytes), c.exit_code) << c.name;
        EXPECT_EQ(last_box_text(t), c.box) << c.name;
    }
}

TEST(Loader, LineLimitIs16382)
{
    std::vector<std::uint8_t> bytes = compiled({});
    // Each record is the shortest comment line: length 1 and an apostrophe, 39.
    for (int i = 0; i < max_program_lines; ++i) {
        bytes.push_back(1);
        bytes.push_back(39);
    }
    {
        TestInterpreter t;
        EXPECT_EQ(t.run(bytes), 0);
        EXPECT_EQ(t.in.program.line_count(), max_program_lines);
    }
    bytes.push_back(1);
    bytes.push_back(39);
    TestInterpreter t;
    EXPECT_EQ(t.run(bytes), 1);
    // The number in the text is not the limit tested here: the program refused has
    // max_program_lines + 1 lines.
    EXPECT_EQ(last_box_text(t), "Nur 9999 Zeilen sind erlaubt!");
}

TEST(Loader, AcceptsEdgesOfTheFormat)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int lines;
    } cases[] = {
        {"header only", compiled({}), 0},
        {"length byte 13 is enough for the magic", with_header_byte(compiled({"'"}), 0, 13), 1},
        {"length byte 254 record", compiled({std::string(1, '\'') + std::string(253, 'a')}), 1},
        {"empty record", compiled({"", "'"}), 2},
    };
    for (const auto& c : cases) {
        TestInterpreter t;
        EXPECT_EQ(t.run(c.bytes), 0) << c.name;
        EXPECT_EQ(t.in.program.line_count(), c.lines) << c.name;
    }
}

TEST(Loader, UnscramblesWithTheOrOfBothKeyCharacters)
{
    // One blank and one "A": the key is 0x20 | 0x41, the blank's bit included.
    std::vector<std::uint8_t> bytes = compiled({});
    bytes[20] = ' ';
    bytes[21] = 'A';
    const std::uint8_t key = 0x61;
    const std::string line = "'hello";
    bytes.push_back(static_cast<std::uint8_t>(line.size()));
    // Only the line is XORed, not its length byte: the apostrophe 0x27 is stored as 0x46.
    for (char c : line)
        bytes.push_back(static_cast<std::uint8_t>(c) ^ key);
    TestInterpreter t;
    EXPECT_EQ(t.run(bytes), 0);
    EXPECT_EQ(t.in.program.line(1).view(), line);

    // A header text that ends before character 20 leaves both key characters 0: plain lines.
    auto plain = compiled({"'plain"});
    // The bytes at 20 and 21 are set all the same; if they were used, the line would be garbled
    // with 0x58 | 0x59 = 0x59.
    plain[0] = 21;
    plain[20] = 'X';
    plain[21] = 'Y';
    TestInterpreter u;
    EXPECT_EQ(u.run(plain), 0);
    EXPECT_EQ(u.in.program.line(1).view(), "'plain");
}

TEST(Loader, ProgramNameForArgument)
{
    struct Case {
        const char* argument;
        const char* name;
    } cases[] = {
        {"prog", "prog.ZVC"},
        {"prog.old", "prog.old"},
        {"..\\PROG", "..\\PROG.ZVC"},
        {"../dir.x/prog", "../dir.x/prog.ZVC"},
        {"-x", "-x.ZVC"},
        {"C:PROG", "C:PROG.ZVC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(program_name_for_argument(c.argument), c.name) << c.argument;
}

} // namespace
} // namespace zorv
