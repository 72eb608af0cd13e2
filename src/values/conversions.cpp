/*
 * Converts between text, numbers and colours for the statements and functions. Trimming, separator
 * search and number parsing read a view and copy nothing they return as a view, while the
 * formatting functions build a Text, which holds at most 255 characters. LongToText and
 * FloatToText share right_aligned for padding, and parse_float hands short integers to parse_long.
 * Nothing here keeps state between calls, and failure shows in the result: 0 from FindSeparator
 * and FloatToLong, an empty optional from the parsers.
 */
#include "values/conversions.h"

#include "functions/function_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zorv {

// Input beyond the capacity is cut off. One byte always maps to one byte, so the length is
// otherwise unchanged.
Text UpperText(std::string_view text)
{
    Text out;
    out.resize(std::min(text.size(), Text::capacity));
    for (std::size_t i = 0; i < out.size(); ++i)
        out.data()[i] = static_cast<char>(upper_byte(static_cast<std::uint8_t>(text[i])));
    return out;
}

// The result points into the caller's text and is valid only as long as that is. Text made up of
// blanks alone gives an empty view.
std::string_view trim_blanks_view(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    // The cast matters: as a signed char, 0xE9 would be -23 and be trimmed as a blank.
    while (b < e && static_cast<std::uint8_t>(text[b]) < 33)
        ++b;
    while (e > b && static_cast<std::uint8_t>(text[e - 1]) < 33)
        --e;
    return text.substr(b, e - b);
}

Text TrimBlanks(std::string_view text) { return Text(trim_blanks_view(text)); }

// The four type marks are the parameter functions, and a nonempty name means a built-in.
bool is_declared_marker(std::uint8_t token)
{
    if (token == '$' || token == '%' || token == '&' || token == '!')
        return false;
    return function_name(token).empty();
}

// For "@", a declared token, the index bytes 1 and 32 and then a blank, keep is 4, so only the
// fifth byte goes although the fourth is a blank too.
std::string_view trim_argument_view(std::string_view text)
{
    // Walk the text as the scanner would see it: quoted stretches are plain bytes, and after
    // "@" the token (and for a declared call its two index bytes) belong to the call.
    std::size_t keep = 0; // bytes up to here are part of a call and stay
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            std::size_t close = text.find('"', i + 1);
            // After an unclosed quote the rest is plain text and holds no further calls.
            if (close == std::string_view::npos)
                break;
            i = close;
        } else if (c == '@' && i + 1 < text.size()) {
            std::size_t end = i + 2;
            // The minimum covers a call whose index bytes are cut short by the end of the text.
            if (is_declared_marker(static_cast<std::uint8_t>(text[i + 1])))
                end = std::min(text.size(), i + 4);
            keep = end;
            // Skips the call's bytes, so an index byte equal to a quote or "@" is not taken for
            // one.
            i = end - 1;
        }
    }
    std::size_t b = 0;
    std::size_t e = text.size();
    // The front needs no such guard, as "@" itself is above 32 and stops the loop.
    while (b < e && static_cast<std::uint8_t>(text[b]) < 33)
        ++b;
    while (e > b && e > keep && static_cast<std::uint8_t>(text[e - 1]) < 33)
        --e;
    return text.substr(b, e - b);
}

std::size_t FindSeparator(char separator, std::string_view text)
{
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Tested before the parentheses are counted, so ")" can itself be the separator: in
        // "a(1)+2)" the first one closes the inner pair and the result is 7.
        if (c == separator && depth == 0)
            return i + 1;
        if (c == '"') {
            std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos)
                return 0;
            i = close;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
    }
    return 0;
}

Text ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    // An empty pattern would match everywhere without moving i, and the loop would not end.
    if (pattern.empty())
        return Text(text);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, pattern.size(), pattern) == 0) {
            out.append(replacement);
            i += pattern.size();
        } else {
            out.push_back(text[i++]);
        }
        // Further output would be cut anyway, so the loop stops once the text is full.
        if (out.size() >= Text::capacity)
            break;
    }
    return Text(out);
}

std::int32_t FloatToLong(double x)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0. The limit
    // is symmetric, so -2147483648 gives 0 too.
    if (!(std::fabs(x) <= 2147483647.0))
        return 0;
    return static_cast<std::int32_t>(x);
}

std::uint32_t ColourValue(std::int32_t v, bool true_colour)
{
    if (true_colour)
        return static_cast<std::uint32_t>(v);
    // Only the low 16 bits count, five each for red, green and blue from the bottom up: 31 is full
    // red and gives 0x0000FF, 32767 gives 0xFFFFFF. Channel value 0 stays 0 instead of becoming 7,
    // so black is true black.
    int k = static_cast<std::int16_t>(v & 0xFFFF);
    int blue = k / 1024;
    int green = (k - blue * 1024) / 32;
    int red = k - blue * 1024 - green * 32;
    // Negative 16-bit values give negative channels, which are kept as they are.
    auto widen = [](int n) { return n > 0 ? n * 8 + 7 : n; };
    return static_cast<std::uint32_t>(widen(blue) * 65536 + widen(green) * 256 + widen(red));
}

std::uint32_t RasterOp(std::int32_t mode)
{
    switch (mode) {
    case 1: return 0x8800C6;
    case 2: return 0xEE0086;
    case 3: return 0x660046;
    case 4: return 0x550009;
    // A mode outside 1 to 4 is not an error but gets this code.
    default: return 0xCC0020;
    }
}

namespace {

// A width smaller than the digits adds no padding and cuts nothing; a negative one counts as 0.
Text right_aligned(std::string_view digits, int width)
{
    // The padding is capped so that the whole text, digits included, fits a line text.
    Text out;
    const std::size_t total = std::min<std::size_t>(static_cast<std::size_t>(std::max(width, 0)),
        Text::capacity);
    if (total > digits.size())
        out.resize(total - digits.size());
    out.append(digits);
    return out;
}

std::string exponent_form(double x, int width)
{
    // One digit before the point, then as many digits as the width allows (at least one),
    // "E", the sign and four exponent digits.
    int fraction_digits = std::max(1, std::min(width - 8 - (x < 0 ? 1 : 0), 200));
    char buf[320];
    std::snprintf(buf, sizeof buf, "%.*E", fraction_digits, x);
    std::string s = buf;
    std::size_t e = s.find('E');
    if (e == std::string::npos)
        return s; // inf or nan
    char sign = s[e + 1];
    // The exponent is read back and written anew, because printf pads it to only two digits.
    int exponent = std::atoi(s.c_str() + e + 2);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", sign, exponent);
    return s.substr(0, e) + tail;
}

} // namespace

Text LongToText(std::int32_t v, int width)
{
    // Digits written from the right; no formatted output on this hot path.
    char buf[16];
    char* end = buf + sizeof buf;
    char* p = end;
    // Negating as unsigned gives the right magnitude for -2147483648 too, where signed negation
    // would overflow.
    std::uint32_t u = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    // A do loop, so that 0 still yields one digit.
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *--p = '-';
    std::string_view digits(p, static_cast<std::size_t>(end - p));
    if (width <= 0)
        return Text(digits);
    return right_aligned(digits, width);
}

Text FloatToText(double x, int decimals, int width)
{
    std::string s;
    if (decimals >= 0) {
        // This call only measures. 1E300 with two decimals would need 304 characters, so it takes
        // the exponent form instead.
        int n = std::snprintf(nullptr, 0, "%.*f", decimals, x);
        if (n > static_cast<int>(Text::capacity)) {
            s = exponent_form(x, width);
        } else {
            // snprintf also writes a terminating null; the extra byte is dropped again afterwards.
            s.resize(static_cast<std::size_t>(n) + 1);
            std::snprintf(s.data(), s.size(), "%.*f", decimals, x);
            s.resize(static_cast<std::size_t>(n));
        }
    } else {
        s = exponent_form(x, width);
    }
    return right_aligned(s, width);
}

// Only leading blanks are skipped: "12 " and a lone sign are no numbers.
std::optional<std::int32_t> parse_long(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Letting 2147483648 pass here makes -2147483648 readable; without a minus it is refused
        // below. Stopping at once also keeps value from overflowing on long input.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The syntax is checked in full before strtod runs, so forms that strtod alone would take, such as
// "inf" or "0x10", are refused. One digit on either side of the point is enough: ".5" and "5."
// pass, "." and "1E" do not.
std::optional<double> parse_float(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++exponent_digits;
        if (exponent_digits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    std::string_view number = text.substr(start);
    // "-0" is left to strtod, which returns -0.0; the way through an integer would lose the sign.
    if (number.size() <= 10 && number.find_first_of(".Ee") == std::string_view::npos) {
        // A plain integer of at most nine digits is exact without strtod.
        if (auto l = parse_long(number); l && number.size() <= 9 && (*l != 0 || number[0] != '-'))
            return static_cast<double>(*l);
    }
    // strtod needs a terminating null, which a view does not promise. Too large a value is not
    // refused: 1E999 gives infinity.
    char copy[Text::capacity + 1];
    std::size_t n = std::min(number.size(), Text::capacity);
    std::memcpy(copy, number.data(), n);
    copy[n] = 0;
    return std::strtod(copy, nullptr);
}

} // namespace zorv
