#include "functions/declared_functions.h"

#include "core/control_slots.h"
#include "core/errors.h"
#include "core/statement_table.h"
#include "functions/library_calls.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// The declaration text begins at byte 6 of the declaration line (bytes 2..5 are not read).
constexpr std::size_t declaration_text_offset = 5;

struct NestingCount {
    explicit NestingCount(Interpreter& in) : m_in(in) { ++in.control.declared_depth; }
    ~NestingCount() { --m_in.control.declared_depth; }
    NestingCount(const NestingCount&) = delete;
    NestingCount& operator=(const NestingCount&) = delete;
    Interpreter& m_in;
};

} // namespace

void CallDeclaredFunction(Interpreter& in)
{
    int line = in.args.size() >= 2 ? in.args[0] + 256 * in.args[1] : 0;
    in.args.drop_front(2);
    if (line < 1 || line > in.program.line_count()
        || in.program.token(line) != stmt::declaration) {
        ReportError(in, 101, "");
        return;
    }
    if (in.control.declared_depth >= max_declared_nesting) {
        ReportError(in, 114, "");
        return;
    }
    NestingCount nesting(in);

    const ArgumentText call_text = in.args;
    in.args.show_line(in.program, line, declaration_text_offset);
    ScanArgument(in, ')', kind_any);
    const int count = in.reg.integer;
    if (count > 8 || count < 0) {
        ReportError(in, 211, "");
        in.args = call_text;
        return;
    }
    const ArgumentText body = in.args;

    in.args = call_text;
    ArgumentValues values;
    {
        SlotGuard guard(in);
        for (int i = 1; i <= count; ++i) {
            ScanArgument(in, i < count ? ',' : ')', kind_any);
            values.add(in.reg);
            guard.restore();
        }
    }
    for (int i = 0; i < values.count; ++i)
        write_slot(in, i + 1, values.items[static_cast<std::size_t>(i)]);

    const ArgumentText rest = in.args;
    in.args = body;
    if (!in.args.empty() && in.args.front() == '*')
        CallLibraryFunction(in, count);
    else
        ScanArgument(in, ' ', kind_any);
    in.args = rest;
}

} // namespace zorv
