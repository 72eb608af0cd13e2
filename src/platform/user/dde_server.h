#pragma once
// DDE between the windows of our platform, and the program manager's server that Windows
// always has: a hidden top-level window "PROGMAN" that answers an initiate for the
// application "PROGMAN", acknowledges the bracketed commands installers send
// ("[CreateGroup(Demo)][AddItem(C:\DEMO\DEMO.EXE,Demo)]") and logs each of them. It builds
// no groups: there is no program manager on the host.

#include "platform/host/automation.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/window_manager.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The low and high word of a DDE lParam.
inline std::int32_t dde_lparam(std::uint16_t low, std::uint16_t high)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

// The bracketed commands of an execute string; empty when the text is not a sequence of
// "[...]" commands (blanks between them are allowed).
std::vector<std::string> bracketed_commands(std::string_view text);

// Creates the server's window once; returns its handle (0 when it cannot be made).
std::uint16_t ensure_program_manager(WindowManager& user, GlobalMemory& memory,
    AtomTable& atoms, Automation& automation);

} // namespace zorv
