/*
 * Fills the registers for one token by calling its registered handler; without one, a text such as
 * "$1F" is still tried as a hexadecimal number. The numeric registers are cleared first, so that
 * the steps after the handler can tell which of them it set and carry that value into the others.
 * A token with neither a handler nor a hexadecimal reading ends in message 100.
 */
#include "functions/system_variables.h"

#include "core/errors.h"
#include "functions/system_variable_table.h"

#include <optional>

namespace zorv {

namespace {

// "$" followed by hexadecimal digits, with an optional sign after the "$" or before it.
std::optional<std::int32_t> parse_hex_form(std::string_view s)
{
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    if (i >= s.size() || s[i] != '$')
        return std::nullopt;
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    // One to eight digits, the most that fit 32 bits: "$FF" gives 255 and "$FFFFFFFF" gives -1.
    if (i >= s.size() || s.size() - i > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int digit = (c >= '0' && c <= '9') ? c - '0'
            : (c >= 'A' && c <= 'F')       ? c - 'A' + 10
            : (c >= 'a' && c <= 'f')       ? c - 'a' + 10
                                           : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    auto v = static_cast<std::int32_t>(value);
    return negative ? -v : v;
}

} // namespace

bool ReadSystemVariable(Interpreter& in, std::uint8_t token)
{
    Registers& r = in.reg;
    r.long_int = 0;
    r.integer = 0;
    r.floating = 0.0;
    bool found = false;
    if (Handler h = in.handlers.system_variables[token]) {
        h(in);
        found = true;
    } else if (auto name = system_variable_name(token); !name.empty()) {
        ReportNotAvailable(in, "Systemvariable", name);
    }
    if (!found && !r.text.empty() && r.text.front() == '$') {
        if (auto v = parse_hex_form(r.text.view())) {
            r.long_int = *v;
            r.integer = static_cast<std::int16_t>(*v);
            r.text = Text(std::to_string(*v));
            found = true;
        }
    }
    // A handler may set one register only: 70000 in the long register gives integer 4464 and
    // floating 70000.0.
    if (r.long_int == 0)
        r.long_int = r.integer;
    if (r.integer == 0)
        r.integer = static_cast<std::int16_t>(r.long_int);
    if (r.floating == 0.0)
        r.floating = r.long_int;
    if (!found)
        ReportError(in, 100, "");
    return found;
}

} // namespace zorv
