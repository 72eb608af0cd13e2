// The listing format: readable forms of the compiled bytes, its errors, and the property that
// listing any byte string and assembling the listing gives the same bytes.

#include "listing/listing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using zorv::listing::assemble;
using zorv::listing::list;

// Builds the 32 header bytes: the length byte at 0, the magic at 1 to 11, the two key characters
// at 20 and 21, zeros elsewhere.
Bytes header(std::uint8_t length = 31, char key1 = ' ', char key2 = ' ')
{
    Bytes h(32, 0);
    h[0] = length;
    std::string magic = "QXT-ZORVAN3";
    std::copy(magic.begin(), magic.end(), h.begin() + 1);
    // Two blanks mean plain lines here, not lines XORed with 0x20; the tests put compiled bytes
    // behind this default header unchanged.
    h[20] = static_cast<std::uint8_t>(key1);
    h[21] = static_cast<std::uint8_t>(key2);
    return h;
}

// A program with the plain header and the given lines (each a record).
Bytes program(const std::vector<std::string>& lines, Bytes h = header())
{
    // A record is one length byte and then the line, so a line may have at most 255 bytes before
    // the cast would wrap.
    for (const auto& l : lines) {
        h.push_back(static_cast<std::uint8_t>(l.size()));
        h.insert(h.end(), l.begin(), l.end());
    }
    return h;
}

std::string hexdump(const Bytes& b)
{
    std::string out;
    char buf[4];
    for (auto c : b) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// The ASSERT leaves only this function, not the test that called it, so a loop over many programs
// has to look at HasFailure() itself if it wants to stop.
void expect_round_trip(const Bytes& p)
{
    std::string text = list(p);
    auto back = assemble(text);
    ASSERT_TRUE(back.has_value()) << zorv::listing::describe(back.error()) << "\nlisting:\n"
                                  << text << "\nbytes: " << hexdump(p);
    EXPECT_EQ(*back, p) << "listing:\n" << text << "\nbytes: " << hexdump(p);
}

// EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value; after a
// failure the empty result makes the caller's comparison fail as well.
Bytes assembled(const std::string& listing)
{
    auto r = assemble(listing);
    EXPECT_TRUE(r.has_value()) << zorv::listing::describe(r.error());
    return r ? *r : Bytes{};
}

TEST(Listing, ReadableFormsAssembleToTheCompiledBytes)
{
    struct Case {
        const char* listing;
        std::vector<std::string> lines;
        bool canonical = true; // the lister writes this very form
    };
    // The same byte means different things by position: 0x81 is IFLINE at the start of a statement
    // and @PLUS( after an @, where the token takes in the opening bracket. Byte strings are split
    // after an escape, as in "\x81" "a%,1)", because a hex escape would otherwise swallow the
    // following letter a as another digit.
    const Case cases[] = {
        {"PRINT @PLUS(a%,1)", {"\xA2@\x81" "a%,1)"}},
        {"PRINT @PI,@%(1)", {"\xA2@\xAB,@%1)"}},
        {"PRINT %MOUSEX,&MOUSEX,$ff", {"\xA2%\x89,&\x89,$ff"}},
        {"' a @PLUS( comment", {"'a @PLUS( comment"}},
        {"'tight", {"'tight"}, false},
        {"@ @PI", {"@@\xAB"}},
        {"ende:", {"\xFE" "ende:"}},
        {"NOP", {"\xFE"}},
        {"IFLINE @NUMSAME(a%,1):ERRORMODE abc", {"\x81@\x8A" "a%,1):\xEF" "abc"}},
        {"IFLINE 1:IFNOTLINE 0::END", {"\x81" "1:\x82" "0::\xBF"}},
        {"PRINT \"@PLUS(%MOUSEX\"", {"\xA2\"@PLUS(%MOUSEX\""}},
        {"PRINT \"\xC3\xA4{x7B}{x0D}\"", {"\xA2\"\xE4{\x0D\""}},
        {"{x32} 1,2", {"\x32" "1,2"}},
        {"ENDWHILE", {"\x8A"}, false},
        // Indentation and a CR line end are not part of the line.
        {"   WEND\r", {"\x8A"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexdump(assembled(c.listing)), hexdump(program(c.lines))) << c.listing;
        // The forms marked false assemble but are not what the lister writes: 0x8A comes back as
        // WEND, never as ENDWHILE or with its indentation.
        if (c.canonical) {
            EXPECT_EQ(list(program(c.lines)), std::string(c.listing) + "\n");
        }
    }
}

TEST(Listing, ProceduresAndDeclaredFunctionsResolveByName)
{
    // The first line calls addup before its PROC, so a name may be used ahead of its declaration.
    // A slash after a name gives bytes that differ from the usual ones: addup/28 replaces the call
    // byte 0x32, and odd/01020304 fills the four bytes that are otherwise zero.
    Bytes p = assembled("addup 1,2\n"
                        "PROC addup\n"
                        "ENDPROC\n"
                        "FUNCTION add 2)@PLUS(@%(1),@%(2))\n"
                        "FUNCTION seven 0)7\n"
                        "@ @add(3,@seven)\n"
                        "addup/28\n"
                        "FUNCTION odd/01020304 1)@%(1)\n"
                        "@ @odd/DA(1)\n");
    Bytes expected = program({
        std::string("\x32\x02\x00" "1,2", 6),
        "\x8F" "addup",
        "\x8C",
        std::string("\x83\0\0\0\0" "2)@\x81@%1),@%2))", 19),
        std::string("\x83\0\0\0\0" "0)7", 8),
        std::string("@@\x60\x04\x00" "3,@\x60\x05\x00)", 12),
        std::string("\x28\x02\x00", 3),
        "\x83\x01\x02\x03\x04" "1)@%1)",
        std::string("@@\xDA\x08\x00" "1)", 7),
    });
    EXPECT_EQ(hexdump(p), hexdump(expected));
    // The lister names declared functions after their line; the bytes stay the same.
    std::string text = list(p);
    EXPECT_NE(text.find("@ @fn4(3,@fn5)"), std::string::npos) << text;
    EXPECT_NE(text.find("addup 1,2"), std::string::npos) << text;
    EXPECT_NE(text.find("addup/28"), std::string::npos) << text;
    EXPECT_EQ(*assemble(text), p);
}

TEST(Listing, HeaderDirective)
{
    EXPECT_EQ(assembled(""), header());
    // The key is four hex digits, two for each key character in header order: 4142 gives A and B.
    EXPECT_EQ(assembled(".header length=12 key=4142\n"), header(12, 'A', 'B'));
    // Scrambled: the lines are stored XORed with the OR of the key characters.
    Bytes s = assembled(".header key=2001\nWEND\n");
    // 32 header bytes, one length byte and one line byte. The length byte stays unscrambled; only
    // WEND's 0x8A is XORed, with 0x20 | 0x01 = 0x21, giving 0xAB.
    ASSERT_EQ(s.size(), 34u);
    EXPECT_EQ(s[32], 1);
    EXPECT_EQ(s[33], 0x8A ^ 0x21);
    EXPECT_EQ(list(s), ".header key=2001\nWEND\n");
    EXPECT_EQ(list(header()), "");
}

TEST(Listing, BadListingsNameTheirLine)
{
    struct Case {
        std::string listing;
        int line;
        const char* message_part;
    };
    const Case cases[] = {
        {"WEND\nFROB 1\n", 2, "unknown statement or procedure FROB"},
        {"PRINT @NOSUCH(1)\n", 1, "unknown function @NOSUCH"},
        {"PRINT @PLUS 1\n", 1, "takes arguments"},
        {"\n\nPRINT {x4}\n", 3, "bad escape"},
        {"PRINT {\n", 1, "bad escape"},
        {"PRINT " + std::string(254, 'x') + "\n", 1, "longer than 254"},
        {"PROC a\nPROC a\na\n", 3, "more than one PROC"},
        {"WEND\n.header key=2020\n", 2, "before every program line"},
        {".frob\n", 1, "unknown directive"},
        {"PRINT \xE2\x82\n", 1, "malformed UTF-8"},
        {"PRINT \xE4\xB8\x80\n", 1, "no Windows-1252 byte"},
        {".tail 00\nWEND\n", 2, "after .tail"},
    };
    for (const auto& c : cases) {
        auto r = assemble(c.listing);
        ASSERT_FALSE(r.has_value()) << c.listing;
        EXPECT_EQ(r.error().line, c.line) << c.listing;
        EXPECT_NE(r.error().message.find(c.message_part), std::string::npos)
            << c.listing << " -> " << r.error().message;
    }
    // 16383 comment lines are one more than a program may have, and the error names the first line
    // too many. Each line is two characters long, so substr(2) drops exactly one and the rest is
    // accepted.
    std::string many;
    for (int i = 0; i < 16383; ++i)
        many += "'\n";
    auto r = assemble(many);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().line, 16383);
    EXPECT_TRUE(assemble(many.substr(2)).has_value());
}

TEST(Listing, OddProgramsRoundTrip)
{
    // One byte for PRINT and 253 characters make 254, the longest line the assembler takes.
    Bytes long_line = program({"\xA2" + std::string(253, 'x')});
    Bytes length_255 = header();
    // A record of 255 bytes is longer than any line the assembler accepts, yet its bytes, and the
    // ordinary record after it, must come back.
    length_255.push_back(255);
    length_255.insert(length_255.end(), 255, 'a');
    length_255.push_back(1);
    length_255.push_back(39);
    Bytes truncated = program({"\xA2" "1"});
    // The length byte promises nine bytes and only one follows.
    truncated.push_back(9);
    truncated.push_back(0xA2);
    Bytes bad_header = program({"\x8A"});
    // Byte 3 lies inside the magic and byte 25 is normally zero, so neither change can be
    // expressed by the length and key alone.
    bad_header[3] = 'x';
    bad_header[25] = 7;
    const Bytes plain = header();
    const std::vector<Bytes> cases = {
        header(),
        program({""}),
        program({"", "", "\x8A"}),
        long_line,
        length_255,
        truncated,
        bad_header,
        program({"\x8A"}, header(0)),
        program({"\xA2" "ab"}, header(22, 'A', ' ')),
        program({std::string("\x83\0\0", 3), std::string("@@\x60\x01\x00", 5)}),
        program({std::string("\x32\x05\x00", 3), std::string("\x32\x02", 2), "\x8F" "PRINT",
            "\x8F" "a", "\x8F" "a", std::string("\x32\x04\x00", 3)}),
        program({"\xFE" ".x:", "\xFE" ";x:", "\xFE" " x:", "\xFE" "'x:", "\xFE" "a:b ",
            "\xA2 ", "\xA2@", "\xA2@PI", "\xA2@\xAB" "X", "\xA2%\x89" "1", "\xA2$INPUTTEXT",
            "\xA2@\xAB(", "\xA2{x7B}", "\x81", "\x81:", "\x81" "1:", "\x81" "1::::",
            "\x81\"a:b\":\xA2", "\x81" "a(:b):\xA2", "\x81@\x81:", "\x81" "1:\x83" "abcd"}),
        program({std::string("\x83\0\0\0\0" "0)1", 8), std::string("\xA2@\x60\x01\x00/", 6),
            std::string("\xA2@\x60\x01\x00/1", 7), std::string("\xA2@\x61\x01\x00" "A", 6)}),
        Bytes(plain.begin(), plain.begin() + 20),
        Bytes{},
    };
    for (const auto& p : cases)
        expect_round_trip(p);
}

TEST(Listing, RandomBytesRoundTrip)
{
    // The fixed seed makes every run test the same programs, so a failure can be repeated.
    std::mt19937 rng(20240611);
    // Bytes drawn mostly from the ones that mean something to the listing.
    const std::string interesting = "@$%&!\"(){}:, ;'x0/\x81\x89\xAB\x60\x8F\x83\x32\xFE\x0D";
    // Mode 0 draws from all byte values; the other modes do so one time in three and otherwise
    // pick from the interesting ones.
    auto byte = [&](int mode) -> std::uint8_t {
        if (mode == 0 || rng() % 3 == 0)
            return static_cast<std::uint8_t>(rng());
        return static_cast<std::uint8_t>(interesting[rng() % interesting.size()]);
    };
    for (int round = 0; round < 3000; ++round) {
        int mode = round % 3;
        // Every seventh round gets a header of 32 random bytes. Otherwise the header is well
        // formed, and in some rounds the second key character is K, so the lines are read through
        // the key 0x20 | 0x4B = 0x6B.
        Bytes p = round % 7 == 0 ? Bytes(32) : header(31, ' ', round % 5 == 0 ? 'K' : ' ');
        if (round % 7 == 0)
            for (auto& b : p)
                b = static_cast<std::uint8_t>(rng());
        int lines = static_cast<int>(rng() % 12);
        for (int l = 0; l < lines; ++l) {
            std::size_t n = rng() % (round % 11 == 0 ? 256 : 24);
            p.push_back(static_cast<std::uint8_t>(n));
            for (std::size_t i = 0; i < n; ++i) {
                // Now and then a line index of an earlier line after a call-like byte.
                if (i > 0 && rng() % 6 == 0 && i + 1 < n) {
                    // With l counted from 0, the index runs from 1 to l + 1, so it can also name
                    // the line being written. The extra ++i counts the high byte, which keeps the
                    // record at exactly n bytes.
                    p.push_back(static_cast<std::uint8_t>(1 + rng() % (l + 1)));
                    p.push_back(0);
                    ++i;
                    continue;
                }
                p.push_back(byte(mode));
            }
        }
        // Cuts off up to two bytes, so the last record may end early; the 32 header bytes keep the
        // size from going below zero.
        if (round % 13 == 0)
            p.resize(p.size() - rng() % 3);
        expect_round_trip(p);
        if (HasFailure())
            return;
    }
}

} // namespace
