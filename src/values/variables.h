#pragma once
// The variable store: one small table per type, searched by name at every use. A later
// declaration of a name gets a higher number, and every lookup takes the highest-numbered
// match, so a local variable hides a global one while it lives. A lookup may remember where
// it found a name (VariableLookup); every record carries the serial number of its
// declaration, so the remembered place is checked against the declarations and releases since
// without searching again.

#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace zorv {

inline constexpr int max_variables_per_type = 199;
inline constexpr std::size_t max_variable_name = 32;

// A variable name: upper case, with its type character, at most 32 bytes.
class VariableName {
public:
    VariableName() = default;
    explicit VariableName(std::string_view name)
    {
        m_size = static_cast<std::uint8_t>(std::min(name.size(), max_variable_name));
        std::memcpy(m_bytes, name.data(), m_size);
    }
    std::string_view view() const { return {m_bytes, m_size}; }
    bool operator==(std::string_view other) const
    {
        return other.size() == m_size && std::memcmp(m_bytes, other.data(), m_size) == 0;
    }
    // Names are kept zero-padded, so two names compare as four 64-bit words.
    bool operator==(const VariableName& other) const
    {
        return m_size == other.m_size && std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes) == 0;
    }

private:
    std::uint8_t m_size = 0;
    char m_bytes[max_variable_name] = {};
};

struct MemoryAreaRef {
    std::uint32_t block = 0; // far pointer (selector:offset) of the area's block, 0 for none
    std::uint16_t size = 0;
};

// Where a lookup found its name, for the next lookup of the same name.
struct VariableLookup {
    std::int32_t index = -1;    // 0-based; -1 not found
    std::uint64_t birth = 0;    // the serial of the record found
    std::uint64_t checked = 0;  // the last serial given out when the lookup was made
    bool valid = false;
    // While the table's generation is the one seen, nothing was declared or released since,
    // and `found` is still the answer.
    std::uint64_t generation = 0;
    void* found = nullptr;
};

template <typename T> class VariableTable {
public:
    struct Record {
        VariableName name;
        T value{};
        std::uint64_t birth = 0; // serial of the declaration; rises with the number
    };

    VariableTable() { m_records.reserve(max_variables_per_type); }
    VariableTable(const VariableTable&) = default;
    // A table put in place of another gets serials above the ones given out before, so no
    // remembered lookup can take its records for the old ones.
    VariableTable& operator=(const VariableTable& other)
    {
        if (this == &other)
            return *this;
        m_records = other.m_records;
        m_serial = std::max(m_serial, other.m_serial);
        m_generation = std::max(m_generation, other.m_generation) + 1;
        for (auto& r : m_records)
            r.birth = ++m_serial;
        return *this;
    }

    int count() const { return static_cast<int>(m_records.size()); }
    // The highest-numbered variable of this name (upper case, with its type character).
    T* find(std::string_view upper_name)
    {
        if (upper_name.size() > max_variable_name)
            return nullptr;
        const VariableName key(upper_name);
        for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
            if (it->name == key)
                return &it->value;
        return nullptr;
    }
    // As find, starting from what the same lookup found before (the result is the same).
    T* find(const VariableName& key, VariableLookup& last)
    {
        if (last.generation == m_generation)
            return static_cast<T*>(last.found);
        T* found = find_again(key, last);
        last.generation = m_generation;
        last.found = found;
        return found;
    }
    // Variable number i (1-based).
    Record& at(int i) { return m_records[static_cast<std::size_t>(i - 1)]; }
    // Adds a variable with its initial value; false when the table is full.
    bool add(std::string_view upper_name) { return add(VariableName(upper_name)); }
    bool add(const VariableName& name)
    {
        if (count() >= max_variables_per_type)
            return false;
        m_records.push_back(Record{name, T{}, ++m_serial});
        ++m_generation;
        return true;
    }
    // Releases every variable numbered above `keep`.
    void release_above(int keep)
    {
        if (keep >= 0 && keep < count()) {
            m_records.resize(static_cast<std::size_t>(keep));
            ++m_generation;
        }
    }

private:
    T* find_again(const VariableName& key, VariableLookup& last)
    {
        const int n = count();
        if (last.valid && (last.index < 0 || (last.index < n && m_records[static_cast<std::size_t>(last.index)].birth == last.birth))) {
            // The record found is still there, and nothing below it was declared since (the
            // numbers rise with the serials): only the declarations since can hide it.
            for (int k = n - 1; k >= 0 && m_records[static_cast<std::size_t>(k)].birth > last.checked; --k) {
                if (m_records[static_cast<std::size_t>(k)].name == key) {
                    last.index = k;
                    last.birth = m_records[static_cast<std::size_t>(k)].birth;
                    break;
                }
            }
        } else {
            last.index = -1;
            for (int k = n - 1; k >= 0; --k) {
                if (m_records[static_cast<std::size_t>(k)].name == key) {
                    last.index = k;
                    last.birth = m_records[static_cast<std::size_t>(k)].birth;
                    break;
                }
            }
            last.valid = true;
        }
        last.checked = m_serial;
        return last.index < 0 ? nullptr : &m_records[static_cast<std::size_t>(last.index)].value;
    }

    std::vector<Record> m_records;
    std::uint64_t m_serial = 0; // the last serial given out
    // Changes with every declaration and release, and never returns to an earlier value.
    std::uint64_t m_generation = 1;
};

struct VariableStore {
    VariableTable<std::int16_t> integers;
    VariableTable<std::int32_t> longs;
    VariableTable<Text> texts;
    VariableTable<double> floats;
    VariableTable<MemoryAreaRef> areas;
};

} // namespace zorv
