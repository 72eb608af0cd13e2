#pragma once
// The rules of DOS names: 8.3 short names, the short aliases of long names, the cut that the
// classic services apply to longer names, and the two kinds of wildcard matching. All names
// are OEM bytes.

#include "platform/kernel/oem_codepage.h"

#include <optional>
#include <string>
#include <string_view>

namespace zorv::dos {

// True for a name that is an 8.3 name as it stands: 1..8 characters, optionally a dot and
// 1..3 more, only characters DOS allows in short names, no lower-case letters.
bool is_short_name(std::string_view name, const OemCodePage& oem);

// The name the classic services make of a component: upper case, the part before the dot cut
// to 8 characters and the extension to 3. Nothing when the name cannot be a DOS name (a
// character DOS refuses, more than one dot, nothing before the dot).
std::optional<std::string> classic_name(std::string_view component, const OemCodePage& oem);
// The same cut without the upper case: the name a classic service gives a new file.
std::optional<std::string> classic_cut(std::string_view component);

// A component as the long-name services take it: trailing dots and blanks removed ("." and
// ".." stay). Nothing when a character is not allowed in long names or the name is too long.
std::optional<std::string> long_component(std::string_view component);

// The first short alias candidates of a long name: the stem (up to 6 cleaned upper-case
// characters) and the extension (up to 3), to be numbered "~1", "~2", ... by make_alias.
struct AliasStem {
    std::string base;
    std::string extension;
};
AliasStem alias_stem(std::string_view long_name, const OemCodePage& oem);
// "BASE~N.EXT", with the base shortened so that base and "~N" fit in 8 characters.
std::string make_alias(const AliasStem& stem, unsigned number);

// The classic (FCB-style) match of a short name against a pattern: both are split into an
// 8-character name and a 3-character extension; "*" fills the rest of its field with "?",
// and "?" matches any character, also the blank of a shorter name. "*.*" matches everything,
// "*" only names without an extension.
bool match_classic(std::string_view pattern, std::string_view short_name, const OemCodePage& oem);

// The long-name match: "*" any run of characters, "?" one character (or none at the end of a
// name or before a dot); a pattern "*.*" matches every name, and "x.*" also matches "x".
// Case is ignored.
bool match_long(std::string_view pattern, std::string_view name, const OemCodePage& oem);

} // namespace zorv::dos
