#pragma once
// The variable store: one small table per type. A later declaration of a name gets a higher
// number, and a name means its highest-numbered variable, so a local variable hides a global
// one while it lives. Besides the plain search from the top, each table keeps one binding cell
// per name holding the number of that innermost variable: a declaration pushes onto the cell
// (the record remembers the one it hides), a release pops. A remembered lookup
// (VariableLookup) keeps the cell, so it answers in one step and stays right across every
// declaration, call and release.

#include "core/text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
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
    // Names are kept zero-padded, so two names compare (and hash) as four 64-bit words.
    bool operator==(const VariableName& other) const
    {
        return m_size == other.m_size && std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes) == 0;
    }

    std::uint64_t hash() const
    {
        std::uint64_t w[4];
        std::memcpy(w, m_bytes, sizeof w);
        std::uint64_t h = m_size;
        for (std::uint64_t x : w)
            h = (h ^ x) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 31);
    }

private:
    std::uint8_t m_size = 0;
    char m_bytes[max_variable_name] = {};
};

struct MemoryAreaRef {
    std::uint32_t block = 0; // far pointer (selector:offset) of the area's block, 0 for none
    std::uint16_t size = 0;
};

// A remembered lookup: the binding cell of its name in one table, read again at each use.
struct VariableLookup {
    std::uint64_t table = 0; // the id of the table the cell belongs to; 0 for none yet
    void* cell = nullptr;
};

template <typename T> class VariableTable {
    struct Binding;

public:
    struct Record {
        VariableName name;
        T value{};
        T* shadowed = nullptr; // the value of the variable of this name it hides
        Binding* binding = nullptr;
    };

    VariableTable() : m_id(next_table_id()) { m_records.reserve(max_variables_per_type); }
    // A copy gets cells of its own: lookups remembered on the original do not apply to it.
    VariableTable(const VariableTable& other) : m_id(next_table_id())
    {
        m_records.reserve(max_variables_per_type);
        m_records = other.m_records;
        rebind();
    }
    // A table put in place of another keeps its cells, bound to the new records.
    VariableTable& operator=(const VariableTable& other)
    {
        if (this == &other)
            return *this;
        m_records = other.m_records;
        rebind();
        return *this;
    }

    int count() const { return static_cast<int>(m_records.size()); }
    // The highest-numbered variable of this name (upper case, with its type character): the
    // table searched from the top, the reference for the bindings below.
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
    // As find, through the name's binding cell: the first use finds the cell, every later use
    // reads the innermost live declaration from it.
    T* find(const VariableName& key, VariableLookup& last)
    {
        if (last.table != m_id) [[unlikely]]
            remember(key, last);
        return static_cast<const Binding*>(last.cell)->top;
    }
    // Whether a remembered lookup holds this table's cell already; then remembered() is find.
    bool remembers(const VariableLookup& last) const { return last.table == m_id; }
    T* remembered(const VariableLookup& last) const { return static_cast<const Binding*>(last.cell)->top; }
    // Variable number i (1-based).
    Record& at(int i) { return m_records[static_cast<std::size_t>(i - 1)]; }
    // Adds a variable with its initial value; false when the table is full.
    bool add(std::string_view upper_name) { return add(VariableName(upper_name)); }
    bool add(const VariableName& name)
    {
        if (count() >= max_variables_per_type)
            return false;
        push(name, binding_of(name));
        return true;
    }
    // As add, through the cell a remembered lookup of the name holds (found on first use).
    bool add(const VariableName& name, VariableLookup& last)
    {
        if (count() >= max_variables_per_type)
            return false;
        if (last.table != m_id) [[unlikely]]
            remember(name, last);
        push(name, *static_cast<Binding*>(last.cell));
        return true;
    }
    // Releases every variable numbered above `keep`; each name's cell falls back to the
    // declaration the released one hid.
    void release_above(int keep)
    {
        if (keep < 0)
            return;
        while (count() > keep) {
            Record& r = m_records.back();
            r.binding->top = r.shadowed;
            m_records.pop_back();
        }
    }

private:
    // One per name ever declared or looked up through a VariableLookup: the value of the
    // innermost live variable of that name, nullptr while there is none. The records never
    // move (the table's room for all of them is reserved at the start).
    struct Binding {
        VariableName name;
        T* top = nullptr;
    };

    static std::uint64_t next_table_id()
    {
        static std::atomic<std::uint64_t> ids{0};
        return ids.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    [[gnu::noinline]] void remember(const VariableName& name, VariableLookup& last)
    {
        last.cell = &binding_of(name);
        last.table = m_id;
    }

    void push(const VariableName& name, Binding& b)
    {
        m_records.push_back(Record{name, T{}, b.top, &b});
        b.top = &m_records.back().value;
    }

    // The cell of a name, made on its first use (open addressing, at most half full).
    Binding& binding_of(const VariableName& name)
    {
        if (m_slots.empty())
            m_slots.assign(64, nullptr);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = name.hash() & mask;; i = (i + 1) & mask) {
            Binding* b = m_slots[i];
            if (b == nullptr)
                break;
            if (b->name == name)
                return *b;
        }
        Binding& made = m_bindings.emplace_back(Binding{name, nullptr});
        if (2 * m_bindings.size() > m_slots.size()) {
            m_slots.assign(2 * m_slots.size(), nullptr);
            for (Binding& b : m_bindings)
                place(b);
        } else {
            place(made);
        }
        return made;
    }
    void place(Binding& b)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = b.name.hash() & mask;
        while (m_slots[i] != nullptr)
            i = (i + 1) & mask;
        m_slots[i] = &b;
    }
    // Binds the records now in the table, lowest number first.
    void rebind()
    {
        for (Binding& b : m_bindings)
            b.top = nullptr;
        for (Record& r : m_records) {
            r.binding = &binding_of(r.name);
            r.shadowed = r.binding->top;
            r.binding->top = &r.value;
        }
    }

    std::uint64_t m_id;
    std::vector<Record> m_records;
    std::deque<Binding> m_bindings; // never shrinks: remembered lookups point into it
    std::vector<Binding*> m_slots;
};

struct VariableStore {
    VariableTable<std::int16_t> integers;
    VariableTable<std::int32_t> longs;
    VariableTable<Text> texts;
    VariableTable<double> floats;
    VariableTable<MemoryAreaRef> areas;
};

} // namespace zorv
