/*
 * Answers DDE conversations addressed to PROGMAN through a window of that class.
 * ensure_program_manager() finds or creates the window, and its procedure acknowledges an
 * initiate, splits an execute block into bracketed commands, and returns a terminate. Commands are
 * written to the automation log and acknowledged, not carried out.
 */
#include "platform/user/dde_server.h"

#include "platform/kernel/codepage.h"

#include <cstring>
#include <strings.h>

namespace zorv {

namespace {

constexpr std::string_view server_name = "PROGMAN";
constexpr std::uint16_t ack_positive = 0x8000; // fAck in the status word

bool is_server_name(const std::string& name)
{
    // Equal lengths are required first, as strncasecmp on its own would accept a mere beginning of
    // the name.
    return name.size() == server_name.size() && ::strncasecmp(name.data(), server_name.data(), name.size()) == 0;
}

std::string block_text(GlobalMemory& memory, std::uint16_t block)
{
    const std::uint32_t size = memory.GlobalSize(block);
    const std::uint8_t* bytes = size ? memory.resolve(memory.GlobalLock(block), size) : nullptr;
    if (!bytes)
        return {};
    // Reads up to the first NUL but never past the block's size, so a text without a terminator is
    // handled too. The copy is made before the block is unlocked.
    std::string text(reinterpret_cast<const char*>(bytes), ::strnlen(reinterpret_cast<const char*>(bytes), size));
    memory.GlobalUnlock(block);
    return text;
}

} // namespace

// All or nothing: text outside brackets or a missing "]" discards the commands already found, so a
// malformed string is never half accepted. Blanks, tabs and line ends between commands are
// skipped; `[a("x]y")] [b]` gives `[a("x]y")]` and `[b]`.
std::vector<std::string> bracketed_commands(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n') {
            ++i;
            continue;
        }
        if (text[i] != '[')
            return {};
        // A command ends at the "]" outside double quotes.
        bool quoted = false;
        std::size_t j = i + 1;
        for (; j < text.size() && (quoted || text[j] != ']'); ++j)
            if (text[j] == '"')
                quoted = !quoted;
        if (j >= text.size())
            return {};
        // The brackets stay part of the command.
        out.emplace_back(text.substr(i, j - i + 1));
        i = j + 1;
    }
    return out;
}

std::uint16_t ensure_program_manager(WindowManager& user, GlobalMemory& memory,
    AtomTable& atoms, Automation& automation)
{
    // An existing top-level window of the class is reused, whoever created it, so repeated calls
    // don't add a second one.
    for (std::uint16_t t : user.children(0)) {
        std::string name;
        if (user.GetClassName(t, name) && is_server_name(name))
            return t;
    }
    // The class can outlive its window, so it is registered only when not yet known.
    if (!user.find_class(server_name)) {
        WindowClass c;
        c.name = std::string(server_name);
        WindowManager* w = &user;
        // The procedure keeps a pointer to the window manager and references to the other three
        // objects, which must therefore live as long as the class is in use.
        c.proc = [w, &memory, &atoms, &automation](std::uint16_t self, std::uint16_t message,
                     std::uint16_t wparam, std::int32_t lparam) -> std::int32_t {
            // For an initiate the low word is the application atom and the high word the topic;
            // for an execute the high word is the block with the commands.
            const auto low = static_cast<std::uint16_t>(lparam & 0xFFFF);
            const auto high = static_cast<std::uint16_t>((static_cast<std::uint32_t>(lparam) >> 16) & 0xFFFF);
            switch (message) {
            case wm::dde_initiate: {
                // The application must be ours; any topic (or none) is taken.
                if (!is_server_name(atoms.GlobalGetAtomName(low)) || !w->IsWindow(wparam))
                    return 0;
                // Sent, not posted: the client knows its partner when the initiate returns.
                w->SendMessage(wparam, wm::dde_ack, self, dde_lparam(low, high));
                return 0;
            }
            case wm::dde_execute: {
                const std::string text = block_text(memory, high);
                const std::vector<std::string> commands = bracketed_commands(text);
                for (const std::string& command : commands)
                    automation.log("{\"event\":\"dde\",\"server\":\"PROGMAN\",\"command\":"
                        + json_string_from_ansi(command) + "}");
                // An empty or malformed text yields no commands and is answered with status 0, a
                // refusal.
                const std::uint16_t status = commands.empty() ? 0 : ack_positive;
                // The client may have gone since it sent the message. The acknowledgement hands
                // back the same block handle, which tells the client which execute it answers.
                if (w->IsWindow(wparam))
                    w->PostMessage(wparam, wm::dde_ack, self, dde_lparam(status, high));
                return 0;
            }
            // Each side of a DDE conversation ends it with a terminate, so this one is returned to
            // the sender; the window stays for later conversations.
            case wm::dde_terminate:
                if (w->IsWindow(wparam))
                    w->PostMessage(wparam, wm::dde_terminate, self, 0);
                return 0;
            default: return w->DefWindowProc(self, message, wparam, lparam);
            }
        };
        user.RegisterClass(c);
    }
    return user.CreateWindow(server_name, "Program Manager", 0, 0, 0, 0, 0, 0, 0);
}

} // namespace zorv
