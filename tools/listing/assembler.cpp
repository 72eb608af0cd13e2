// The assembler: a listing into the compiled program. Two passes: the first numbers the
// program lines and collects the procedure and function names (so calls may come before the
// definition), the second assembles every line.

#include "listing/listing.h"
#include "listing/syntax.h"

#include "core/loader.h"

namespace zorv::listing {

namespace {

// text is a view into the listing handed to assemble, which must outlive these records.
struct SourceLine {
    int number = 0;        // line of the listing
    std::string_view text; // without indentation and line end
};

// The numbers count blank and comment lines too, though those lines are dropped from the result: a
// blank line, a ; line and then PROC A give one record with number 3. They serve error messages
// only; calls use the position among the program lines.
std::vector<SourceLine> source_lines(std::string_view listing)
{
    std::vector<SourceLine> out;
    int number = 0;
    std::size_t pos = 0;
    while (pos <= listing.size()) {
        std::size_t end = listing.find('\n', pos);
        if (end == std::string_view::npos)
            end = listing.size();
        std::string_view text = listing.substr(pos, end - pos);
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        // Only leading blanks are cut; trailing ones stay and reach assemble_line as part of the
        // text.
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        if (!text.empty() && text.front() != ';')
            out.push_back({number, text});
        if (end == listing.size())
            break;
        pos = end + 1;
    }
    return out;
}

std::uint8_t effective_key(const Bytes& header)
{
    // The first header byte is a length L, and only characters 1 to L-2 enter the key; the others
    // count as 0. L=30 takes 28 characters, L=255 is capped at 31, and L below 2 takes none, which
    // also keeps the unsigned subtraction from wrapping. The lister has the same computation; the
    // two must stay alike or lines decode wrongly.
    std::uint8_t text[32] = {};
    auto length = static_cast<unsigned char>(header[0]);
    std::size_t taken = length >= 2 ? std::min<std::size_t>(length - 2u, 31) : 0;
    for (std::size_t i = 1; i <= taken; ++i)
        text[i] = static_cast<std::uint8_t>(header[i]);
    return scramble_key(text);
}

bool is_directive(std::string_view text, std::string_view name)
{
    // The name must end the line or be followed by a space, so .tails is not taken for .tail.
    return text.substr(0, name.size()) == name
        && (text.size() == name.size() || text[name.size()] == ' ');
}

// ".header [bytes=HEX] [length=N] [key=HHHH]".
std::optional<std::string> parse_header(std::string_view text, Bytes& header)
{
    header = default_header();
    Words w = split_first_word(text);
    std::string_view rest = w.rest;
    bool short_file = false;
    bool fields = false;
    // Fields apply from left to right. bytes= replaces the whole header, so a length= or key=
    // meant to change it has to come after it.
    while (!rest.empty()) {
        Words f = split_first_word(rest);
        rest = f.rest;
        std::string_view field = f.first;
        if (field.empty())
            continue;
        if (field.substr(0, 6) == "bytes=") {
            auto bytes = parse_hex(field.substr(6));
            if (!bytes || bytes->size() > header_size)
                return "bytes= takes up to 32 bytes in hex";
            header = *bytes;
            short_file = bytes->size() < header_size;
        } else if (field.substr(0, 7) == "length=") {
            // At most three digits reach std::stoi, so it cannot overflow; 256 to 999 then fail
            // the range test.
            std::string digits(field.substr(7));
            if (digits.empty() || digits.size() > 3
                || digits.find_first_not_of("0123456789") != std::string::npos
                || std::stoi(digits) > 255)
                return "length= takes a number 0..255";
            header.resize(header_size, '\0');
            header[0] = static_cast<char>(std::stoi(digits));
            fields = true;
        } else if (field.substr(0, 4) == "key=") {
            auto key = parse_hex(field.substr(4));
            if (!key || key->size() != 2)
                return "key= takes the two key characters in hex (key=2020)";
            // After a short bytes= the resize makes indexes 20 and 21 valid; the mix itself is
            // refused once the loop ends.
            header.resize(header_size, '\0');
            header[20] = (*key)[0];
            header[21] = (*key)[1];
            fields = true;
        } else {
            return "unknown header field " + std::string(field);
        }
    }
    if (short_file && fields)
        return "a header shorter than 32 bytes takes no other field";
    return std::nullopt;
}

Names collect_names(const std::vector<SourceLine>& program, std::optional<Error>& error)
{
    Names names;
    // Counts program lines from 1, .empty included, and not listing lines: this is the number a
    // name stands for.
    int number = 0;
    for (const auto& line : program) {
        ++number;
        Words w = split_first_word(line.text);
        if (w.first == "PROC") {
            // The name is the bytes of the argument text; only a plain identifier is callable.
            if (is_callable_procedure_name(w.rest))
                names.add_procedure(std::string(w.rest), number);
        } else if (w.first == "FUNCTION") {
            std::string message;
            auto head = parse_function_head(w.rest, message);
            if (!head) {
                error = Error{line.number, message};
                return names;
            }
            // A second function of the same name would overwrite the first entry and redirect its
            // calls, so it ends the pass with an error.
            if (names.functions.count(head->name)) {
                error = Error{line.number, "function " + head->name + " is defined twice"};
                return names;
            }
            // Whether the count is "0": the first two bytes decide, escapes included.
            const bool has_arguments
                = declaration_has_arguments(leading_bytes(head->declaration, 2));
            names.functions[head->name] = {number, has_arguments};
            names.function_at[number] = head->name;
        }
    }
    return names;
}

} // namespace

std::string describe(const Error& error)
{
    if (error.line <= 0)
        return error.message;
    return "line " + std::to_string(error.line) + ": " + error.message;
}

// Sorts the lines into header, program and tail, which must come in that order, then collects the
// names, then writes the bytes. The first error found ends the work.
Assembled assemble(std::string_view listing)
{
    std::vector<SourceLine> lines = source_lines(listing);
    Bytes header = default_header();
    std::vector<SourceLine> program;
    Bytes tail;
    bool header_allowed = true;
    for (const auto& line : lines) {
        if (line.text.front() == '.') {
            if (is_directive(line.text, ".header")) {
                if (!header_allowed)
                    return Error{line.number, ".header must come before every program line"};
                if (auto message = parse_header(line.text, header))
                    return Error{line.number, *message};
                // Clearing the flag here refuses a second .header as well.
                header_allowed = false;
                continue;
            }
            if (is_directive(line.text, ".tail")) {
                auto bytes = parse_hex(split_first_word(line.text).rest);
                if (!bytes)
                    return Error{line.number, ".tail takes bytes in hex"};
                tail += *bytes;
                header_allowed = false;
                continue;
            }
            // .empty is the one directive that goes on as a program line: it takes a number and
            // becomes a line of length 0.
            if (line.text != ".empty")
                return Error{line.number, "unknown directive " + std::string(split_first_word(line.text).first)};
        }
        if (!tail.empty())
            return Error{line.number, "a program line after .tail"};
        header_allowed = false;
        program.push_back(line);
        if (program.size() > static_cast<std::size_t>(max_lines))
            return Error{line.number, "more than 16382 lines"};
    }
    if (header.size() < header_size && (!program.empty() || !tail.empty()))
        return Error{program.empty() ? 0 : program.front().number,
            "a header shorter than 32 bytes cannot be followed by lines"};

    std::optional<Error> error;
    Names names = collect_names(program, error);
    if (error)
        return *error;

    std::vector<std::uint8_t> out(header.begin(), header.end());
    // A short header has no program lines after it, so the key of 0 goes unused and effective_key
    // never reads past the header's end.
    const std::uint8_t key = header.size() == header_size ? effective_key(header) : 0;
    for (const auto& line : program) {
        Bytes bytes;
        if (line.text != ".empty") {
            LineResult r = assemble_line(line.text, names);
            if (!r.error.empty())
                return Error{line.number, r.error};
            bytes = std::move(r.bytes);
        }
        // The length byte is written as it is and only the content is XORed: with key 0x20 the
        // bytes 41 42 go out as 02 61 62.
        out.push_back(static_cast<std::uint8_t>(bytes.size()));
        for (char c : bytes)
            out.push_back(static_cast<std::uint8_t>(c) ^ key);
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

} // namespace zorv::listing
