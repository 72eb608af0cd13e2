#include "functions/declared_functions.h"

#include "core/control_slots.h"
#include "core/errors.h"
#include "core/statement_table.h"
#include "functions/function_table.h"
#include "functions/library_calls.h"
#include "values/scanner.h"

#include <deque>
#include <vector>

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

// A call whose arguments are literals, numbers or variables and whose function's body is a
// remembered call, read once per call site: it binds the slots and computes the body without
// scanning the texts, leaving what the scans leave.
struct DirectCall {
    std::size_t offset = 0;   // of the call text in its line (after the line-index bytes)
    bool usable = false;
    std::size_t consumed = 0; // the bytes the arguments take off the call text
    PlainArgument count;      // the count at the declaration, read first by the scans
    Value count_value;        // its numbers, which a first literal argument keeps
    std::vector<PlainArgument> arguments;
    CallPlan* body = nullptr;
    PlanComputer compute = nullptr;
};

namespace {

struct DirectCalls final : Module {
    const Text* lines = nullptr; // the program the records were made for
    std::size_t line_count = 0;
    std::deque<DirectCall> records; // stay in place: the decoded lines point at them
    std::vector<std::vector<DirectCall*>> calls; // per line of the call
};

// The count as the scan of "N)" at the declaration reads it, when it is a plain number.
bool plain_count(Interpreter& in, int line, PlainArgument& a, int& count, std::size_t& consumed)
{
    if (!plain_argument_at(in, line, declaration_text_offset, ')', a, consumed) || a.form != plain_number_form())
        return false;
    count = static_cast<std::int16_t>(a.number_long);
    return true;
}

void make_direct_call(Interpreter& in, const ArgumentText& call_text, int line, DirectCall& d)
{
    int count = 0;
    std::size_t count_used = 0;
    if (!plain_count(in, line, d.count, count, count_used) || count < 0 || count > 8)
        return;
    const std::size_t body_offset = declaration_text_offset + count_used;
    const Text& declaration = in.program.line(line);
    if (body_offset < declaration.size() && declaration.data()[body_offset] == '*')
        return; // a library function
    d.body = call_plan_at(in, line, body_offset);
    if (!d.body)
        return;
    std::size_t offset = call_text.offset();
    for (int i = 1; i <= count; ++i) {
        PlainArgument a;
        std::size_t used = 0;
        if (!plain_argument_at(in, call_text.line(), offset, i < count ? ',' : ')', a, used))
            return;
        offset += used;
        d.arguments.push_back(std::move(a));
    }
    d.count_value.long_int = d.count.number_long;
    d.count_value.integer = static_cast<std::int16_t>(d.count.number_long);
    d.count_value.floating = d.count.number_float;
    d.consumed = offset - call_text.offset();
    d.compute = plan_computer(*d.body);
    d.usable = true;
}

DirectCall& direct_call(Interpreter& in, const ArgumentText& call_text, int line)
{
    DirectCalls& cache = in.module<DirectCalls>();
    const ProgramImage& p = in.program;
    if (cache.lines != p.lines.data() || cache.line_count != p.lines.size()) [[unlikely]] {
        cache.lines = p.lines.data();
        cache.line_count = p.lines.size();
        cache.calls.assign(cache.line_count, {});
        cache.records.clear();
    }
    auto& site = cache.calls[static_cast<std::size_t>(call_text.line())];
    for (DirectCall* d : site)
        if (d->offset == call_text.offset())
            return *d;
    DirectCall& d = cache.records.emplace_back();
    site.push_back(&d);
    d.offset = call_text.offset();
    make_direct_call(in, call_text, line, d);
    return d;
}

// The call from its record up to the end of its arguments (the argument text aside): true
// when it ran as the scans would run it; false when they have to (an argument that warns, a
// body that reports), the slots then bound as the scans bind them again.
bool bind_and_compute(Interpreter& in, DirectCall& d)
{
    for (PlainArgument& a : d.arguments)
        if (!plain_argument_readable(in, a))
            return false;
    // The arguments read no slot: each is bound as soon as it is read, straight into its
    // slot; what reading them leaves in the registers the body replaces (the four values,
    // the kind, the separator). A text literal keeps the numbers of what was read before it:
    // for the first argument the count's.
    if (!d.arguments.empty()) {
        if (in.control.active_slot_guard)
            in.control.active_slot_guard->before_write();
        auto& slots = in.control.slots;
        const Value& count = d.count_value;
        for (std::size_t i = 0; i < d.arguments.size(); ++i)
            bind_plain_argument(in, d.arguments[i], slots[i + 1], i == 0 ? count : slots[i]);
    }
    Registers& r = in.reg;
    r.kind = ValueKind::none;
    r.number_text = 0;
    return d.compute(in, *d.body);
}

bool run_direct_call(Interpreter& in, DirectCall& d)
{
    if (!bind_and_compute(in, d))
        return false;
    in.args.drop_front(d.consumed);
    return true;
}

// The bytes after "@" that start a call CallFunction hands to CallDeclaredFunction without a
// message of its own: no built-in function, no parameter function.
bool is_declared_call_marker(const Interpreter& in, std::uint8_t marker)
{
    if (marker == '$' || marker == '%' || marker == '&' || marker == '!')
        return false;
    return marker < 71 || marker > 254 || (!in.handlers.functions[marker] && function_name(marker).empty());
}

} // namespace

DirectCall* declared_call_at(Interpreter& in, int line, std::size_t offset, std::size_t& consumed)
{
    const Text& text = in.program.line(line);
    if (offset + 4 > text.size() || text.data()[offset] != '@' ||
        !is_declared_call_marker(in, static_cast<std::uint8_t>(text.data()[offset + 1])))
        return nullptr;
    const int declaration = static_cast<std::uint8_t>(text.data()[offset + 2]) +
        256 * static_cast<std::uint8_t>(text.data()[offset + 3]);
    if (declaration < 1 || declaration > in.program.line_count() || in.program.token(declaration) != stmt::declaration)
        return nullptr;
    const ArgumentText statement = in.args;
    in.args.show_line(in.program, line, offset + 4);
    DirectCall& d = direct_call(in, in.args, declaration);
    in.args = statement;
    if (!d.usable)
        return nullptr;
    consumed = 4 + d.consumed;
    if (offset + consumed < text.size() && text.data()[offset + consumed] == ')')
        ++consumed; // taken off after the call, as the scan takes it
    return &d;
}

bool run_declared_call(Interpreter& in, DirectCall& call)
{
    if (in.control.declared_depth >= max_declared_nesting || !bind_and_compute(in, call))
        return false;
    // What the scan does after the call at the end of the line.
    in.reg.last_separator = ' ';
    return true;
}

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

    if (in.use_caches && in.args.line() >= 0) {
        DirectCall& d = direct_call(in, in.args, line);
        if (d.usable && run_direct_call(in, d))
            return;
    }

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
