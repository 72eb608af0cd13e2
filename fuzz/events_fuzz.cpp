// The events file parser over any bytes, line by line as the runtime reads the file: every
// line is taken or refused with a message, and what was taken can be delivered to a window
// system without a crash.

#include "platform/host/scripted_input.h"
#include "platform/user/window_manager.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zorv::ScriptedInput input;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string error;
        if (!input.parse_line(text.substr(start, end - start), error) && error.empty())
            std::abort(); // a refused line always says why
        start = end + 1;
    }
    input.add_typed(text.substr(0, std::min<std::size_t>(text.size(), 64)));
    static zorv::WindowManager user(320, 200);
    int delivered = 0;
    for (const auto& e : input.take_due(~std::uint64_t{0}))
        if (++delivered < 256)
            zorv::ScriptedInput::deliver(e, user, 0);
    while (auto e = input.next())
        if (++delivered < 256)
            zorv::ScriptedInput::deliver(*e, user, 0);
    // What the deliveries queued is taken away again, so the next input starts afresh.
    zorv::Message m;
    while (user.PeekMessage(m, true)) {
    }
    return 0;
}
