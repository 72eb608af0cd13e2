/*
 * Gives texts 16-bit atoms by keeping them in a vector, where an atom is the entry's index plus
 * 0xC000. A count of 0 marks a free slot, which stays in place because removing it would shift the
 * atoms behind it. Adding therefore tries a live entry first, then a free slot, and grows the
 * vector last.
 */
#include "platform/kernel/atoms.h"

#include <strings.h>

namespace zorv {

namespace {

constexpr std::uint16_t first_atom = 0xC000;
// 0xC000 + 0x3FFF = 0xFFFF, so with this limit the casts to 16 bits never wrap.
constexpr std::size_t max_atoms = 0x4000;

bool same_name(const std::string& a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

std::uint16_t AtomTable::GlobalAddAtom(std::string_view name)
{
    if (name.empty())
        return 0;
    if (std::uint16_t atom = GlobalFindAtom(name)) {
        ++m_entries[atom - first_atom].count;
        return atom;
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].count == 0) {
            // A reused slot brings its old atom value back: once 0xC001 is fully deleted, it can
            // stand for a different text.
            m_entries[i] = Entry{std::string(name), 1};
            return static_cast<std::uint16_t>(first_atom + i);
        }
    if (m_entries.size() >= max_atoms)
        return 0;
    m_entries.push_back(Entry{std::string(name), 1});
    return static_cast<std::uint16_t>(first_atom + m_entries.size() - 1);
}

std::uint16_t AtomTable::GlobalDeleteAtom(std::uint16_t atom)
{
    if (atom < first_atom || static_cast<std::size_t>(atom - first_atom) >= m_entries.size())
        return atom;
    Entry& e = m_entries[atom - first_atom];
    if (e.count == 0)
        return atom;
    // `GlobalGetAtomName` does not look at the count, so the cleared name is what makes a deleted
    // atom read as empty.
    if (--e.count == 0)
        e.name.clear();
    return 0;
}

std::uint16_t AtomTable::GlobalFindAtom(std::string_view name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].count > 0 && same_name(m_entries[i].name, name))
            return static_cast<std::uint16_t>(first_atom + i);
    return 0;
}

std::string AtomTable::GlobalGetAtomName(std::uint16_t atom) const
{
    if (atom < first_atom || static_cast<std::size_t>(atom - first_atom) >= m_entries.size())
        return {};
    return m_entries[atom - first_atom].name;
}

} // namespace zorv
