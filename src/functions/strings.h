#pragma once
// String functions; the flip key of @KEYFLIP$ (set by FLIPKEY).

#include "core/interpreter.h"

#include <string_view>

namespace zorv {

// Windows-1252 lower case: A-Z, 0xC0-0xD6, 0xD8-0xDE; every other byte unchanged.
Text LowerText(std::string_view text);

// The flip key: empty, or 255 characters of which only the two top bits can be set.
struct FlipKeyState : Module {
    Text key;
};

// The key FLIPKEY builds from a text: each character c becomes c × 64 mod 256, repeated to
// 255 characters; an empty text gives the empty key.
Text make_flip_key(std::string_view text);
// The two top bits of character i XORed with those of key character 256 - i (the key read
// from its end); the text unchanged unless the key has 255 characters.
Text flip_text(std::string_view text, const Text& key);

// The reading of a number by @NUMBER and the date functions: leading blanks, an optional
// sign, then decimal digits or "$" and hexadecimal digits; 0 for anything else.
std::int32_t read_integer(std::string_view text);

// What PART$, CUT$, INSERT$, FIELD$ and FIND compute, shared by their handlers and the text
// plans. `out` is never one of the inputs. Positions and field numbers are at least 1 here:
// the callers deal with smaller ones (a message, or the plan leaving the line to its text).
void PartOf(Text& out, std::string_view text, int position, int count);
void CutOf(Text& out, std::string_view text, int position, int count);
void InsertInto(Text& out, std::string_view what, std::string_view text, int position);
std::string_view FieldOf(std::string_view text, int number, std::string_view separator);
std::int32_t FindIn(std::string_view what, std::string_view text);

// The string functions that a text plan computes without the scans.
enum class StringFunction : std::uint8_t {
    none, join, part, cut, insert, field, length, numtext, upper, lower, trim, find, code, character, number,
    textsame, textdiffers, textless, textgreater
};
// The function `token` stands for when `tables` holds this file's own handler for it; none
// otherwise.
StringFunction planned_string_function(const HandlerTables& tables, std::uint8_t token);

} // namespace zorv
