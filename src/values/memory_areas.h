#pragma once
// Memory-area variables: named blocks of raw bytes in the platform's far-pointer space. The
// block of an area of size n holds n + 1 bytes, so a zero-terminated text of n bytes with its
// terminator fits; offsets run from 0 to n.

#include "core/interpreter.h"

#include <cstdint>

namespace zorv {

// Splits the area name off the argument text at its first "," (a plain search): trimmed,
// upper-cased, at most 32 characters. The rest after the "," (trimmed) stays as the argument
// text; without a "," nothing stays.
Text split_area_name(Interpreter& in);

// The area of a name, after the checks every area statement makes: a name without "#" is
// message 121, an undeclared one 215. Nothing when a check failed.
MemoryAreaRef* find_area(Interpreter& in, const Text& name);

// The host bytes of the area's block (size + 1 of them), or nullptr when it has none. Every
// access goes through the platform's selector table, so a stale pointer reaches nothing.
std::uint8_t* area_bytes(Interpreter& in, const MemoryAreaRef& area, std::uint32_t offset,
    std::uint32_t length);

// Whether `width` bytes at `offset` lie inside the block of an area: message 207 otherwise.
// The offset is the long form of the argument, so 65537 is not 1 and -1 is not 65535.
bool check_area_range(Interpreter& in, const MemoryAreaRef& area, std::int32_t offset, int width);

// DIM, DISPOSE, LOADTEXT, AREABYTE, AREAWORD, AREALONG, AREASTRING.
void st_dim(Interpreter& in);
void st_dispose(Interpreter& in);
void st_loadtext(Interpreter& in);
void st_areabyte(Interpreter& in);
void st_areaword(Interpreter& in);
void st_arealong(Interpreter& in);
void st_areastring(Interpreter& in);

} // namespace zorv
