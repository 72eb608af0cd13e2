#pragma once
// The message table: every user-facing text of the runtime is a numbered German message.

#include <string_view>

namespace zorv {

// The text of a message; numbers without an entry give "UNERWARTETER FEHLER!".
std::string_view MessageText(int number);

} // namespace zorv
