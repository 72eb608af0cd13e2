// The lister: a compiled program back into its listing. Every line is written in its
// readable form when that form assembles back to the same bytes; otherwise in a form with
// more escapes, down to the raw form that always does.

#include "listing/listing.h"
#include "listing/syntax.h"

#include "core/loader.h"
#include "functions/function_table.h"

namespace zorv::listing {

namespace {

struct Program {
    Bytes header;             // 32 bytes, or fewer for a file shorter than a header
    std::vector<Bytes> lines; // decoded lines, numbered from 1 (lines[0] is line 1)
    Bytes tail;               // raw bytes after the last line the listing holds as a line
};

std::uint8_t effective_key(const Bytes& header)
{
    // As the loader reads it: header characters beyond L-2 count as 0.
    std::uint8_t text[32] = {};
    auto length = static_cast<unsigned char>(header[0]);
    std::size_t taken = length >= 2 ? std::min<std::size_t>(length - 2u, 31) : 0;
    for (std::size_t i = 1; i <= taken; ++i)
        text[i] = static_cast<std::uint8_t>(header[i]);
    return scramble_key(text);
}

// Has no error result: what cannot be read as a line goes into the tail as raw, still encoded
// bytes. Reading stops at the line limit, at a length byte of 255, or when fewer bytes are left
// than the length asks for; 05 41 42 at the end thus becomes tail.
Program split(std::span<const std::uint8_t> bytes)
{
    Program p;
    if (bytes.size() < header_size) {
        p.header.assign(bytes.begin(), bytes.end());
        return p;
    }
    p.header.assign(bytes.begin(), bytes.begin() + header_size);
    const std::uint8_t key = effective_key(p.header);
    std::size_t pos = header_size;
    while (pos < bytes.size()) {
        std::size_t n = bytes[pos];
        if (p.lines.size() >= static_cast<std::size_t>(max_lines) || n == 255
            || bytes.size() - pos - 1 < n)
            break;
        Bytes line(n, '\0');
        for (std::size_t i = 0; i < n; ++i)
            line[i] = static_cast<char>(bytes[pos + 1 + i] ^ key);
        p.lines.push_back(std::move(line));
        pos += 1 + n;
    }
    p.tail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
    return p;
}

int line_index_at(std::string_view bytes, std::size_t pos)
{
    return static_cast<unsigned char>(bytes[pos]) + 256 * static_cast<unsigned char>(bytes[pos + 1]);
}

// Gathers the names of the whole program before any line is rendered, as calls may point at later
// lines.
Names names_of(const Program& p)
{
    Names names;
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const Bytes& l = p.lines[i];
        int line = static_cast<int>(i) + 1;
        if (l.empty())
            continue;
        auto token = static_cast<unsigned char>(l[0]);
        if (token == token_proc && is_callable_procedure_name(std::string_view(l).substr(1)))
            names.add_procedure(l.substr(1), line);
        if (token == token_declaration && l.size() >= 5) {
            std::string name = "fn" + std::to_string(line);
            names.functions[name] = {line, declaration_has_arguments(std::string_view(l).substr(5))};
            names.function_at[line] = name;
        }
    }
    return names;
}

// One piece of rendered argument text and what the assembler makes of it.
struct Piece {
    std::string text;
    bool colon = false;   // a ":" that ends an IFLINE condition
    std::size_t end = 0;  // the byte after the piece
};

// Turns argument bytes into text piece by piece, keeping track of quotes and parenthesis depth, as
// both change how a byte is read. That state is not reset, so each use needs a fresh object. It
// holds a reference to the names, which must outlive it.
class ArgumentRenderer {
public:
    ArgumentRenderer(const Names& names, bool plain)
        : m_names(names)
        , m_plain(plain)
    {
    }

    std::vector<Piece> render(std::string_view b)
    {
        std::vector<Piece> pieces;
        bool after_name = false; // the last piece ends in a name: no identifier char may follow
        std::size_t i = 0;
        while (i < b.size()) {
            const auto c = static_cast<char>(b[i]);
            const bool last = i + 1 == b.size();
            Piece piece;
            bool name_piece = false;
            if (m_plain) {
                piece.text = render_plain_byte(static_cast<std::uint8_t>(c), last);
                ++i;
            } else if (c == '"') {
                m_in_quotes = !m_in_quotes;
                piece.text = "\"";
                ++i;
            } else if (m_in_quotes) {
                piece.text = render_plain_byte(static_cast<std::uint8_t>(c), last);
                ++i;
            } else if (c == '@' && !last) {
                name_piece = function_form(b, i, piece);
            } else if (is_type_char(c) && !last
                && !system_variable_part(static_cast<std::uint8_t>(b[i + 1])).empty()) {
                piece.text = std::string(1, c)
                    + std::string(system_variable_part(static_cast<std::uint8_t>(b[i + 1])));
                i += 2;
                name_piece = true;
            } else {
                piece.text = literal(b, i);
                // Only a colon outside quotes and parentheses can end a condition. The test is <=
                // 0 because a stray ) in the data takes the depth below zero.
                if (c == ':' && m_depth <= 0)
                    piece.colon = true;
                if (c == '(')
                    ++m_depth;
                else if (c == ')')
                    --m_depth;
                ++i;
            }
            // A name followed directly by a byte such as A or $ would be read as a longer name, so
            // that byte is escaped.
            if (after_name && !name_piece && !piece.text.empty() && piece.text.size() == 1
                && (is_ident_char(piece.text[0]) || piece.text[0] == '$'))
                piece.text = escape(static_cast<std::uint8_t>(piece.text[0]));
            after_name = name_piece;
            piece.end = i;
            pieces.push_back(std::move(piece));
        }
        return pieces;
    }

private:
    // A byte outside quotes that is no name form.
    std::string literal(std::string_view b, std::size_t i)
    {
        const auto c = static_cast<char>(b[i]);
        const bool last = i + 1 == b.size();
        // Plain bytes that spell a name form must not turn into one when assembled: an @ before an
        // identifier, or a type character before a word that is a system variable's name, is
        // therefore escaped.
        if (c == '@' && !last && is_ident_start(b[i + 1]))
            return escape('@');
        if (is_type_char(c)) {
            std::size_t end = i + 1;
            while (end < b.size() && is_ident_char(b[end]))
                ++end;
            if (system_variable_token(b.substr(i + 1, end - i - 1)))
                return escape(static_cast<std::uint8_t>(c));
        }
        return render_plain_byte(static_cast<std::uint8_t>(c), last);
    }

    // "@" at b[i] followed by at least one byte. Returns whether the piece ends in a name.
    bool function_form(std::string_view b, std::size_t& i, Piece& piece)
    {
        // Tries three readings in turn: a built-in function token, a type character, and a marker
        // followed by the two-byte line number of a known function. i moves past the 2, 2 or 4
        // bytes used; if none fits, only the @ is taken and the next byte is rendered on its own.
        const auto t = static_cast<std::uint8_t>(b[i + 1]);
        if (is_function_token(t)) {
            std::string name(function_name(t));
            piece.text = name;
            i += 2;
            if (function_has_arguments(t)) {
                // The ( is not in the bytes but comes with the token. Counting it keeps the depth
                // right when the matching ) byte arrives.
                piece.text += '(';
                ++m_depth;
                return false;
            }
            return true;
        }
        if (is_type_char(static_cast<char>(t))) {
            piece.text = std::string("@") + static_cast<char>(t) + "(";
            i += 2;
            ++m_depth;
            return false;
        }
        if (i + 3 < b.size()) {
            auto f = m_names.function_at.find(line_index_at(b, i + 2));
            if (f != m_names.function_at.end()) {
                const bool has_arguments = m_names.functions.at(f->second).has_arguments;
                piece.text = "@" + f->second;
                const bool slash_follows = i + 4 < b.size() && b[i + 4] == '/';
                // The marker is spelled out when it is not the default, and also for a function
                // without arguments before a / byte: in @fn12 followed by / that slash would
                // otherwise read as the start of a marker.
                if (t != default_function_marker || (!has_arguments && slash_follows))
                    piece.text += "/" + hex(b.substr(i + 1, 1));
                i += 4;
                if (has_arguments) {
                    piece.text += '(';
                    ++m_depth;
                    return false;
                }
                return true;
            }
        }
        piece.text = literal(b, i);
        ++i;
        return false;
    }

    std::string_view function_name(std::uint8_t t) const
    {
        // The qualifier is needed: without it the call would find this member and recurse without
        // end.
        return zorv::function_name(t);
    }

    const Names& m_names;
    bool m_plain;
    bool m_in_quotes = false;
    int m_depth = 0;
};

std::string join(const std::vector<Piece>& pieces, std::size_t from = 0,
    std::size_t to = std::string::npos)
{
    std::string out;
    for (std::size_t k = from; k < pieces.size() && k < to; ++k)
        out += pieces[k].text;
    return out;
}

std::string render_arguments(std::uint8_t token, std::string_view bytes, const Names& names)
{
    ArgumentRenderer r(names, token == token_comment);
    return join(r.render(bytes));
}

// Everything but letters, digits and a few punctuation marks as an escape: no name form, no
// quote, nothing the assembler reads in a special way.
std::string render_escaped(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        // A space stays plain unless it is the last byte, where it would sit unseen at the end of
        // the listing line.
        bool safe = is_ident_char(static_cast<char>(b)) || std::string_view(",.:;()+-*/<>=#").find(static_cast<char>(b)) != std::string_view::npos
            || (b == ' ' && i + 1 < bytes.size());
        out += safe ? std::string(1, static_cast<char>(b)) : escape(b);
    }
    return out;
}

std::string with_arguments(std::string head, const std::string& arguments)
{
    if (!arguments.empty())
        head += " " + arguments;
    return head;
}

std::string raw_form(std::string_view line, bool escaped, const Names& names)
{
    auto token = static_cast<std::uint8_t>(line[0]);
    std::string_view rest = line.substr(1);
    return with_arguments(escape(token), escaped ? render_escaped(rest)
                                                 : render_arguments(token, rest, names));
}

// Declared early because this and conditional_form call each other for nested conditions. Each
// nested call gets a shorter line, so the recursion ends.
std::optional<std::string> statement_form(std::string_view line, const Names& names);

// IFLINE / IFNOTLINE with the inner statement by name.
std::optional<std::string> conditional_form(std::string_view line, const Names& names)
{
    auto token = static_cast<std::uint8_t>(line[0]);
    std::string_view rest = line.substr(1);
    ArgumentRenderer r(names, false);
    std::vector<Piece> pieces = r.render(rest);
    std::string head(statement_listing_name(token));
    std::size_t colon_piece = pieces.size();
    for (std::size_t k = 0; k < pieces.size(); ++k)
        if (pieces[k].colon) {
            colon_piece = k;
            break;
        }
    if (colon_piece == pieces.size())
        return with_arguments(head, join(pieces));
    // Piece indexes are not byte offsets, as one piece may stand for up to four bytes, so the
    // place after the colon comes from end. The later pieces are thrown away: the inner statement
    // is rendered afresh from its bytes, since its first byte is a token.
    const std::size_t offset = pieces[colon_piece].end;
    std::string condition = join(pieces, 0, colon_piece);
    std::string text = head + " " + condition + ":";
    std::string_view after = rest.substr(offset);
    // A second colon is copied as it is and not taken for the inner token.
    if (!after.empty() && after[0] == ':') {
        text += ":";
        after.remove_prefix(1);
    }
    if (after.empty())
        return text;
    auto inner = statement_form(after, names);
    return text + (inner ? *inner : raw_form(after, false, names));
}

std::optional<std::string> statement_form(std::string_view line, const Names& names)
{
    auto token = static_cast<std::uint8_t>(line[0]);
    std::string_view rest = line.substr(1);
    if (token == token_if_line || token == token_if_not_line)
        return conditional_form(line, names);
    // Declaration lines are written by function_line, and only at the top level.
    if (token == token_declaration)
        return std::nullopt;
    std::string_view name = statement_listing_name(token);
    if (!name.empty())
        return with_arguments(std::string(name), render_arguments(token, rest, names));
    if (rest.size() >= 2) {
        int target = line_index_at(rest, 0);
        for (const auto& [proc, at] : names.procedures) {
            if (at != target)
                continue;
            std::string head = proc;
            if (token != default_call_token)
                head += "/" + hex(line.substr(0, 1));
            return with_arguments(head, render_arguments(token, rest.substr(2), names));
        }
    }
    return std::nullopt;
}

// Needs a line of at least five bytes whose number is in function_at, else at() throws;
// render_line checks the length and names_of enters each such line.
std::string function_line(std::string_view line, int number, const Names& names, bool escaped)
{
    std::string head = "FUNCTION " + names.function_at.at(number);
    std::string_view unread = line.substr(1, 4);
    // The length 4 is given because a literal of zero bytes would otherwise count as empty. Four
    // zeros are left out; other values follow the name in hex so that they survive.
    if (unread != std::string_view("\0\0\0\0", 4))
        head += "/" + hex(unread);
    std::string_view declaration = line.substr(5);
    return with_arguments(head, escaped ? render_escaped(declaration)
                                        : render_arguments(token_declaration, declaration, names));
}

// reproduces only asks assemble_line, but assemble handles some lines before they get there: it
// strips leading spaces, drops ; lines and reads a leading dot as a directive. Such texts have to
// be turned down here.
bool label_form_fits(const std::string& text)
{
    if (text.empty() || text[0] == ' ' || text[0] == '.' || text[0] == ';' || text[0] == '\'')
        return false;
    Words w = split_first_word(text);
    return !w.first.empty() && w.first.back() == ':';
}

bool reproduces(const std::string& text, std::string_view line, const Names& names)
{
    LineResult r = assemble_line(text, names);
    return r.error.empty() && r.bytes == line;
}

// Candidates run from most to least readable, and the first that assembles back to the same bytes
// wins. The fully escaped raw form is the last resort and is returned without that test.
std::string render_line(std::string_view line, int number, const Names& names)
{
    // An empty line needs a text of its own: blank listing lines are dropped, and a lost line
    // would shift the numbers that calls refer to.
    if (line.empty())
        return ".empty";
    auto token = static_cast<std::uint8_t>(line[0]);
    std::vector<std::string> candidates;
    if (token == token_no_effect) {
        std::string text = render_arguments(token, line.substr(1), names);
        if (label_form_fits(text))
            candidates.push_back(text);
    }
    if (token == token_declaration && line.size() >= 5) {
        candidates.push_back(function_line(line, number, names, false));
        candidates.push_back(function_line(line, number, names, true));
    } else if (auto s = statement_form(line, names)) {
        candidates.push_back(*s);
    }
    candidates.push_back(raw_form(line, false, names));
    for (const auto& c : candidates)
        if (reproduces(c, line, names))
            return c;
    return raw_form(line, true, names);
}

// An empty result means the standard header, which the assembler assumes when no .header is given.
std::string header_directive(const Bytes& header)
{
    const Bytes standard = default_header();
    if (header.size() < header_size)
        return ".header bytes=" + hex(header);
    if (header == standard)
        return {};
    // With the length and the two key characters set to the standard ones, a difference that
    // remains cannot be expressed by length= and key=, so the whole header is written as bytes.
    Bytes rest = header;
    rest[0] = standard[0];
    rest[20] = standard[20];
    rest[21] = standard[21];
    if (rest != standard)
        return ".header bytes=" + hex(header);
    std::string out = ".header";
    if (header[0] != standard[0])
        out += " length=" + std::to_string(static_cast<unsigned char>(header[0]));
    if (header[20] != standard[20] || header[21] != standard[21])
        out += " key=" + hex(header.substr(20, 2));
    return out;
}

} // namespace

std::string list(std::span<const std::uint8_t> bytes)
{
    Program p = split(bytes);
    Names names = names_of(p);
    std::string out;
    if (std::string h = header_directive(p.header); !h.empty())
        out += h + "\n";
    for (std::size_t i = 0; i < p.lines.size(); ++i)
        out += render_line(p.lines[i], static_cast<int>(i) + 1, names) + "\n";
    // The tail is cut into 32 bytes a line; the assembler joins successive .tail lines again.
    for (std::size_t i = 0; i < p.tail.size(); i += 32)
        out += ".tail " + hex(std::string_view(p.tail).substr(i, 32)) + "\n";
    return out;
}

} // namespace zorv::listing
