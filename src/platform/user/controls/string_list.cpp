/*
 * Orders and searches list texts without regard to case. Each comparison goes through
 * compare_list_texts, so the sorted insert position and both kinds of search agree on which texts
 * are equal. sorted_position() only finds the place; the caller passes it to insert().
 */
#include "platform/user/controls/string_list.h"

#include <algorithm>

namespace zorv {

namespace {

// The capital of an ANSI letter: a-z, and the small letters with accents (0xE0..0xFE but
// the division sign) to 0xC0..0xDE. Everything else stays.
unsigned fold(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20u;
    return c;
}

} // namespace

int compare_list_texts(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Without the unsigned cast, accented letters could be negative and sort before everything
        // else.
        const unsigned x = fold(static_cast<unsigned char>(a[i]));
        const unsigned y = fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool starts_with_folded(std::string_view text, std::string_view prefix)
{
    // An empty prefix matches any text.
    return text.size() >= prefix.size() && compare_list_texts(text.substr(0, prefix.size()), prefix) == 0;
}

int StringList::sorted_position(std::string_view text) const
{
    // The binary search relies on entries already being in this order.
    const auto it = std::upper_bound(m_entries.begin(), m_entries.end(), text,
        [](std::string_view t, const ListEntry& e) { return compare_list_texts(t, e.text) < 0; });
    return static_cast<int>(it - m_entries.begin());
}

void StringList::insert(int index, std::string_view text)
{
    ListEntry e;
    e.text = std::string(text);
    // The index must lie in 0..count(), and count() appends; it isn't checked here.
    m_entries.insert(m_entries.begin() + index, std::move(e));
}

int StringList::find(int start, std::string_view prefix, bool exact) const
{
    const int n = count();
    if (n == 0)
        return -1;
    if (!valid(start))
        start = -1;
    for (int k = 1; k <= n; ++k) {
        // With three entries and start 1 the order is 2, 0, 1; start -1 gives 0, 1, 2.
        const int i = (start + k) % n;
        const std::string& t = at(i).text;
        if (exact ? compare_list_texts(t, prefix) == 0 : starts_with_folded(t, prefix))
            return i;
    }
    return -1;
}

} // namespace zorv
