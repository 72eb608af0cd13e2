#pragma once
// Names of the statement tokens.

#include <cstdint>
#include <span>
#include <string_view>

namespace zorv {

// Tokens with a fixed meaning but no statement name of their own.
namespace stmt {
inline constexpr std::uint8_t comment = 39;       // the apostrophe
inline constexpr std::uint8_t evaluate = 64;      // "@": evaluate and discard
inline constexpr std::uint8_t if_line = 129;
inline constexpr std::uint8_t if_not_line = 130;
inline constexpr std::uint8_t declaration = 131;  // a declared function's line
inline constexpr std::uint8_t end_if = 132;
inline constexpr std::uint8_t proc = 143;
inline constexpr std::uint8_t declare = 204;
inline constexpr std::uint8_t parameters = 207;
inline constexpr std::uint8_t no_effect = 254;
} // namespace stmt

struct StatementInfo {
    std::uint8_t token;
    const char* name;
};

std::span<const StatementInfo> statement_table();
// The statement's name, or empty when the token has none.
std::string_view statement_name(std::uint8_t token);

} // namespace zorv
