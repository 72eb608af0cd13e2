// Edit fields under any sequence of their messages with any numbers, as a program sends them:
// texts, buffers and rectangles in a block of global memory, or behind pointers that map to
// nothing. No sequence may crash, touch bytes outside the block, or leave the selection
// outside the text.

#include "platform/kernel/global_memory.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace zorv;

constexpr std::array<std::uint16_t, 44> messages = {em::getsel, em::setsel, em::getrect, em::setrect,
    em::setrectnp, em::linescroll, em::getmodify, em::setmodify, em::getlinecount, em::lineindex,
    em::linelength, em::replacesel, em::getline, em::limittext, em::canundo, em::undo, em::fmtlines,
    em::linefromchar, em::settabstops, em::setpasswordchar, em::emptyundobuffer,
    em::getfirstvisibleline, em::setreadonly, em::getpasswordchar, wm::cut, wm::copy, wm::paste,
    wm::clear, wm::undo, wm::settext, wm::gettext, wm::gettextlength, wm::char_, wm::keydown,
    wm::syskeydown, wm::lbuttondown, wm::mousemove, wm::lbuttonup, wm::lbuttondblclk, wm::vscroll,
    wm::hscroll, wm::setfocus, wm::killfocus, wm::paint};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    static WindowManager user(320, 200);
    GlobalMemory& memory = user.memory();
    constexpr std::uint32_t block_size = 64;
    const std::uint32_t styles = es::multiline | es::uppercase | es::lowercase | es::password
        | es::autovscroll | es::autohscroll | es::nohidesel | es::oemconvert | es::readonly
        | es::wantreturn | es::center | es::right;
    const std::uint32_t style = ((data[0] | (data[1] << 8)) & styles) | ((data[2] & 1) ? ws::vscroll : 0)
        | ((data[2] & 2) ? ws::hscroll : 0);
    const std::uint16_t edit = user.CreateWindow("EDIT", "", ws::popup | ws::visible | ws::border | style,
        10, 10, 40 + data[2] % 200, (data[2] >> 2) % 60, 0, 0);
    const std::uint16_t block = memory.GlobalAlloc(0, block_size);
    const std::uint32_t base = memory.GlobalLock(block);
    std::uint8_t* bytes = memory.resolve(base, block_size);
    for (std::uint32_t i = 0; i < block_size; ++i)
        bytes[i] = data[i % size];
    // Records of six bytes: the message, wParam, and lParam (a pointer into the block, one
    // that maps to nothing, or a number).
    for (std::size_t at = 3; at + 6 <= size; at += 6) {
        const std::uint16_t message = messages[data[at] % messages.size()];
        const auto wparam = static_cast<std::uint16_t>(data[at + 1] | (data[at + 2] << 8));
        const std::uint8_t kind = data[at + 3];
        const auto number = static_cast<std::uint16_t>(data[at + 4] | (data[at + 5] << 8));
        std::int32_t lparam;
        if (kind % 3 == 0)
            lparam = static_cast<std::int32_t>(base + number % block_size);
        else if (kind % 3 == 1)
            lparam = 0x7FF00000 | number;
        else
            lparam = static_cast<std::int32_t>((static_cast<std::uint32_t>(kind) << 16) | number);
        if (message == wm::setfocus)
            user.SetFocus(edit);
        else if (message == wm::killfocus)
            user.SetFocus(0);
        else if (message == wm::paint)
            user.UpdateWindow(edit);
        else
            user.SendMessage(edit, message, wparam, lparam);
        const auto sel = static_cast<std::uint32_t>(user.SendMessage(edit, em::getsel, 0, 0));
        const auto length = static_cast<std::uint32_t>(user.SendMessage(edit, wm::gettextlength, 0, 0));
        if ((sel & 0xFFFF) > (sel >> 16) || (sel >> 16) > length)
            std::abort();
    }
    user.DestroyWindow(edit);
    memory.GlobalFree(block);
    Message m;
    while (user.PeekMessage(m, true)) {
    }
    return 0;
}
