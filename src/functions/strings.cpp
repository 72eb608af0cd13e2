// String functions: build, cut, search, compare and convert texts of at most 255 bytes.
// Positions are 1-based; comparisons are by byte value.

#include "functions/strings.h"

#include "core/errors.h"
#include "functions/function_families.h"
#include "platform/platform.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <algorithm>

namespace zorv {

namespace {

// Each handler here takes its arguments from the interpreter one scan at a time, computes a value,
// leaves it in the registers with a matching kind, and sets function_handled. Scans share the same
// registers, so an argument has to be copied out before the next one is read, and the scans must
// follow the order of the arguments. The cutting and searching itself sits in functions that see
// only texts and numbers, which lets a text plan get the same results without scanning. A position
// or field number below 1 is reported, yet the handler still finishes with a substitute result.
constexpr int msg_string_index = 204;
constexpr int msg_field_number = 205;

// Returns a copy of the text register, because the next scan overwrites it.
Text scan_text(Interpreter& in, char separator, int kind = kind_any)
{
    ScanArgument(in, separator, kind);
    return in.reg.text;
}

int scan_int(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return in.reg.integer;
}

void text_result(Interpreter& in, const Text& text)
{
    in.reg.text = text;
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

// Only the long register receives the value; the integer register keeps what the last scan left
// there.
void integer_result(Interpreter& in, std::int32_t value)
{
    in.reg.long_int = value;
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

// A 1-based position; below 1 is message 204 (the caller decides what follows).
int scan_position(Interpreter& in, char separator, bool& bad)
{
    int position = scan_int(in, separator);
    bad = position < 1;
    if (bad)
        ReportError(in, msg_string_index, "");
    return position;
}

// ---- Building and cutting ----

void fn_replace(Interpreter& in)
{
    Text s = scan_text(in, ',');
    Text pattern = scan_text(in, ',', kind_text);
    Text replacement = scan_text(in, ')', kind_text);
    // An empty pattern leaves the text as it is (it would match everywhere, forever).
    text_result(in, ReplaceAll(s.view(), pattern.view(), replacement.view()));
}

void fn_join(Interpreter& in)
{
    Text a = scan_text(in, ',');
    Text b = scan_text(in, ')');
    a.append(b.view());
    text_result(in, a);
}

// A position below 1 is reported and then read as 1, so the result is still cut from the start of
// the text.
void fn_part(Interpreter& in)
{
    Text s = scan_text(in, ',');
    bool bad = false;
    int position = scan_position(in, ',', bad);
    if (bad)
        position = 1;
    int count = scan_int(in, ')');
    Text out;
    PartOf(out, s.view(), position, count);
    text_result(in, out);
}

void fn_cut(Interpreter& in)
{
    Text s = scan_text(in, ',');
    bool bad = false;
    int position = scan_position(in, ',', bad);
    // The count is scanned even after a bad position, so the argument text is consumed up to its
    // closing bracket before the unchanged text is returned.
    int count = scan_int(in, ')');
    if (bad)
        return text_result(in, s);
    Text out;
    CutOf(out, s.view(), position, count);
    text_result(in, out);
}

void fn_insert(Interpreter& in)
{
    Text what = scan_text(in, ',');
    Text s = scan_text(in, ',');
    bool bad = false;
    int position = scan_position(in, ')', bad);
    Text out;
    // After a reported bad position the new text goes in front of the old one.
    InsertInto(out, what.view(), s.view(), bad ? 1 : position);
    text_result(in, out);
}

// The field number is checked before the separator is scanned, so its message comes first; the
// work then goes on with field 1.
void fn_field(Interpreter& in)
{
    Text s = scan_text(in, ',');
    int n = scan_int(in, ',');
    if (n < 1) {
        ReportError(in, msg_field_number, "");
        n = 1;
    }
    Text separator = scan_text(in, ')');
    text_result(in, Text(FieldOf(s.view(), n, separator.view())));
}

void fn_char(Interpreter& in)
{
    int n = scan_int(in, ')');
    Text out;
    // Only the low byte counts: 321 gives character 65, "A", and -1 gives character 255.
    out.push_back(static_cast<char>(n & 0xFF));
    text_result(in, out);
}

void fn_trim(Interpreter& in) { text_result(in, TrimBlanks(scan_text(in, ')').view())); }
void fn_upper(Interpreter& in) { text_result(in, UpperText(scan_text(in, ')').view())); }
void fn_lower(Interpreter& in) { text_result(in, LowerText(scan_text(in, ')').view())); }

void fn_keyflip(Interpreter& in)
{
    Text s = scan_text(in, ')', kind_text);
    text_result(in, flip_text(s.view(), in.module<FlipKeyState>().key));
}

// ---- Searching and comparing ----

void fn_length(Interpreter& in) { integer_result(in, static_cast<std::int32_t>(scan_text(in, ')').size())); }

void fn_find(Interpreter& in)
{
    Text what = scan_text(in, ',');
    Text s = scan_text(in, ')');
    integer_result(in, FindIn(what.view(), s.view()));
}

void fn_code(Interpreter& in)
{
    Text s = scan_text(in, ')');
    integer_result(in, s.empty() ? 0 : s.front());
}

// The four comparisons differ only in the test they apply to the sign of compare(a, b); the result
// is 1 when it holds and 0 otherwise.
template <typename Test> void compare_texts(Interpreter& in, Test test)
{
    Text a = scan_text(in, ',');
    Text b = scan_text(in, ')');
    integer_result(in, test(compare(a, b)) ? 1 : 0);
}

void fn_textsame(Interpreter& in) { compare_texts(in, [](int c) { return c == 0; }); }
void fn_textdiffers(Interpreter& in) { compare_texts(in, [](int c) { return c != 0; }); }
void fn_textless(Interpreter& in) { compare_texts(in, [](int c) { return c < 0; }); }
void fn_textgreater(Interpreter& in) { compare_texts(in, [](int c) { return c > 0; }); }

// ---- Numbers and character sets ----

void fn_numtext(Interpreter& in)
{
    ScanArgument(in, ')', kind_any);
    // The scan leaves its value in the registers, and its kind decides which one is formatted.
    // Decimals apply to floating values only, the width to both.
    const Registers& r = in.reg;
    text_result(in, r.kind == ValueKind::floating ? FloatToText(r.floating, in.decimals, in.width)
                                                  : LongToText(r.long_int, in.width));
}

// Fills the long, integer and floating registers from the same text, and the kind then names the
// one that counts. "12.5" gives long 0, since "." is no digit, floating 12.5 and kind floating.
// "70000" gives long 70000 and kind long, while the integer register holds the low 16 bits, 4464.
void fn_number(Interpreter& in)
{
    Text s = scan_text(in, ')');
    in.reg.long_int = read_integer(s.view());
    in.reg.integer = static_cast<std::int16_t>(in.reg.long_int);
    auto f = parse_float(s.view());
    in.reg.floating = f ? *f : 0.0;
    in.reg.kind = s.view().find('.') != std::string_view::npos ? ValueKind::floating
                                                                : ValueKind::long_int;
    in.function_handled = true;
}

void fn_tooem(Interpreter& in)
{
    Text s = scan_text(in, ')', kind_text);
    text_result(in, Text(in.platform.oem().AnsiToOem(s.view())));
}

void fn_toansi(Interpreter& in)
{
    Text s = scan_text(in, ')', kind_text);
    text_result(in, Text(in.platform.oem().OemToAnsi(s.view())));
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

Text LowerText(std::string_view text)
{
    Text out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint8_t c = out[i];
        // 0xD7 is the multiplication sign; adding 0x20 would turn it into the division sign, 0xF7.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            out.data()[i] = static_cast<char>(c + 0x20);
    }
    return out;
}

Text make_flip_key(std::string_view text)
{
    Text key;
    // Without this return the loop below would never end, as an empty text adds nothing to the
    // key.
    if (text.empty())
        return key;
    while (key.size() < Text::capacity)
        for (char c : text)
            key.push_back(static_cast<char>((static_cast<std::uint8_t>(c) * 64) & 0xFF));
    return key;
}

Text flip_text(std::string_view text, const Text& key)
{
    Text out(text);
    // A key of full length also keeps the index below in range for every character of the text.
    if (key.size() != Text::capacity)
        return out;
    for (std::size_t i = 1; i <= out.size(); ++i) {
        std::uint8_t c = out[i - 1];
        // i counts from 1 and the index from 0, so i = 1 reads key[254], the last character, and i
        // = 255 reads key[0].
        std::uint8_t k = key[256 - i - 1];
        // The low six bits stay as they are. "A" (0x41) with key byte 0x40 becomes 0x01, and a
        // second pass with the same key restores it.
        out.data()[i - 1] = static_cast<char>((c & 63) | ((c ^ k) & 192));
    }
    return out;
}

std::int32_t read_integer(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool hex = i < text.size() && text[i] == '$';
    if (hex)
        ++i;
    // A text that is empty, blank, or only a sign or "$" has no digits and reads as 0.
    if (i == text.size())
        return 0;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = hex ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0)
            return 0;
        // The limit is tested after each digit, so the 64-bit value cannot overflow however long
        // the text is.
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        // Hexadecimal digits may fill all 32 bits; decimal ones must fit a signed long.
        if (value > (hex ? 0xFFFFFFFFull : 2147483648ull))
            return 0;
    }
    // The loop lets 2147483648 through for the sake of "-2147483648"; without a minus sign it is
    // too large and reads as 0.
    if (!hex && !negative && value > 2147483647ull)
        return 0;
    // Negating as unsigned avoids signed overflow at the lowest long. "$FFFFFFFF" comes out as -1,
    // and "-$1" does too.
    auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

// "ABCDE" with position 2 and count 3 gives "BCD". A count past the end takes what is left, and a
// position past the end gives the empty text instead of letting substr throw.
void PartOf(Text& out, std::string_view text, int position, int count)
{
    if (static_cast<std::size_t>(position) > text.size() || count <= 0)
        out.clear();
    else
        out.assign(text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count)));
}

// "ABCDE" with position 2 and count 3 gives "AE". A count of zero or less, or a position past the
// end, removes nothing.
void CutOf(Text& out, std::string_view text, int position, int count)
{
    if (count <= 0 || position > 255 || static_cast<std::size_t>(position) > text.size()) {
        out.assign(text);
        return;
    }
    const auto start = static_cast<std::size_t>(position - 1);
    // Limiting n to what follows start keeps start + n within the text, as the second substr
    // needs.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::min(count, 255)), text.size() - start);
    out.assign(text.substr(0, start));
    out.append(text.substr(start + n));
}

void InsertInto(Text& out, std::string_view what, std::string_view text, int position)
{
    // A position past the end appends: "X" at 2 in "ABC" gives "AXBC", at 9 it gives "ABCX".
    const std::size_t at = std::min(static_cast<std::size_t>(position - 1), text.size());
    out.assign(text.substr(0, at));
    out.append(what);
    out.append(text.substr(at));
}

// Drops number - 1 fields with their separators, then cuts at the next separator: field 2 of
// "a,b,c" goes through "b,c" to "b". Too high a number gives an empty field. With an empty
// separator the whole text is field 1 and the others are empty. The result is a view into the
// text, which must outlive it.
std::string_view FieldOf(std::string_view text, int number, std::string_view separator)
{
    for (int i = 1; i < number && !text.empty(); ++i) {
        const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
        text = at == std::string_view::npos ? std::string_view{} : text.substr(at + separator.size());
    }
    if (!separator.empty())
        text = text.substr(0, text.find(separator));
    return text;
}

// The position is 1-based, so 0 is free to mean not found: "CD" in "ABCDE" gives 3. An empty
// search text counts as not found.
std::int32_t FindIn(std::string_view what, std::string_view text)
{
    const std::size_t at = what.empty() ? std::string_view::npos : text.find(what);
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

// Comparing the handler as well as the token means that a table where another handler took the
// slot gives none, and the plan does not bypass that handler.
StringFunction planned_string_function(const HandlerTables& tables, std::uint8_t token)
{
    struct Entry {
        std::uint8_t token;
        Handler handler;
        StringFunction function;
    };
    // These tokens must match the slots filled in register_string_functions; an entry that
    // disagrees yields none. The handlers for tokens 98, 118, 190 and 191 have no entry, so they
    // are never planned.
    static constexpr Entry planned[] = {{146, fn_join, StringFunction::join}, {147, fn_part, StringFunction::part},
        {148, fn_cut, StringFunction::cut}, {149, fn_insert, StringFunction::insert},
        {126, fn_field, StringFunction::field},
        {150, fn_length, StringFunction::length}, {154, fn_numtext, StringFunction::numtext},
        {161, fn_upper, StringFunction::upper}, {127, fn_lower, StringFunction::lower},
        {153, fn_trim, StringFunction::trim}, {151, fn_find, StringFunction::find},
        {152, fn_code, StringFunction::code}, {145, fn_char, StringFunction::character},
        {189, fn_number, StringFunction::number}, {141, fn_textsame, StringFunction::textsame},
        {142, fn_textdiffers, StringFunction::textdiffers}, {143, fn_textless, StringFunction::textless},
        {144, fn_textgreater, StringFunction::textgreater}};
    for (const Entry& e : planned)
        if (e.token == token)
            return tables.functions[token] == e.handler ? e.function : StringFunction::none;
    return StringFunction::none;
}

void register_string_functions(HandlerTables& tables)
{
    auto& f = tables.functions;
    f[98] = fn_replace;
    f[118] = fn_keyflip;
    f[126] = fn_field;
    f[127] = fn_lower;
    f[141] = fn_textsame;
    f[142] = fn_textdiffers;
    f[143] = fn_textless;
    f[144] = fn_textgreater;
    f[145] = fn_char;
    f[146] = fn_join;
    f[147] = fn_part;
    f[148] = fn_cut;
    f[149] = fn_insert;
    f[150] = fn_length;
    f[151] = fn_find;
    f[152] = fn_code;
    f[153] = fn_trim;
    f[154] = fn_numtext;
    f[161] = fn_upper;
    f[189] = fn_number;
    f[190] = fn_tooem;
    f[191] = fn_toansi;
}

} // namespace zorv
