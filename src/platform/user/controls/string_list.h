#pragma once
// The entries of a list box (and of the list of a combo box): texts with a 32-bit value each
// and a selection mark, the sorted insert position and the searches by prefix and by whole
// text. Texts compare as the classic list box compares them in the ANSI character set:
// without regard to case (a-z and the accented small letters fold to their capitals), then
// by byte value, so letters with accents sort after Z and punctuation keeps its place among
// the letters ("[dir]" after the names, "[-c-]" drives before "[..]"); equal texts keep the
// order they were added in. Whoever mirrors the order of a sorted list compares with
// compare_list_texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

struct ListEntry {
    std::string text;
    std::uint32_t data = 0;
    bool selected = false;
};

// < 0, 0, > 0 as a sorts before, with or after b.
int compare_list_texts(std::string_view a, std::string_view b);
// Whether `text` begins with `prefix` without regard to case.
bool starts_with_folded(std::string_view text, std::string_view prefix);

class StringList {
public:
    int count() const { return static_cast<int>(m_entries.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    ListEntry& at(int index) { return m_entries[static_cast<std::size_t>(index)]; }
    const ListEntry& at(int index) const { return m_entries[static_cast<std::size_t>(index)]; }

    // The index a new text takes in a sorted list: after every entry that sorts before it or
    // equal to it.
    int sorted_position(std::string_view text) const;
    void insert(int index, std::string_view text);
    void erase(int index) { m_entries.erase(m_entries.begin() + index); }
    void clear() { m_entries.clear(); }

    // The first entry after `start` (-1 or an index out of range: from the first entry),
    // going round to the beginning and ending with `start` itself, whose text begins with
    // `prefix` (exact: equals it), both without regard to case; -1 when none does.
    int find(int start, std::string_view prefix, bool exact) const;

private:
    std::vector<ListEntry> m_entries;
};

} // namespace zorv
