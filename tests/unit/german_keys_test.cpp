// The keystroke table of typed texts on the German layout: every character it types comes back
// from its key, shifted or plain, and characters the table lacks have no keystroke.

#include "platform/host/german_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv {
namespace {

TEST(GermanKeys, EveryTypedCharacterComesBackFromItsKey)
{
    // Windows-1252: § ß ä ö ü Ä Ö Ü.
    const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyz +,-.#<\xDF\xE4\xF6\xFC";
    const std::string shifted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!\xA7$%&/()=?;:_*'>\xC4\xD6\xDC";
    for (const auto& [text, shift] : {std::pair{plain, false}, std::pair{shifted, true}}) {
        for (char c : text) {
            const auto k = german_keystroke(static_cast<std::uint8_t>(c));
            ASSERT_TRUE(k) << "no key for " << c;
            EXPECT_EQ(k->shifted, shift) << c;
            EXPECT_EQ(german_character(k->vk, k->shifted), static_cast<std::uint8_t>(c)) << c;
        }
    }
    EXPECT_EQ(german_keystroke('a')->vk, 'A');
    EXPECT_EQ(german_keystroke('!')->vk, '1');
    EXPECT_EQ(german_keystroke('?')->vk, 219);
}

TEST(GermanKeys, ControlKeysTypeNoPrintableCharacterAndOthersAreSkipped)
{
    for (std::uint8_t c : {std::uint8_t{8}, std::uint8_t{9}, std::uint8_t{13}}) {
        const auto k = german_keystroke(c);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->vk, c);
        EXPECT_EQ(german_character(c, false), 0);
    }
    for (std::uint8_t c : {std::uint8_t{'@'}, std::uint8_t{'"'}, std::uint8_t{10}, std::uint8_t{'~'}, std::uint8_t{0xE9}})
        EXPECT_FALSE(german_keystroke(c)) << int(c);
}

} // namespace
} // namespace zorv
