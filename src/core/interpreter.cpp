#include "core/interpreter.h"

#include <atomic>

namespace zorv {

Interpreter::Interpreter(Platform& platform_, const HandlerTables& handlers_)
    : platform(platform_)
    , handlers(handlers_)
{
}

Interpreter::~Interpreter() = default;

std::size_t Interpreter::next_module_id()
{
    static std::atomic<std::size_t> counter{0};
    return counter++;
}

void Interpreter::end_modules(int exit_code)
{
    if (m_modules_ended)
        return;
    m_modules_ended = true;
    // In the order the modules came to life: a table's module before the file layer it uses
    // would be wrong, so modules that depend on others reach those first (which creates them
    // first) and are ended after them in reverse.
    for (auto it = m_module_order.rbegin(); it != m_module_order.rend(); ++it)
        m_modules[*it]->on_end(*this, exit_code);
}

void Interpreter::close_module_files()
{
    for (auto it = m_module_order.rbegin(); it != m_module_order.rend(); ++it)
        m_modules[*it]->close_files(*this);
}

} // namespace zorv
