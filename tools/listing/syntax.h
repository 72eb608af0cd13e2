#pragma once
// What the assembler and the lister share: the vocabulary of the listing (statement, function
// and system-variable names), the defaults of the compiled form, the names a program defines
// (procedures and declared functions) and the assembling of one listing line. The lister
// checks every line it writes by assembling it back with assemble_line.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::listing {

using Bytes = std::string; // compiled bytes (Windows-1252), held as chars

// ---- Defaults of the compiled form ----
inline constexpr std::uint8_t default_call_token = 50;       // procedure call lines
inline constexpr std::uint8_t default_function_marker = 96;  // declared-function calls
inline constexpr std::size_t max_line_bytes = 254;
inline constexpr int max_lines = 16382;
Bytes default_header();

// ---- Tokens with a listing name outside the statement table ----
inline constexpr std::uint8_t token_comment = 39;
inline constexpr std::uint8_t token_evaluate = 64;
inline constexpr std::uint8_t token_if_line = 129;
inline constexpr std::uint8_t token_if_not_line = 130;
inline constexpr std::uint8_t token_declaration = 131;
inline constexpr std::uint8_t token_proc = 143;
inline constexpr std::uint8_t token_no_effect = 254;

// The listing name of a statement token ("PRINT", "'", "@", "FUNCTION", "NOP"); empty when
// the token has none.
std::string_view statement_listing_name(std::uint8_t token);
// The token of a statement name of the listing (also the alias "ENDWHILE").
std::optional<std::uint8_t> statement_token(std::string_view name);

// Built-in functions by name ("@PLUS"), and whether the function reads arguments.
std::optional<std::uint8_t> function_token(std::string_view name_with_at);
bool is_function_token(std::uint8_t token);
// Bytes in the token position that start a declared-function call.
bool is_function_marker(std::uint8_t token);
// System variables by the name after their type character ("MOUSEX").
std::optional<std::uint8_t> system_variable_token(std::string_view name_without_type);
std::string_view system_variable_part(std::uint8_t token); // "MOUSEX" for 137, or empty

bool is_type_char(char c);
bool is_ident_start(char c);
bool is_ident_char(char c);
// An identifier of the listing: [A-Za-z_][A-Za-z0-9_]*.
bool is_identifier(std::string_view s);
// A name a procedure can be called by: an identifier that is no statement name.
bool is_callable_procedure_name(std::string_view s);

// ---- Names a program defines ----
struct DeclaredFunction {
    int line = 0;
    bool has_arguments = true;
};

struct Names {
    std::map<std::string, int> procedures;              // name -> PROC line (unique names)
    std::set<std::string> duplicate_procedures;         // names of more than one PROC line
    std::map<std::string, DeclaredFunction> functions;  // name -> declaration line
    std::map<int, std::string> function_at;             // declaration line -> name

    void add_procedure(const std::string& name, int line);
    std::optional<int> procedure(const std::string& name) const;
};

// Whether a declaration text (the bytes from byte 6 of a declaration line) declares a
// function with arguments: all but those whose count is written "0".
bool declaration_has_arguments(std::string_view declaration_text);

// ---- Text conversion ----
// One UTF-8 character at s[pos] as a Windows-1252 byte; advances pos. Nothing for malformed
// UTF-8 or a character outside the code page (then `error` says why).
std::optional<std::uint8_t> decode_char(std::string_view s, std::size_t& pos, std::string& error);
// The listing form of one byte as plain text (an escape where it has no readable form).
std::string render_plain_byte(std::uint8_t b, bool last_of_line);
std::string escape(std::uint8_t b);
// The bytes of the first n characters or escapes of a listing text (fewer when it is shorter
// or malformed).
Bytes leading_bytes(std::string_view text, std::size_t n);
std::string hex(std::string_view bytes);
std::optional<Bytes> parse_hex(std::string_view digits);

// ---- Assembling one line ----
// The compiled bytes of one program line (no comment, no directive), or an error message.
struct LineResult {
    Bytes bytes;
    std::string error; // empty on success
};
LineResult assemble_line(std::string_view line, const Names& names);

// Splits a FUNCTION line's text after the keyword into its name, bytes 2..5 and declaration
// listing text. Nothing when the form is wrong.
struct FunctionHead {
    std::string name;
    Bytes unread; // bytes 2..5
    std::string_view declaration; // listing text of the declaration
};
std::optional<FunctionHead> parse_function_head(std::string_view rest, std::string& error);

// The first word of a line (up to the first blank) and the text after that blank.
struct Words {
    std::string_view first;
    std::string_view rest;
    bool has_rest = false;
};
Words split_first_word(std::string_view line);

} // namespace zorv::listing
