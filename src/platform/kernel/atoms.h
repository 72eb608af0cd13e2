#pragma once
// KERNEL: the global atom table. An atom stands for a text (compared without regard to case)
// and lives until as many deletes as adds have come; string atoms are 0xC000..0xFFFF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

class AtomTable {
public:
    // The atom of `name` with its count raised, a new one when none exists; 0 for an empty
    // name or a full table.
    std::uint16_t GlobalAddAtom(std::string_view name);
    // Lowers the count; the atom goes when it reaches 0. Returns 0 on success, else the atom.
    std::uint16_t GlobalDeleteAtom(std::uint16_t atom);
    std::uint16_t GlobalFindAtom(std::string_view name) const;
    // The atom's text; empty for an atom that does not exist.
    std::string GlobalGetAtomName(std::uint16_t atom) const;

private:
    struct Entry {
        std::string name;
        int count = 0;
    };
    std::vector<Entry> m_entries; // index = atom - first_atom
};

} // namespace zorv
