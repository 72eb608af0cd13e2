/*
 * Cuts, checks and matches DOS names byte by byte, with the code page's upper case making
 * comparisons ignore case. Names in 8.3 form are split at the first dot, and each part is checked
 * against the table of refused characters. alias_stem and make_alias work as a pair: the first
 * reduces a long name once, the second is then called with rising numbers until the caller meets a
 * free alias. Classic patterns are compared as padded fields of fixed width, long ones by
 * following a set of pattern positions. No state is kept between calls.
 */
#include "platform/dos/dos_names.h"


#include <algorithm>
#include <cstring>
#include <vector>

namespace zorv::dos {

namespace {

// Characters DOS refuses in short names, besides the controls and the blank.
constexpr char refused_in_short[] = "\"*+,./:;<=>?[\\]|";
// Characters refused in long names as well.
constexpr char refused_in_long[] = "\"*/:<>?\\|";
constexpr std::size_t max_long_component = 255;

// Bytes from 80h up pass, so the accented letters of the code page are allowed; everything up to
// the blank fails before the table is searched.
bool allowed_short(unsigned char c)
{
    return c > ' ' && std::strchr(refused_in_short, c) == nullptr;
}

std::string pad_field(std::string_view part, std::size_t width)
{
    std::string field;
    for (std::size_t i = 0; i < part.size() && field.size() < width; ++i) {
        if (part[i] == '*') {
            field.append(width - field.size(), '?');
            break;
        }
        field.push_back(part[i]);
    }
    field.resize(width, ' ');
    return field;
}

// Both strings must have the same width, which pad_field provides: the name is indexed by the
// pattern's length.
bool field_matches(const std::string& pattern, const std::string& name)
{
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != name[i])
            return false;
    return true;
}

// "*" any run of characters, "?" one character other than a dot, or none at the end of the
// name or before a dot, as in DOS. The pattern's positions are followed as a set while the
// name is read once, so the time is the product of the two lengths: no backtracking.
bool glob(std::string_view p, std::string_view n)
{
    // states[i] is set when the first i pattern characters can account for the name read so far;
    // the extra last element stands for the whole pattern.
    std::vector<char> states(p.size() + 1, 0);
    std::vector<char> next(p.size() + 1, 0);
    // The positions reachable without reading: past "*", and past "?" where it may stand for
    // nothing (at the end of the name or before a dot).
    auto close = [&](std::vector<char>& set, std::size_t at) {
        const bool may_skip_query = at == n.size() || n[at] == '.';
        for (std::size_t i = 0; i < p.size(); ++i)
            if (set[i] && (p[i] == '*' || (p[i] == '?' && may_skip_query)))
                set[i + 1] = 1;
    };
    states[0] = 1;
    close(states, 0);
    for (std::size_t j = 0; j < n.size(); ++j) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (!states[i])
                continue;
            // A "*" keeps its own position for the next character; the step past it is left to
            // close.
            if (p[i] == '*') {
                next[i] = 1;
                any = true;
            } else if (p[i] == '?' ? n[j] != '.' : p[i] == n[j]) {
                next[i + 1] = 1;
                any = true;
            }
        }
        if (!any)
            return false;
        states.swap(next);
        close(states, j + 1);
    }
    // "A?" matches "A": the letter sets position 1, the name is then at its end, and close carries
    // the mark on to position 2.
    return states[p.size()] != 0;
}

} // namespace

bool is_short_name(std::string_view name, const OemCodePage& oem)
{
    if (name == "." || name == "..")
        return true;
    // The split is at the first dot, so a second dot lands in the extension, where allowed_short
    // refuses it.
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3)
        return false;
    // "NAME." is not an 8.3 name as it stands, although classic_cut takes it and drops the dot.
    if (dot != std::string_view::npos && ext.empty())
        return false;
    for (std::string_view part : {base, ext})
        for (char c : part)
            if (!allowed_short(static_cast<unsigned char>(c)))
                return false;
    return oem.upper(name) == name;
}

std::optional<std::string> classic_name(std::string_view component, const OemCodePage& oem)
{
    auto cut = classic_cut(component);
    if (!cut)
        return std::nullopt;
    return oem.upper(*cut);
}

// "longfilename.text" becomes "longfile.tex". The parts are checked at full length before the cut,
// so a refused character fails the name even when the cut would have removed it.
std::optional<std::string> classic_cut(std::string_view component)
{
    if (component == "." || component == "..")
        return std::string(component);
    std::size_t dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos)
        return std::nullopt;
    for (std::string_view part : {base, ext})
        for (char c : part)
            if (!allowed_short(static_cast<unsigned char>(c)))
                return std::nullopt;
    std::string out(base.substr(0, 8));
    if (!ext.empty()) {
        out.push_back('.');
        out.append(ext.substr(0, 3));
    }
    return out;
}

std::optional<std::string> long_component(std::string_view component)
{
    if (component == "." || component == "..")
        return std::string(component);
    // "notes. ." becomes "notes", while "..." becomes empty and is refused. Trimming comes before
    // the length check, so trailing dots and blanks do not count.
    while (!component.empty() && (component.back() == '.' || component.back() == ' '))
        component.remove_suffix(1);
    if (component.empty() || component.size() > max_long_component)
        return std::nullopt;
    for (char c : component) {
        auto b = static_cast<unsigned char>(c);
        if (b < ' ' || std::strchr(refused_in_long, b) != nullptr)
            return std::nullopt;
    }
    return std::string(component);
}

// "My Document.text" gives the base "MYDOCU" and the extension "TEX", from which make_alias forms
// "MYDOCU~1.TEX".
AliasStem alias_stem(std::string_view long_name, const OemCodePage& oem)
{
    std::string upper = oem.upper(long_name);
    std::size_t last_dot = upper.rfind('.');
    // A leading dot does not start an extension (".profile" has none).
    if (last_dot != std::string::npos && upper.find_first_not_of('.') > last_dot)
        last_dot = std::string::npos;
    auto clean = [](std::string_view part, std::size_t limit) {
        std::string out;
        for (char c : part) {
            // The limit counts the characters kept, so dropped blanks and dots use up no room.
            if (out.size() == limit)
                break;
            auto b = static_cast<unsigned char>(c);
            if (b == ' ' || b == '.')
                continue;
            out.push_back(allowed_short(b) ? c : '_');
        }
        return out;
    };
    AliasStem stem;
    stem.base = clean(std::string_view(upper).substr(0, last_dot), 6);
    if (last_dot != std::string::npos)
        stem.extension = clean(std::string_view(upper).substr(last_dot + 1), 3);
    if (stem.base.empty())
        stem.base = "_";
    return stem;
}

std::string make_alias(const AliasStem& stem, unsigned number)
{
    std::string tail = "~" + std::to_string(number);
    // Number 12 makes the tail "~12", which leaves 5 characters: "MYDOCU" becomes "MYDOC~12". The
    // size test keeps the unsigned subtraction from wrapping for tails longer than 8.
    std::string out = stem.base.substr(0, tail.size() < 8 ? 8 - tail.size() : 0) + tail;
    if (!stem.extension.empty())
        out += "." + stem.extension;
    return out;
}

bool match_classic(std::string_view pattern, std::string_view short_name, const OemCodePage& oem)
{
    auto split = [](std::string_view s, std::string_view& base, std::string_view& ext) {
        std::size_t dot = s.rfind('.');
        // The directory entries "." and ".." count as a base without extension; split at their dot
        // they would have an empty base.
        if (s == "." || s == "..")
            dot = std::string_view::npos;
        base = s.substr(0, dot);
        ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    };
    std::string_view pb, pe, nb, ne;
    split(short_name, nb, ne);
    // Only the pattern is raised to upper case, so the short name must arrive that way. pb and pe
    // point into `up`, which has to live until the fields are padded.
    std::string up = oem.upper(pattern);
    split(up, pb, pe);
    return field_matches(pad_field(pb, 8), pad_field(nb, 8))
        && field_matches(pad_field(pe, 3), pad_field(ne, 3));
}

bool match_long(std::string_view pattern, std::string_view name, const OemCodePage& oem)
{
    std::string p = oem.upper(pattern);
    std::string n = oem.upper(name);
    if (p == "*.*" || p == "*")
        return true;
    if (glob(p, n))
        return true;
    // "x.*" also finds "x": the name without an extension has an empty one.
    if (n.find('.') == std::string::npos && glob(p, n + "."))
        return true;
    return false;
}

} // namespace zorv::dos
