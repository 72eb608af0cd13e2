// The USER exports a 16-bit program calls on dialogs and their controls, called as a
// declaration calls them: a parameter block, far pointers into global memory.

#include "platform/kernel/global_memory.h"
#include "platform/platform.h"
#include "platform/user/dialogs/dialog_manager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zorv {
namespace {

// Calls USER exports by name on one dialog with five controls and compares the results with known
// values or with the C++ functions behind the same platform. call() packs its values into a
// parameter block by the export's own layout. Exports that take a far pointer read or write the
// fixture's 16-byte global block, which word_at() and the memory functions then inspect. Within a
// test the steps build on each other, since control texts, check marks and block contents carry
// over.
class UserDialogExports : public ::testing::Test {
protected:
    UserDialogExports()
    {
        DialogTemplate t;
        t.style = ws::popup | ws::caption;
        t.cx = 120, t.cy = 60;
        // Each item gives class, text, id, style, position and size. The group style on 21 and
        // again on 30 makes 21 and 22 one radio group. 22 has no tab stop of its own, which the
        // tab order check relies on.
        t.items = {
            {"EDIT", "12", 11, ws::border | ws::tabstop, 4, 4, 60, 12},
            {"BUTTON", "&Eins", 21, bs::autoradiobutton | ws::tabstop | ws::group, 4, 20, 40, 10},
            {"BUTTON", "&Zwei", 22, bs::autoradiobutton, 4, 32, 40, 10},
            {"BUTTON", "&Kasten", 30, bs::autocheckbox | ws::tabstop | ws::group, 60, 20, 50, 10},
            {"SCROLLBAR", "", 40, sbs::horz | ws::tabstop, 60, 34, 50, 10},
        };
        dialog = CreateDialogIndirect(platform.user(), 0, t, nullptr);
        // All results share these 16 bytes, so a later call may overwrite what an earlier one left
        // there.
        block = platform.memory().GlobalAlloc(0, 16);
        pointer = platform.memory().GlobalLock(block);
    }

    // The export called with its parameters, first parameter first.
    std::uint32_t call(std::string_view name, std::initializer_list<std::uint32_t> values)
    {
        // A name that is not found fails the test and returns 0, so the layout is never read
        // through a null pointer.
        const BuiltinExport* e = platform.modules().find("USER")->callable_export(name);
        EXPECT_NE(e, nullptr) << name;
        if (!e)
            return 0;
        std::vector<std::uint8_t> bytes;
        // Walks values and layout backwards together, because the last parameter lies at the
        // lowest address. There must be as many values as layout characters. For word, word,
        // pointer, word the block holds the last word, the pointer, then the second and first
        // words, 10 bytes in all.
        std::size_t i = values.size();
        for (auto it = std::rbegin(values); it != std::rend(values); ++it) {
            const bool word = e->layout[--i] == '%';
            // Low byte first; a word parameter keeps only the lower 16 bits of its value.
            for (int b = 0; b < (word ? 2 : 4); ++b)
                bytes.push_back(static_cast<std::uint8_t>(*it >> (8 * b)));
        }
        return e->call(platform, ParameterBlock(bytes.data(), bytes.size(), e->layout));
    }
    // Joins two bytes, low one first, and reads them as signed, so FB FF gives -5.
    std::int16_t word_at(std::size_t offset)
    {
        const auto b = platform.memory().bytes_from(pointer);
        return static_cast<std::int16_t>(b[offset] | (b[offset + 1] << 8));
    }

    Automation automation;
    Platform platform{PlatformOptions{}, automation};
    std::uint16_t dialog = 0;
    std::uint16_t block = 0;
    std::uint32_t pointer = 0;
};

TEST_F(UserDialogExports, TextsNumbersAndChecksById)
{
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(call("GetDlgItem", {dialog, 11}), GetDlgItem(platform.user(), dialog, 11));
    EXPECT_EQ(call("GetDlgItem", {dialog, 99}), 0u);
    // The edit control starts with the text "12"; the third parameter points to the flag that
    // tells a real number from a failed conversion.
    EXPECT_EQ(call("GetDlgItemInt", {dialog, 11, pointer, 1}), 12u);
    EXPECT_EQ(word_at(0), 1);
    platform.memory().copy_text(pointer, 16, "Hallo Welt");
    call("SetDlgItemText", {dialog, 11, pointer});
    // "Hallo Welt" is no number, so the result and the flag are both 0. The flag overwrites the
    // start of the text in the block, but the control has its own copy, as the next read shows.
    EXPECT_EQ(call("GetDlgItemInt", {dialog, 11, pointer, 1}), 0u);
    EXPECT_EQ(word_at(0), 0);
    EXPECT_EQ(call("GetDlgItemInt", {dialog, 11, 0, 1}), 0u); // no flag wanted
    // The text into a buffer of 6 bytes: five characters and the zero.
    EXPECT_EQ(call("GetDlgItemText", {dialog, 11, pointer, 6}), 5u);
    EXPECT_EQ(platform.memory().text_at(pointer), "Hallo");
    // 0xFFFB is 65531, and read as signed it is 65531 - 65536 = -5. The final 1 asks for the
    // signed reading.
    call("SetDlgItemInt", {dialog, 11, 0xFFFB, 1});
    EXPECT_EQ(GetDlgItemText(platform.user(), dialog, 11), "-5");
    // WM_GETTEXT through SendDlgItemMessage reads into the caller's block.
    EXPECT_EQ(call("SendDlgItemMessage", {dialog, 11, wm::gettext, 16, pointer}), 2u);
    EXPECT_EQ(platform.memory().text_at(pointer), "-5");

    call("CheckRadioButton", {dialog, 21, 22, 22});
    EXPECT_EQ(call("IsDlgButtonChecked", {dialog, 22}), 1u);
    EXPECT_EQ(call("IsDlgButtonChecked", {dialog, 21}), 0u);
    call("CheckDlgButton", {dialog, 30, 1});
    EXPECT_EQ(call("IsDlgButtonChecked", {dialog, 30}), 1u);
    // The checked radio button is its group's tab stop.
    EXPECT_EQ(call("GetNextDlgTabItem", {dialog, GetDlgItem(platform.user(), dialog, 11), 0}),
        GetDlgItem(platform.user(), dialog, 22));
    EXPECT_EQ(call("GetNextDlgGroupItem", {dialog, GetDlgItem(platform.user(), dialog, 21), 0}),
        GetDlgItem(platform.user(), dialog, 22));
}

TEST_F(UserDialogExports, WindowBytesScrollBarsUnitsAndTheEnd)
{
    // DWL_USER of the dialog's 30 window bytes.
    EXPECT_EQ(call("SetWindowLong", {dialog, dwl::user, 0x12345678}), 0u);
    EXPECT_EQ(call("GetWindowLong", {dialog, dwl::user}), 0x12345678u);
    // 28 is the last offset at which a whole word fits into 30 bytes; a word at 29 would need byte
    // 30.
    EXPECT_EQ(call("SetWindowWord", {dialog, 28, 0xBEEF}), 0u);
    EXPECT_EQ(call("GetWindowWord", {dialog, 28}), 0xBEEFu);
    EXPECT_EQ(call("GetWindowWord", {dialog, 29}), 0u); // past the bytes

    const std::uint16_t bar = GetDlgItem(platform.user(), dialog, 40);
    call("SetScrollRange", {bar, sb::ctl, 10, 20, 0});
    // Setting the range 10 to 20 has already moved the position up to 10, which comes back as the
    // old position. The new value 25 is cut to the upper end, 20.
    EXPECT_EQ(call("SetScrollPos", {bar, sb::ctl, 25, 1}), 10u);
    EXPECT_EQ(call("GetScrollPos", {bar, sb::ctl}), 20u);
    call("GetScrollRange", {bar, sb::ctl, pointer, pointer + 2});
    EXPECT_EQ(word_at(0), 10);
    EXPECT_EQ(word_at(2), 20);
    EXPECT_EQ(call("GetScrollPos", {bar, 7}), 0u); // no such bar

    const DialogBaseUnits units = font_base_units(platform.user(), 0);
    EXPECT_EQ(call("GetDialogBaseUnits", {}), static_cast<std::uint32_t>(units.x | (units.y << 16)));
    const auto rect = platform.memory().bytes_from(pointer);
    // Writes the rectangle 8, 16, 24, 32 as four words; each value fits in the low byte.
    for (std::size_t i = 0; i < 4; ++i) {
        rect[2 * i] = static_cast<std::uint8_t>(8 * (i + 1));
        rect[2 * i + 1] = 0;
    }
    // Horizontal values are scaled by units.x / 4 and vertical ones by units.y / 8: 8 and 24
    // become 2 and 6 times units.x, 16 and 32 become 2 and 4 times units.y.
    call("MapDialogRect", {dialog, pointer});
    EXPECT_EQ(word_at(0), 2 * units.x);
    EXPECT_EQ(word_at(2), 2 * units.y);
    EXPECT_EQ(word_at(4), 6 * units.x);
    EXPECT_EQ(word_at(6), 4 * units.y);

    // The dialog was created without a modal loop, so the visible effect to check is that it is
    // hidden.
    call("EndDialog", {dialog, 7});
    EXPECT_FALSE(platform.user().IsWindowVisible(dialog));
}

} // namespace
} // namespace zorv
