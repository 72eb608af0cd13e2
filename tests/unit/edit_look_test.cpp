// The look of edit fields, flat and sculpted: a focused field with its selection and caret,
// a password field, a read-only and a disabled one, and a multi-line field with wrapped text
// and a vertical scroll bar. Pictures are compared with reference PNGs in golden/ (a missing
// one is written as a candidate, to be looked at before it is committed).

#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"

#include "support/golden_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv {
namespace {

class EditLook : public ::testing::TestWithParam<bool> {
protected:
    EditLook()
    {
        WindowClass c;
        c.name = "Form";
        c.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
            return wm_.DefWindowProc(w, m, wp, lp);
        };
        c.background = wm_.gdi().GetStockObject(stock::ltgray_brush);
        wm_.RegisterClass(c);
        form = wm_.CreateWindow("Form", "", ws::popup | ws::visible, 0, 0, 180, 200, 0, 0);
    }
    std::uint16_t edit(std::uint32_t style, std::string_view text, int y, int height = 20)
    {
        const std::uint16_t e = wm_.CreateWindow("EDIT", text,
            ws::child | ws::visible | ws::border | style, 8, y, 164, height, form, 100);
        wm_.find(e)->sculpted = GetParam();
        return e;
    }
    // The screen with the caret shown as the host shows it: the pixels under it inverted.
    Bitmap shown()
    {
        Message m;
        while (wm_.PeekMessage(m, true))
            wm_.DispatchMessage(m);
        Bitmap b = wm_.screen();
        if (auto caret = wm_.caret_rect())
            for (int y = caret->top; y < caret->bottom; ++y)
                for (int x = caret->left; x < caret->right; ++x)
                    b.set_pixel(x, y, b.pixel(x, y) ^ 0xFFFFFF);
        return b;
    }

    WindowManager wm_{180, 200};
    std::uint16_t form = 0;
};

INSTANTIATE_TEST_SUITE_P(Looks, EditLook, testing::Values(false, true),
    [](const auto& info) { return info.param ? "sculpted" : "flat"; });

TEST_P(EditLook, FieldsInTheirStates)
{
    const std::uint16_t focused = edit(es::autohscroll, "Hallo Welt", 8);
    edit(es::autohscroll | es::password, "geheim", 34);
    edit(es::autohscroll | es::readonly, "nur lesen", 60);
    const std::uint16_t disabled = edit(es::autohscroll, "gesperrt", 86);
    wm_.EnableWindow(disabled, false);
    const std::uint16_t lines = edit(es::multiline | es::autovscroll | ws::vscroll,
        "Ein langer Text, der umbricht, weil die Zeilen schmal sind.\r\nZweiter Absatz.\r\nDritter Absatz mit mehr Worten.", 112, 80);
    wm_.SendMessage(lines, em::linescroll, 0, 1);
    wm_.SetFocus(focused);
    wm_.SendMessage(focused, em::setsel, 0, static_cast<std::int32_t>((10u << 16) | 6u));
    expect_picture(shown(), GetParam() ? "edit_sculpted.png" : "edit_flat.png");
}

} // namespace
} // namespace zorv
