// The vocabulary of the listing and the assembling of one listing line.

#include "listing/syntax.h"

#include "core/statement_table.h"
#include "functions/function_table.h"
#include "functions/system_variable_table.h"
#include "platform/kernel/codepage.h"

#include <array>
#include <cstdio>
#include <unordered_map>

namespace zorv::listing {

namespace {

// Lookup tables for both directions, filled once from the statement, function and system variable
// tables and read-only afterwards. The arrays are indexed by token or byte and the maps go from
// text or code point back to a byte. An empty string in statement_names or system_variable_parts
// means that the token has no name.
struct Vocabulary {
    std::array<std::string, 256> statement_names;
    std::unordered_map<std::string, std::uint8_t> statements;
    std::unordered_map<std::string, std::uint8_t> functions;
    std::array<bool, 256> function_tokens{};
    std::array<bool, 256> function_arguments{};
    std::array<std::string, 256> system_variable_parts;
    std::unordered_map<std::string, std::uint8_t> system_variables;
    std::array<char32_t, 256> code_points{};
    std::unordered_map<char32_t, std::uint8_t> bytes_of;

    Vocabulary()
    {
        for (const auto& row : statement_table())
            statement_names[row.token] = row.name;
        // These names are set after the table rows, so they win over a row for the same token, and
        // before the reverse map is built, so the assembler knows them too.
        statement_names[token_comment] = "'";
        statement_names[token_evaluate] = "@";
        statement_names[token_declaration] = "FUNCTION";
        statement_names[token_no_effect] = "NOP";
        // The counter is an int because an 8-bit one would wrap at 255 and never end the loop.
        // emplace keeps an existing entry, so a name shared by several tokens assembles to the
        // lowest of them.
        for (int t = 0; t < 256; ++t)
            if (!statement_names[t].empty())
                statements.emplace(statement_names[t], static_cast<std::uint8_t>(t));
        // An extra spelling for reading only: statement_names[138] is left alone, so this line
        // does not change the name under which the token is listed.
        statements.emplace("ENDWHILE", 138);

        for (const auto& row : function_table()) {
            functions.emplace(row.name, row.token);
            function_tokens[row.token] = true;
            function_arguments[row.token] = row.has_arguments;
        }
        for (const auto& row : system_variable_table()) {
            // The first character is dropped because the encoder copies the type character itself
            // and looks up only the rest. A row name must therefore have at least one character,
            // or substr throws.
            std::string part = std::string(row.name).substr(1);
            system_variable_parts[row.token] = part;
            system_variables.emplace(part, row.token);
        }
        // Takes the code point of each byte from its UTF-8 form. If byte 0x80 comes back as E2 82
        // AC, the three-byte branch gives 0x2000 + 0x80 + 0x2C = U+20AC. Three bytes are enough,
        // as Windows-1252 has no character above U+FFFF.
        for (int b = 0; b < 256; ++b) {
            std::string utf8 = ansi_to_utf8(std::string(1, static_cast<char>(b)));
            std::size_t pos = 0;
            char32_t cp = 0;
            auto u = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
            if (utf8.size() == 1)
                cp = u(0);
            else if (utf8.size() == 2)
                cp = ((u(0) & 0x1F) << 6) | (u(1) & 0x3F);
            else
                cp = ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F);
            (void)pos;
            code_points[b] = cp;
            bytes_of.emplace(cp, static_cast<std::uint8_t>(b));
        }
    }
};

const Vocabulary& vocabulary()
{
    // Built on the first call, which C++ makes safe across threads, and kept until the program
    // exits. That is why the string_view results handed out by the lookups below stay valid.
    static const Vocabulary v;
    return v;
}

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked c with is_hex: any other character falls through to the last line
// and gives a meaningless number.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// "{xNN}" at s[pos]: the byte, advancing pos past the escape.
std::optional<std::uint8_t> parse_escape(std::string_view s, std::size_t& pos)
{
    // The length is tested first so that the indexing stays in range. On failure pos is unchanged,
    // so the caller can still report or reinterpret the text. "{x7B}" gives 7 * 16 + 11 = 123.
    if (pos + 5 > s.size() || s[pos] != '{' || (s[pos + 1] != 'x' && s[pos + 1] != 'X')
        || !is_hex(s[pos + 2]) || !is_hex(s[pos + 3]) || s[pos + 4] != '}')
        return std::nullopt;
    auto b = static_cast<std::uint8_t>(hex_value(s[pos + 2]) * 16 + hex_value(s[pos + 3]));
    pos += 5;
    return b;
}

// "/NN" (a byte in hex) at s[pos].
std::optional<std::uint8_t> parse_slash_byte(std::string_view s, std::size_t& pos)
{
    // Exactly two digits are taken and pos moves only on success, so a "/" that starts no such
    // byte is left to be read as ordinary text.
    if (pos + 3 > s.size() || s[pos] != '/' || !is_hex(s[pos + 1]) || !is_hex(s[pos + 2]))
        return std::nullopt;
    auto b = static_cast<std::uint8_t>(hex_value(s[pos + 1]) * 16 + hex_value(s[pos + 2]));
    pos += 3;
    return b;
}

// Writes a line index as two bytes, low byte first: 300 is 0x012C and becomes 2C 01.
void append_index(Bytes& out, int line)
{
    out.push_back(static_cast<char>(line & 0xFF));
    out.push_back(static_cast<char>((line >> 8) & 0xFF));
}

// The argument text of the listing, converted to compiled bytes.
class ArgumentEncoder {
public:
    // One encoder serves one argument text, since the quote state and the depth carry on from
    // character to character. The plain mode is for comment lines. Names is held by reference and
    // must outlive the encoder.
    ArgumentEncoder(const Names& names, bool plain)
        : m_names(names)
        , m_plain(plain)
    {
    }

    // Encodes s from pos. With stop_at_colon the encoding ends before the first ":" outside
    // quotes at parenthesis depth 0 or below (the condition of IFLINE); pos is left there.
    bool encode(std::string_view s, std::size_t& pos, Bytes& out, bool stop_at_colon)
    {
        while (pos < s.size()) {
            char c = s[pos];
            // Escapes come before every other rule, in comments and quotes too, so a bare "{" is
            // an error everywhere. The byte goes out without touching the state: {x22} does not
            // open or close quotes, {x28} does not change the depth and {x3A} does not end an
            // IFLINE condition.
            if (c == '{') {
                auto b = parse_escape(s, pos);
                if (!b)
                    return fail("bad escape (a \"{\" is written {x7B})");
                out.push_back(static_cast<char>(*b));
                continue;
            }
            // In a comment the quotes, "@" and the type characters have no meaning, so each
            // character is just converted to its byte.
            if (m_plain) {
                if (!plain_char(s, pos, out))
                    return false;
                continue;
            }
            // A doubled quote inside a string flips the state twice and so leaves it as it was. A
            // string still open at the end of the text is accepted.
            if (c == '"') {
                m_in_quotes = !m_in_quotes;
                out.push_back(c);
                ++pos;
                continue;
            }
            if (m_in_quotes) {
                if (!plain_char(s, pos, out))
                    return false;
                continue;
            }
            // In "A(1:2):B" the first colon stands at depth 1 and is copied, and the second ends
            // the condition. Testing for 0 or below lets the colon count even after a surplus ")".
            if (stop_at_colon && c == ':' && m_depth <= 0)
                return true;
            if (c == '@') {
                if (!function_form(s, pos, out))
                    return false;
                continue;
            }
            // The whole run of identifier characters must be a system variable name; a name that
            // merely begins with one does not match. A match compiles to the type character plus
            // one token byte. Otherwise the type character falls through and is copied as text, as
            // are the characters after it.
            if (is_type_char(c)) {
                std::size_t end = pos + 1;
                while (end < s.size() && is_ident_char(s[end]))
                    ++end;
                if (auto t = system_variable_token(s.substr(pos + 1, end - pos - 1))) {
                    out.push_back(c);
                    out.push_back(static_cast<char>(*t));
                    pos = end;
                    continue;
                }
            }
            // Only parentheses outside quotes get here. The "(" of a function form is counted
            // where that form consumes it.
            if (c == '(')
                ++m_depth;
            else if (c == ')')
                --m_depth;
            if (!plain_char(s, pos, out))
                return false;
        }
        return true;
    }

    const std::string& error() const { return m_error; }

private:
    bool fail(std::string message)
    {
        m_error = std::move(message);
        return false;
    }

    bool plain_char(std::string_view s, std::size_t& pos, Bytes& out)
    {
        auto b = decode_char(s, pos, m_error);
        if (!b)
            return false;
        out.push_back(static_cast<char>(*b));
        return true;
    }

    // The "(" is required in the listing but not written out, because the compiled form goes from
    // the token straight to the arguments. The depth still rises, since the matching ")" is copied
    // later and lowers it again.
    bool open_parenthesis(std::string_view s, std::size_t& pos, std::string_view name)
    {
        if (pos >= s.size() || s[pos] != '(')
            return fail(std::string(name) + " takes arguments: write " + std::string(name) + "(");
        ++pos;
        ++m_depth;
        return true;
    }

    // "@" at s[pos]: a built-in function, a parameter function, a declared function or the
    // character "@" itself.
    bool function_form(std::string_view s, std::size_t& pos, Bytes& out)
    {
        std::size_t next = pos + 1;
        if (next < s.size() && is_ident_start(s[next])) {
            std::size_t end = next;
            while (end < s.size() && is_ident_char(s[end]))
                ++end;
            // A closing "$" belongs to the function name, so it is taken in before the lookup.
            if (end < s.size() && s[end] == '$')
                ++end;
            std::string ident(s.substr(next, end - next));
            std::string name = "@" + ident;
            // Built-in names are tried first, so a declared function with the same name cannot be
            // reached by name.
            if (auto t = function_token(name)) {
                out.push_back('@');
                out.push_back(static_cast<char>(*t));
                pos = end;
                return !function_has_arguments(*t) || open_parenthesis(s, pos, name);
            }
            auto f = m_names.functions.find(ident);
            if (f == m_names.functions.end())
                return fail("unknown function " + name);
            pos = end;
            // The byte after "@" tells a declared function from the other forms, so a marker may
            // not be a built-in token or a type character. "/" counts as a marker only with two
            // hex digits right after the name: in "@F/2)" it stays text.
            std::uint8_t marker = default_function_marker;
            if (auto m = parse_slash_byte(s, pos)) {
                if (!is_function_marker(*m))
                    return fail("marker byte /" + hex(std::string(1, static_cast<char>(*m)))
                        + " is a built-in function token");
                marker = *m;
            }
            // A declared function compiles to "@", the marker and the two-byte line index. Its "("
            // is dropped like that of a built-in function.
            out.push_back('@');
            out.push_back(static_cast<char>(marker));
            append_index(out, f->second.line);
            return !f->second.has_arguments || open_parenthesis(s, pos, name);
        }
        // The parameter function, such as "@$(": "@" and the type character are written, and the
        // "(" is consumed and counted but not written.
        if (next + 1 < s.size() && is_type_char(s[next]) && s[next + 1] == '(') {
            out.push_back('@');
            out.push_back(s[next]);
            pos = next + 2;
            ++m_depth;
            return true;
        }
        // Only the "@" is consumed here. The next character goes back through the main loop, so a
        // quote after it still opens a string.
        out.push_back('@');
        ++pos;
        return true;
    }

    const Names& m_names;
    bool m_plain;
    bool m_in_quotes = false;
    int m_depth = 0;
    std::string m_error;
};

LineResult failure(std::string message) { return LineResult{{}, std::move(message)}; }

// Appends the encoded text to prefix, which already holds the token and any index bytes. The token
// is not written here; it only selects the plain mode for comments.
LineResult encode_arguments(std::uint8_t token, std::string_view text, const Names& names,
    Bytes prefix)
{
    ArgumentEncoder encoder(names, token == token_comment);
    std::size_t pos = 0;
    Bytes out = std::move(prefix);
    if (!encoder.encode(text, pos, out, false))
        return failure(encoder.error());
    return LineResult{std::move(out), {}};
}

// Declared ahead because an IFLINE holds a statement, which may itself be an IFLINE: the two
// functions call each other.
LineResult assemble_statement(std::string_view line, const Names& names, bool inner);

// IFLINE / IFNOTLINE: the condition up to its ":", an optional second ":", then the inner
// statement by name.
LineResult assemble_conditional(std::uint8_t token, std::string_view rest, const Names& names)
{
    Bytes out(1, static_cast<char>(token));
    ArgumentEncoder encoder(names, false);
    std::size_t pos = 0;
    if (!encoder.encode(rest, pos, out, true))
        return failure(encoder.error());
    // No colon ended the condition, so the compiled line stops after it and none is added.
    if (pos >= rest.size())
        return LineResult{std::move(out), {}};
    out.push_back(':');
    ++pos;
    // The second colon is a byte of the compiled line, so it has to be copied for the listing to
    // give the same bytes back.
    if (pos < rest.size() && rest[pos] == ':') {
        out.push_back(':');
        ++pos;
    }
    if (pos >= rest.size())
        return LineResult{std::move(out), {}};
    // The inner statement brings its own token byte and follows the same rules, except that
    // FUNCTION is refused. Labels are not recognised here, because assemble_line tests for them
    // before it calls assemble_statement.
    LineResult inner = assemble_statement(rest.substr(pos), names, true);
    if (!inner.error.empty())
        return inner;
    out += inner.bytes;
    return LineResult{std::move(out), {}};
}

// Compiles to the declaration token, the four unread bytes and then the encoded declaration text.
LineResult assemble_function_line(std::string_view rest, const Names& names)
{
    std::string error;
    auto head = parse_function_head(rest, error);
    if (!head)
        return failure(error);
    Bytes prefix(1, static_cast<char>(token_declaration));
    prefix += head->unread;
    return encode_arguments(token_declaration, head->declaration, names, std::move(prefix));
}

// Tries the forms in a fixed order: a comment, a token given as {xNN}, a statement name, then a
// procedure call. A statement name thus hides a procedure of the same name. The one blank after
// the first word is a separator and is not compiled; further blanks are part of the arguments. An
// empty line fails as an unknown statement.
LineResult assemble_statement(std::string_view line, const Names& names, bool inner)
{
    Words words = split_first_word(line);
    std::string_view first = words.first;
    // The comment line may be written without the blank after its apostrophe.
    if (!first.empty() && first[0] == '\'' && first.size() > 1) {
        // The text is cut from the full line, as the first word may end at a blank inside the
        // comment. A lone apostrophe goes through the name lookup below, which drops one blank, so
        // "'note" and "' note" both have the text "note".
        std::string_view text = line.substr(1);
        return encode_arguments(token_comment, text, names, Bytes(1, '\''));
    }
    std::optional<std::uint8_t> token;
    // A token written by number, which also reaches tokens without a name. What follows is encoded
    // as plain arguments even for the IFLINE and FUNCTION tokens, with no special parsing.
    if (first.size() == 5 && first[0] == '{') {
        std::size_t pos = 0;
        token = parse_escape(first, pos);
        if (!token)
            return failure("bad escape in the token position: " + std::string(first));
        return encode_arguments(*token, words.rest, names, Bytes(1, static_cast<char>(*token)));
    }
    if ((token = statement_token(first))) {
        if (*token == token_if_line || *token == token_if_not_line)
            return assemble_conditional(*token, words.rest, names);
        if (*token == token_declaration) {
            if (inner)
                return failure("FUNCTION cannot stand inside IFLINE");
            return assemble_function_line(words.rest, names);
        }
        return encode_arguments(*token, words.rest, names, Bytes(1, static_cast<char>(*token)));
    }
    // A procedure call: the name, optionally "/NN" for the call token.
    std::size_t pos = 0;
    while (pos < first.size() && is_ident_char(first[pos]))
        ++pos;
    std::string name(first.substr(0, pos));
    std::uint8_t call_token = default_call_token;
    // Whatever follows the name must be exactly one "/NN". A call token that has a statement name
    // is refused, because the line would then be listed as that statement.
    if (pos < first.size()) {
        auto t = parse_slash_byte(first, pos);
        if (!t || pos != first.size())
            return failure("unknown statement or procedure " + std::string(first));
        call_token = *t;
        if (!statement_listing_name(call_token).empty())
            return failure("call token /" + hex(std::string(1, static_cast<char>(call_token)))
                + " is a statement token");
    }
    if (!is_identifier(name))
        return failure("unknown statement or procedure " + std::string(first));
    // Tested before the lookup because add_procedure takes a repeated name out of the procedures
    // map; without this the message would wrongly call the procedure unknown. The error arises
    // only when such a name is called.
    if (names.duplicate_procedures.count(name))
        return failure("procedure " + name + " is defined by more than one PROC line");
    auto proc = names.procedure(name);
    if (!proc)
        return failure("unknown statement or procedure " + name);
    // A call compiles to the call token, the two-byte line index of the procedure and the
    // arguments.
    Bytes prefix(1, static_cast<char>(call_token));
    append_index(prefix, *proc);
    return encode_arguments(call_token, words.rest, names, std::move(prefix));
}

} // namespace

// Gives 32 bytes: 31 at offset 0, the 11 characters of the magic at offsets 1 to 11, blanks at 20
// and 21, and zeros elsewhere.
Bytes default_header()
{
    Bytes h(32, '\0');
    h[0] = 31;
    std::string_view magic = "QXT-ZORVAN3";
    for (std::size_t i = 0; i < magic.size(); ++i)
        h[1 + i] = magic[i];
    h[20] = ' ';
    h[21] = ' ';
    return h;
}

// Empty when the token has no name, which the check of call tokens relies on.
std::string_view statement_listing_name(std::uint8_t token)
{
    return vocabulary().statement_names[token];
}

std::optional<std::uint8_t> statement_token(std::string_view name)
{
    const auto& m = vocabulary().statements;
    auto it = m.find(std::string(name));
    if (it == m.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::uint8_t> function_token(std::string_view name_with_at)
{
    const auto& m = vocabulary().functions;
    auto it = m.find(std::string(name_with_at));
    if (it == m.end())
        return std::nullopt;
    return it->second;
}

bool is_function_token(std::uint8_t token) { return vocabulary().function_tokens[token]; }

// A byte that may follow "@" for a declared function without being taken for a built-in or a
// parameter function.
bool is_function_marker(std::uint8_t token)
{
    return !is_function_token(token) && !is_type_char(static_cast<char>(token));
}

std::optional<std::uint8_t> system_variable_token(std::string_view name_without_type)
{
    if (name_without_type.empty())
        return std::nullopt;
    const auto& m = vocabulary().system_variables;
    auto it = m.find(std::string(name_without_type));
    if (it == m.end())
        return std::nullopt;
    return it->second;
}

std::string_view system_variable_part(std::uint8_t token)
{
    return vocabulary().system_variable_parts[token];
}

bool is_type_char(char c) { return c == '$' || c == '%' || c == '&' || c == '!'; }

bool is_ident_start(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

bool is_identifier(std::string_view s)
{
    if (s.empty() || !is_ident_start(s[0]))
        return false;
    for (char c : s)
        if (!is_ident_char(c))
            return false;
    return true;
}

// Statement names are excluded because assemble_statement looks them up first, so a call written
// with such a name would compile as the statement.
bool is_callable_procedure_name(std::string_view s)
{
    return is_identifier(s) && !statement_token(s);
}

void Names::add_procedure(const std::string& name, int line)
{
    // Without this test a third PROC line of the same name would find the map entry gone and enter
    // the name again as if it were unique.
    if (duplicate_procedures.count(name))
        return;
    if (procedures.count(name)) {
        procedures.erase(name);
        duplicate_procedures.insert(name);
        return;
    }
    procedures.emplace(name, line);
}

// Gives no value for a duplicated name as well as for an unknown one; duplicate_procedures tells
// them apart.
std::optional<int> Names::procedure(const std::string& name) const
{
    auto it = procedures.find(name);
    if (it == procedures.end())
        return std::nullopt;
    return it->second;
}

// A declaration that starts with "0)" takes no arguments. Anything else, even an empty text,
// counts as having them; substr shortens itself to the text, so short input is fine.
bool declaration_has_arguments(std::string_view declaration_text)
{
    return declaration_text.substr(0, 2) != "0)";
}

// Turns one UTF-8 character into its Windows-1252 byte. pos must be inside s, and it moves only on
// success; on failure error is set instead. For C3 A9 the lead byte leaves 3, and (3 << 6) | 0x29
// gives U+00E9.
std::optional<std::uint8_t> decode_char(std::string_view s, std::size_t& pos, std::string& error)
{
    auto u = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = u(pos);
    char32_t cp = 0;
    std::size_t len = 0;
    if (b < 0x80) {
        cp = b;
        len = 1;
    } else if (b >= 0xC2 && b < 0xE0) {
        cp = b & 0x1F;
        len = 2;
    } else if (b >= 0xE0 && b < 0xF0) {
        cp = b & 0x0F;
        len = 3;
    } else if (b >= 0xF0 && b < 0xF5) {
        cp = b & 0x07;
        // The last branch takes stray continuation bytes, C0, C1 and everything from F5 up, none
        // of which can start a character.
        len = 4;
    } else {
        error = "malformed UTF-8";
        return std::nullopt;
    }
    if (pos + len > s.size()) {
        error = "malformed UTF-8";
        return std::nullopt;
    }
    for (std::size_t i = 1; i < len; ++i) {
        if ((u(pos + i) & 0xC0) != 0x80) {
            error = "malformed UTF-8";
            return std::nullopt;
        }
        cp = (cp << 6) | (u(pos + i) & 0x3F);
    }
    // The map was built from the same conversion that render_plain_byte uses, so characters it
    // prints are read back as the same bytes.
    const auto& bytes_of = vocabulary().bytes_of;
    auto it = bytes_of.find(cp);
    if (it == bytes_of.end()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "character U+%04X has no Windows-1252 byte",
            static_cast<unsigned>(cp));
        error = buf;
        return std::nullopt;
    }
    pos += len;
    return it->second;
}

// Converts at most n bytes from the start of the text, reading only escapes and plain characters;
// "@" forms are not compiled. Bad input ends the loop without an error, so the result may be
// shorter than n.
Bytes leading_bytes(std::string_view text, std::size_t n)
{
    Bytes out;
    std::size_t pos = 0;
    std::string error;
    while (out.size() < n && pos < text.size()) {
        auto b = text[pos] == '{' ? parse_escape(text, pos) : decode_char(text, pos, error);
        if (!b)
            break;
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

std::string escape(std::uint8_t b)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "{x%02X}", b);
    return buf;
}

// The inverse of decode_char and parse_escape for one byte. "{" must be escaped because it always
// starts an escape, control bytes because a line feed would split the listing line, and a final
// blank because it is invisible and easily lost in an editor.
std::string render_plain_byte(std::uint8_t b, bool last_of_line)
{
    if (b == '{' || b < 0x20 || b == 0x7F || (b == ' ' && last_of_line))
        return escape(b);
    if (b < 0x80)
        return std::string(1, static_cast<char>(b));
    // The test uses the code point, not the byte: most bytes from 0x80 to 0x9F have a printable
    // character, such as the euro sign at 0x80, and are shown as such.
    char32_t cp = vocabulary().code_points[b];
    // Bytes without a character of their own, and the invisible no-break and soft hyphens.
    if ((cp >= 0x80 && cp < 0xA0) || b == 0xA0 || b == 0xAD)
        return escape(b);
    return ansi_to_utf8(std::string(1, static_cast<char>(b)));
}

std::string hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // char may be signed, and a negative value would index outside digits.
        auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Fails on an odd length or a character that is not a hex digit. Empty input succeeds with no
// bytes, so a caller that needs a fixed size must check it.
std::optional<Bytes> parse_hex(std::string_view digits)
{
    if (digits.size() % 2 != 0)
        return std::nullopt;
    Bytes out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (!is_hex(digits[i]) || !is_hex(digits[i + 1]))
            return std::nullopt;
        out.push_back(static_cast<char>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1])));
    }
    return out;
}

// Splits at the first blank only: "A  B" gives "A" and " B". has_rest tells "A" from "A ", which
// both leave rest empty. A line that starts with a blank has an empty first word.
Words split_first_word(std::string_view line)
{
    Words w;
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        w.first = line;
        return w;
    }
    w.first = line.substr(0, blank);
    w.rest = line.substr(blank + 1);
    w.has_rest = true;
    return w;
}

// Reads "NAME" or "NAME/HHHHHHHH", then the declaration text, which is returned without being
// encoded. Without the slash part the unread bytes are four zeros.
std::optional<FunctionHead> parse_function_head(std::string_view rest, std::string& error)
{
    Words words = split_first_word(rest);
    std::string_view word = words.first;
    std::size_t pos = 0;
    while (pos < word.size() && is_ident_char(word[pos]))
        ++pos;
    FunctionHead head;
    head.name = std::string(word.substr(0, pos));
    head.unread = Bytes(4, '\0');
    if (!is_identifier(head.name)) {
        error = "FUNCTION needs a name";
        return std::nullopt;
    }
    // Anything after the name must be "/" and exactly eight hex digits; another character there
    // gives the same error as a wrong length.
    if (pos < word.size()) {
        auto unread = word[pos] == '/' ? parse_hex(word.substr(pos + 1)) : std::nullopt;
        if (!unread || unread->size() != 4) {
            error = "FUNCTION " + head.name + ": write the four unread bytes as /HHHHHHHH";
            return std::nullopt;
        }
        head.unread = *unread;
    }
    head.declaration = words.rest;
    return head;
}

LineResult assemble_line(std::string_view line, const Names& names)
{
    // The label test comes first, so a first word ending in ":" is never looked up as a statement
    // or procedure. The whole line, colon included, becomes the text. The apostrophe test keeps a
    // comment such as "'note:" from becoming a label.
    Words words = split_first_word(line);
    // A label: the whole line is the text of a line with token 254.
    if (!words.first.empty() && words.first.back() == ':' && line[0] != '\'')
        return encode_arguments(token_no_effect, line, names,
            Bytes(1, static_cast<char>(token_no_effect)));
    LineResult r = assemble_statement(line, names, false);
    // The limit applies to compiled bytes, with the token and index bytes included, not to the
    // characters of the listing: an escape of five characters counts as one.
    if (r.error.empty() && r.bytes.size() > max_line_bytes)
        return failure("line longer than 254 bytes (" + std::to_string(r.bytes.size()) + ")");
    return r;
}

} // namespace zorv::listing
