#pragma once
// Writing the parameter slots, and keeping them unchanged for the arguments of a call.
//
// The arguments of a procedure or declared-function call are all evaluated before any slot
// is bound, and each of them sees the slots as they were before the call, even when an
// earlier argument called a declared function (which binds slots itself). A SlotGuard marks
// such an evaluation; the first slot write inside it saves the slots, and restore() puts
// them back. Without a nested call nothing is copied.

#include "core/interpreter.h"

#include <array>
#include <optional>

namespace zorv {

class SlotGuard {
public:
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer" // the destructor takes it back out
#endif
    explicit SlotGuard(Interpreter& in) : m_in(in), m_outer(in.control.active_slot_guard)
    {
        in.control.active_slot_guard = this;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    ~SlotGuard() { m_in.control.active_slot_guard = m_outer; }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

    // Called before any slot changes while this guard is the innermost one.
    void before_write()
    {
        if (!m_saved)
            m_saved.emplace(m_in.control.slots);
        m_dirty = true;
    }
    // The slots as they were when the guard began.
    void restore()
    {
        if (m_dirty) {
            m_in.control.slots = *m_saved;
            m_dirty = false;
        }
    }

private:
    Interpreter& m_in;
    SlotGuard* m_outer;
    std::optional<std::array<Value, parameter_slot_count>> m_saved;
    bool m_dirty = false;
};

inline void write_slot(Interpreter& in, int n, const Value& value)
{
    if (in.control.active_slot_guard)
        in.control.active_slot_guard->before_write();
    in.control.slots[static_cast<std::size_t>(n)] = value;
}

// The evaluated arguments of one call, bound to slots 1..count afterwards.
struct ArgumentValues {
    std::array<Value, 8> items;
    int count = 0;
    void add(const Value& v) { items[static_cast<std::size_t>(count++)] = v; }
};

} // namespace zorv
