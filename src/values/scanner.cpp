#include "values/scanner.h"

#include "core/errors.h"
#include "functions/arithmetic.h"
#include "functions/arithmetic_templates.h"
#include "functions/function_dispatch.h"
#include "functions/system_variables.h"
#include "values/conversions.h"

#include <bit>
#include <cmath>
#include <deque>
#include <vector>

namespace zorv {

namespace {

// Where the next argument ends (step 4 of the scan): the argument is the first `length`
// bytes of the argument text, and `consumed` bytes (with its separator) leave it.
struct Split {
    std::size_t length;
    std::size_t consumed;
};

// Also the effect on the separator registers: last_separator is always set, end_of_list
// only ever set.
struct SplitEffect {
    Split split;
    char last_separator;
    bool end_of_list;
};

SplitEffect split_text(std::string_view args, char separator)
{
    SplitEffect e{{args.size(), args.size()}, ' ', false};
    Split& s = e.split;
    struct {
        char& last_separator;
        bool& end_of_list;
    } r{e.last_separator, e.end_of_list};
    if (separator == sep_list) {
        std::size_t pc = FindSeparator(',', args);
        std::size_t ps = FindSeparator(';', args);
        if (pc == 0 && ps == 0) {
            s.consumed = 0; // the argument text stays as it is
            r.last_separator = ' ';
            r.end_of_list = true;
        } else {
            std::size_t n = (pc == 0) ? ps : (ps == 0 ? pc : std::min(pc, ps));
            s = {n - 1, n};
            r.last_separator = args[n - 1] == ',' ? ',' : ';';
            if (n == args.size())
                r.end_of_list = true;
        }
        if (args.empty())
            r.end_of_list = true;
    } else if (separator == sep_rest) {
        r.last_separator = ' ';
    } else {
        // With "-" as separator, a "-" at the very start is the sign of the argument.
        std::size_t skip = (separator == '-' && !args.empty() && args.front() == '-') ? 1 : 0;
        std::size_t n = FindSeparator(separator, args.substr(skip));
        if (n > 0)
            s = {n + skip - 1, n + skip};
        r.last_separator = separator;
    }
    return e;
}

Split split_argument(Interpreter& in, char separator)
{
    const SplitEffect e = split_text(in.args.view(), separator);
    in.reg.last_separator = e.last_separator;
    if (e.end_of_list)
        in.reg.end_of_list = true;
    return e.split;
}

// The value of a text literal (with its quotes).
Text literal_value(std::string_view t, bool raw)
{
    // A lone double quote is the empty text.
    std::string_view body = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string_view{};
    if (raw || body.find('\\') == std::string_view::npos)
        return Text(body);
    Text s = ReplaceAll(body, "\\n", "\r");
    s = ReplaceAll(s.view(), "\\a", "\b");
    s = ReplaceAll(s.view(), "\\t", "\t");
    return ReplaceAll(s.view(), "\\.", "\\");
}

void evaluate_number(Interpreter& in)
{
    Registers& r = in.reg;
    std::string_view s = r.text.view();
    r.kind = s.find('.') != std::string_view::npos ? ValueKind::floating : ValueKind::long_int;
    auto l = parse_long(s);
    r.long_int = l ? *l : 0;
    r.integer = static_cast<std::int16_t>(r.long_int);
    auto f = parse_float(s);
    r.floating = f ? *f : 0.0;
    if (!f) {
        r.kind = ValueKind::text;
        ReportWarning(in, 214, s);
    }
}

// The registers (or a slot) after reading a variable of each type.
void from_text_variable(Value& r, const Text& value)
{
    r.text = value;
    auto l = parse_long(value.view());
    r.long_int = l ? *l : 0;
    r.integer = static_cast<std::int16_t>(r.long_int);
    auto f = parse_float(value.view());
    r.floating = f ? *f : 0.0;
}

void from_float_variable(const Interpreter& in, Value& r, double value)
{
    r.floating = value;
    r.long_int = FloatToLong(r.floating);
    r.integer = static_cast<std::int16_t>(r.long_int);
    r.text.set_float(r.floating, in.decimals, in.width);
}

void from_float_variable(Interpreter& in, double value) { from_float_variable(in, in.reg, value); }

void from_integer_variable(const Interpreter& in, Value& r, std::int16_t value)
{
    r.integer = value;
    r.long_int = value;
    r.floating = value;
    r.text.set_long(r.long_int, in.width);
}

void from_integer_variable(Interpreter& in, std::int16_t value) { from_integer_variable(in, in.reg, value); }

void from_long_variable(const Interpreter& in, Value& r, std::int32_t value)
{
    r.long_int = value;
    r.integer = static_cast<std::int16_t>(value);
    r.floating = value;
    r.text.set_long(value, in.width);
}

// Step 5 after the literal test: the upper-cased argument in the text register.
void evaluate_name(Interpreter& in)
{
    Registers& r = in.reg;
    VariableStore& v = in.variables;
    const std::string_view name = r.text.view();
    const std::uint8_t first = name.empty() ? 0 : static_cast<std::uint8_t>(name.front());
    const std::uint8_t last = name.empty() ? 0 : static_cast<std::uint8_t>(name.back());
    bool found = false;

    if (last == '#') {
        r.kind = ValueKind::long_int;
        for (int i = 1; i <= v.areas.count(); ++i) {
            auto& rec = v.areas.at(i);
            if (!(rec.name == name))
                continue;
            if (rec.value.block != 0) {
                r.long_int = static_cast<std::int32_t>(rec.value.block);
            } else {
                r.long_int = 0;
                ReportError(in, 243, "");
            }
        }
        r.integer = static_cast<std::int16_t>(r.long_int);
        r.floating = r.long_int;
        r.text.set_long(r.long_int, in.width);
        found = true;
    } else if (first == '$' || last == '$') {
        r.kind = ValueKind::text;
        if (first == '$') {
            found = ReadSystemVariable(in, name.size() > 1 ? static_cast<std::uint8_t>(name[1]) : 0);
        } else if (const Text* value = v.texts.find(name)) {
            from_text_variable(r, *value);
            found = true;
        }
    } else if (first == '!' || last == '!') {
        r.kind = ValueKind::floating;
        if (first == '!') {
            found = ReadSystemVariable(in, name.size() > 1 ? static_cast<std::uint8_t>(name[1]) : 0);
            r.text.set_float(r.floating, in.decimals, in.width);
        } else if (const double* value = v.floats.find(name)) {
            from_float_variable(in, *value);
            found = true;
        }
    } else if (first == '&' || last == '&') {
        r.kind = ValueKind::long_int;
        if (first == '&') {
            found = ReadSystemVariable(in, name.size() > 1 ? static_cast<std::uint8_t>(name[1]) : 0);
            r.text.set_long(r.long_int, in.width);
        } else if (const std::int32_t* value = v.longs.find(name)) {
            set_long_result(in, *value);
            found = true;
        }
    } else if (first == '%' || last == '%') {
        r.kind = ValueKind::integer;
        if (first == '%') {
            found = ReadSystemVariable(in, name.size() > 1 ? static_cast<std::uint8_t>(name[1]) : 0);
            r.text.set_long(r.long_int, in.width);
        } else if (const std::int16_t* value = v.integers.find(name)) {
            from_integer_variable(in, *value);
            found = true;
        }
    } else {
        evaluate_number(in);
        found = true;
    }

    if (!found && in.token != 204 && in.token != 207)
        ReportWarning(in, 215, r.text.view());
}

[[gnu::always_inline]] inline void check_kind(Interpreter& in, int expected_kind)
{
    if (expected_kind == kind_raw_text)
        expected_kind = kind_text;
    if (expected_kind <= 0)
        return;
    bool is_text = in.reg.kind == ValueKind::text;
    if ((is_text && expected_kind > 1 && !in.reg.number_text) || (!is_text && expected_kind == 1)) [[unlikely]]
        ReportError(in, 216, in.reg.text.view());
}

// ---------------------------------------------------------------------------------------------
// The scan cache. An argument taken from a program line is split and read the same way every
// time: the split, the literal's value, the upper-cased name and the number it stands for
// depend only on the line, the offset, the separator and the raw flag. Variables are looked
// up at every scan through the binding cell the first lookup of that argument found.

enum class Form : std::uint8_t { literal, number, text_var, float_var, long_var, integer_var, other, call, slow_call, slot };

// A call of pure arithmetic whose arguments are numbers, numeric variables and such calls,
// computed without going through the scans: one node per argument and per call, a call
// after its arguments (the order in which the scans finish them).
struct PlanNode {
    Form form = Form::number; // number, float_var, long_var, integer_var, slot or call
    std::uint8_t token = 0;   // a call's function
    std::uint8_t arity = 0;
    std::uint8_t slot = 0;    // of a parameter function ("@&1)")
    std::int32_t number_long = 0;
    double number_float = 0.0;
    VariableName key;
    VariableLookup lookup;
};

inline constexpr std::size_t max_plan_nodes = 128;

// Plans of the common shape run without the operand stack.
enum class PlanShape : std::uint8_t { general, binary };

} // namespace

struct CallPlan {
    std::vector<PlanNode> nodes;
    PlanShape shape = PlanShape::general;
    bool exact = false; // a binary plan whose operands are whole numbers below 2^39
    PlanComputer compute = nullptr; // made for the plan's shape (computer_for)
    Text last_text; // the text of the last argument when it is a number
    // That text is the long's digits as LongToText writes them without a width: the text
    // register takes the number, formed only when read, while no width is set.
    bool last_text_is_long = false;
    std::size_t consumed = 0;
    char last_separator = ' ';
    bool end_of_list = false;
};

namespace {

struct CachedArgument {
    SplitEffect effect;
    Form form = Form::other;
    ValueKind number_kind = ValueKind::none;
    std::int32_t number_long = 0;
    double number_float = 0.0;
    VariableName key;
    VariableLookup lookup;
    Text text; // the literal's value, or the upper-cased argument
    std::int32_t plan = -1; // a call's plan in ArgumentCache::plans
};

// How a plain argument reads; false for the forms the plans leave to the scans.
bool classify(std::string_view name, CachedArgument& c)
{
    const std::uint8_t first = name.empty() ? 0 : static_cast<std::uint8_t>(name.front());
    const std::uint8_t last = name.empty() ? 0 : static_cast<std::uint8_t>(name.back());
    // The order of evaluate_name; system variables and memory areas take its path.
    auto variable = [&](std::uint8_t type, Form form) {
        if (first == type || name.size() > max_variable_name)
            return Form::other;
        c.key = VariableName(name);
        return form;
    };
    if (last == '#') {
        c.form = Form::other;
    } else if (first == '$' || last == '$') {
        c.form = variable('$', Form::text_var);
    } else if (first == '!' || last == '!') {
        c.form = variable('!', Form::float_var);
    } else if (first == '&' || last == '&') {
        c.form = variable('&', Form::long_var);
    } else if (first == '%' || last == '%') {
        c.form = variable('%', Form::integer_var);
    } else if (auto f = parse_float(name)) {
        c.form = Form::number;
        c.number_kind = name.find('.') != std::string_view::npos ? ValueKind::floating : ValueKind::long_int;
        auto l = parse_long(name);
        c.number_long = l ? *l : 0;
        c.number_float = *f;
    } else {
        c.form = Form::other; // not a number: evaluate_name warns
    }
    return c.form != Form::other;
}

// Follows ScanArgument over `text` as a plan would compute it: adds the nodes, and says how
// many bytes leave the argument text and what the separator registers become. False for
// anything a plan does not compute (the scans then run as they stand).
bool plan_scan(const HandlerTables& tables, std::string_view text, char separator, CallPlan& plan,
    std::size_t& consumed)
{
    if (text.empty() || plan.nodes.size() >= max_plan_nodes)
        return false; // a missing argument is an error, and a plan has no list end
    if (text.front() != '@') {
        const SplitEffect e = split_text(text, separator);
        plan.last_separator = e.last_separator;
        if (e.end_of_list)
            plan.end_of_list = true;
        const std::string_view t = text.substr(0, e.split.length);
        if (!t.empty() && t.front() == '"' && t.back() == '"')
            return false; // a text leaves the numeric registers as they were
        CachedArgument c;
        c.text = UpperText(t);
        if (!classify(c.text.view(), c) || c.form == Form::text_var)
            return false;
        PlanNode& n = plan.nodes.emplace_back();
        n.form = c.form;
        n.number_long = c.number_long;
        n.number_float = c.number_float;
        n.key = c.key;
        plan.last_text = c.text;
        plan.last_text_is_long = c.form == Form::number && c.number_kind == ValueKind::long_int &&
            LongToText(c.number_long, 0) == c.text;
        consumed = e.split.consumed;
        return true;
    }
    if (text.size() < 2)
        return false;
    const auto token = static_cast<std::uint8_t>(text[1]);
    std::size_t at = 2;
    if ((token == '$' || token == '%' || token == '&' || token == '!') && text.size() >= 4 && text[2] >= '0' &&
        text[2] <= '8' && text[3] == ')') {
        // A parameter function of a slot number: the slot's registers, no message possible.
        PlanNode& n = plan.nodes.emplace_back();
        n.form = Form::slot;
        n.slot = static_cast<std::uint8_t>(text[2] - '0');
        // Its own scan of the slot number ends at the ")".
        plan.last_separator = ')';
        at = 4;
    } else {
        const int arity = pure_arithmetic_arity(tables, token);
        if (arity == 0)
            return false;
        for (int k = 0; k < arity; ++k) {
            std::size_t used = 0;
            if (!plan_scan(tables, text.substr(at), k + 1 == arity ? ')' : ',', plan, used))
                return false;
            at += used;
        }
        PlanNode& n = plan.nodes.emplace_back();
        n.form = Form::call;
        n.token = token;
        n.arity = static_cast<std::uint8_t>(arity);
    }
    consumed = AfterCall(text, at, separator, plan.last_separator, plan.end_of_list);
    return true;
}

// A numeric ASSIGN whose value is a remembered call: the target read once, the value's plan
// found without a search.
struct AssignmentPlan {
    // planned: the value is a remembered call; slot: a parameter function of a slot number.
    enum class State : std::uint8_t { unknown, planned, slot, plain };
    State state = State::unknown;
    std::uint8_t type = 0;   // '&', '%' or '!'
    std::uint8_t offset = 0; // where the argument text started
    std::uint8_t slot_function = 0; // '$', '%', '&' or '!'
    std::uint8_t slot = 0;
    std::uint32_t value_start = 0;
    std::uint32_t plan = 0;  // in ArgumentCache::plans
    VariableName key;
    VariableLookup lookup;
    Text name;
};

// An operand that RealRound gives back as it is and whose differences a double holds exactly:
// an integer or long variable, or a whole literal below 2^39.
bool is_whole(const PlanNode& n)
{
    if (n.form == Form::long_var || n.form == Form::integer_var)
        return true;
    if (n.form != Form::number)
        return false;
    const double x = n.number_float;
    const auto rounded = RealRound(x);
    return std::abs(x) < 0x1p39 && std::trunc(x) == x && rounded &&
        std::bit_cast<std::uint64_t>(*rounded) == std::bit_cast<std::uint64_t>(x);
}

struct CacheKey {
    std::uint32_t packed; // offset, separator and raw flag (ArgumentCache::pack)
    std::uint32_t index;  // into ArgumentCache::entries
};

PlanComputer computer_for(const CallPlan& plan);

struct ArgumentCache {
    const Text* lines = nullptr; // the program the entries were made for
    std::size_t line_count = 0;
    std::vector<std::vector<CacheKey>> keys; // per line
    std::vector<CachedArgument> entries;
    std::deque<CallPlan> plans; // stay in place: the decoded lines point at them
    std::vector<AssignmentPlan> assignments; // per line

    // Found with one comparison per remembered argument of the line; made on the first scan.
    CachedArgument& entry(Interpreter& in, char separator, bool raw)
    {
        const ProgramImage& p = in.program;
        if (lines == p.lines.data() && line_count == p.lines.size()) [[likely]] {
            const std::uint32_t key = pack(static_cast<std::uint8_t>(in.args.offset()), separator, raw);
            for (const CacheKey& k : keys[static_cast<std::size_t>(in.args.line())])
                if (k.packed == key)
                    return entries[k.index];
        }
        return add(in, separator, raw);
    }

    static std::uint32_t pack(std::uint8_t offset, char separator, bool raw)
    {
        return offset | static_cast<std::uint32_t>(static_cast<std::uint8_t>(separator)) << 8 |
            static_cast<std::uint32_t>(raw) << 16;
    }

    [[gnu::noinline]] CachedArgument& add(Interpreter& in, char separator, bool raw)
    {
        const ProgramImage& p = in.program;
        if (lines != p.lines.data() || line_count != p.lines.size()) {
            lines = p.lines.data();
            line_count = p.lines.size();
            keys.assign(line_count, {});
            entries.clear();
            plans.clear();
            assignments.assign(line_count, {});
        }
        const std::uint32_t key = pack(static_cast<std::uint8_t>(in.args.offset()), separator, raw);
        keys[static_cast<std::size_t>(in.args.line())].push_back({key, static_cast<std::uint32_t>(entries.size())});
        entries.push_back(make(in.handlers, in.args.view(), separator, raw));
        return entries.back();
    }

    CachedArgument make(const HandlerTables& tables, std::string_view args, char separator, bool raw)
    {
        CachedArgument c;
        if (!args.empty() && args.front() == '@') {
            CallPlan plan;
            std::size_t consumed = 0;
            // A plan ends with a call: a parameter function alone leaves its own value kind.
            if (!plan_scan(tables, args, separator, plan, consumed) || plan.nodes.back().form != Form::call) {
                c.form = Form::slow_call;
                return c;
            }
            plan.consumed = consumed;
            if (plan.nodes.size() == 3 && plan.nodes[2].arity == 2) {
                plan.shape = PlanShape::binary; // leaf, leaf, call
                plan.exact = is_whole(plan.nodes[0]) && is_whole(plan.nodes[1]);
            }
            plan.compute = computer_for(plan);
            c.form = Form::call;
            c.plan = static_cast<std::int32_t>(plans.size());
            plans.push_back(std::move(plan));
            return c;
        }
        c.effect = split_text(args, separator);
        const std::string_view t = args.substr(0, c.effect.split.length);
        if (!t.empty() && t.front() == '"' && t.back() == '"') {
            c.form = Form::literal;
            c.text = literal_value(t, raw);
            return c;
        }
        c.text = UpperText(t);
        classify(c.text.view(), c);
        return c;
    }
};

// The numeric registers of a number, a variable or a parameter slot; false for an undeclared
// name.
[[gnu::always_inline]] inline bool read_leaf(Interpreter& in, PlanNode& n, ArithmeticOperand& operand,
    double& float_value)
{
    // Tested in the order of how often each form comes.
    VariableStore& v = in.variables;
    std::int32_t long_value = 0;
    if (n.form == Form::long_var) {
        const std::int32_t* value = v.longs.find(n.key, n.lookup);
        if (!value)
            return false;
        long_value = *value;
        float_value = *value;
    } else if (n.form == Form::number) {
        long_value = n.number_long;
        float_value = n.number_float;
    } else if (n.form == Form::integer_var) {
        const std::int16_t* value = v.integers.find(n.key, n.lookup);
        if (!value)
            return false;
        long_value = *value;
        float_value = *value;
    } else if (n.form == Form::float_var) {
        const double* value = v.floats.find(n.key, n.lookup);
        if (!value)
            return false;
        long_value = FloatToLong(*value);
        float_value = *value;
    } else { // slot: the parameter function leaves the slot's integer as it stands
        const Value& slot = in.control.slots[n.slot];
        float_value = slot.floating;
        operand = {slot.long_int, slot.integer, slot.floating};
        return true;
    }
    operand = {long_value, static_cast<std::int16_t>(long_value), float_value};
    return true;
}

// A call's result as an operand of the next: the completion rule of CallFunction.
[[gnu::always_inline]] inline ArithmeticOperand completed(const ArithmeticResult& result)
{
    const bool whole = result.kind == ValueKind::integer || result.kind == ValueKind::long_int;
    return {result.long_int, static_cast<std::int16_t>(result.long_int),
        whole ? static_cast<double>(result.long_int) : result.floating};
}

// The registers as the scans and handlers leave them after the plan's call: its result, and
// the text register as the last argument read leaves it.
[[gnu::always_inline]] inline void leave_result(Interpreter& in, const CallPlan& plan, const ArithmeticOperand& result,
    ValueKind kind, const PlanNode* last, std::int32_t last_long, double last_float)
{
    Registers& r = in.reg;
    r.long_int = result.long_int;
    r.integer = result.integer;
    r.floating = result.floating;
    r.kind = kind;
    switch (last->form) {
    case Form::number: r.text = plan.last_text; break;
    case Form::float_var: r.text.set_float(last_float, in.decimals, in.width); break;
    case Form::slot: r.text = in.control.slots[last->slot].text; break;
    default: r.text.set_long(last_long, in.width); break;
    }
    r.last_separator = plan.last_separator;
    if (plan.end_of_list)
        r.end_of_list = true;
    in.function_handled = true;
}

// A plan of any shape, through the operand stack.
[[gnu::noinline]] bool compute_general_plan(Interpreter& in, CallPlan& plan)
{
    ValueKind kind = ValueKind::none;
    const PlanNode* last = plan.nodes.data(); // the last argument read (the first node is one)
    std::int32_t last_long = 0;
    double last_float = 0.0;
    ArithmeticOperand stack[max_plan_nodes]; // each entry is written before it is read
    stack[0] = {0, 0, 0.0}; // (a plan has nodes: this only tells the compiler)
    std::size_t depth = 0;
    for (PlanNode& n : plan.nodes) {
        if (n.form == Form::call) { // on the last `arity` results
            depth -= n.arity;
            ArithmeticResult r;
            if (!arithmetic::try_inline(n.token, &stack[depth], r))
                return false;
            stack[depth++] = completed(r);
            kind = r.kind;
            continue;
        }
        if (!read_leaf(in, n, stack[depth], last_float))
            return false;
        last_long = stack[depth++].long_int;
        last = &n;
    }
    leave_result(in, plan, stack[0], kind, last, last_long, last_float);
    return true;
}

// A binary plan (two numbers, variables or slots and the call: no operand stack), computed by
// a function made for its leaves' forms and its function, so that no form or token is tested
// at every run. Each computes the plan: true with the registers and the separator registers as
// the scans and handlers would leave them (the argument text is the caller's); false (nothing
// changed but remembered lookups) when an argument is no declared variable or a function
// would report a message.
template <Form F>
[[gnu::always_inline]] inline bool read_leaf_as(Interpreter& in, PlanNode& n, ArithmeticOperand& operand, double& float_value)
{
    if constexpr (F == Form::long_var) {
        const std::int32_t* value = in.variables.longs.remembered(n.lookup); // (leaf_remembered)
        if (!value)
            return false;
        operand = {*value, static_cast<std::int16_t>(*value), static_cast<double>(*value)};
        float_value = *value;
        return true;
    } else if constexpr (F == Form::number) {
        operand = {n.number_long, static_cast<std::int16_t>(n.number_long), n.number_float};
        float_value = n.number_float;
        return true;
    } else if constexpr (F == Form::slot) {
        const Value& slot = in.control.slots[n.slot];
        operand = {slot.long_int, slot.integer, slot.floating};
        float_value = slot.floating;
        return true;
    } else {
        return read_leaf(in, n, operand, float_value);
    }
}

// Whether a leaf reads its variable through a lookup that holds its cell already (the other
// forms need none, or take read_leaf's path).
template <Form F> [[gnu::always_inline]] inline bool leaf_remembered(Interpreter& in, const PlanNode& n)
{
    if constexpr (F == Form::long_var)
        return in.variables.longs.remembers(n.lookup);
    else
        return true;
}

template <std::uint8_t Token, typename P>
[[gnu::always_inline]] inline bool apply(std::uint8_t token, const ArithmeticOperand* x, ArithmeticResult& r)
{
    using namespace arithmetic;
    P p;
    if constexpr (Token == 129)
        r = plus(p, x);
    else if constexpr (Token == 130)
        r = minus(p, x);
    else if constexpr (Token == 131)
        r = times(p, x);
    else if constexpr (Token == 134)
        r = remainder(p, x);
    else if constexpr (Token == 137)
        r = numdiffers(p, x);
    else if constexpr (Token == 138)
        r = numsame(p, x);
    else if constexpr (Token == 139)
        r = numgreater(p, x);
    else if constexpr (Token == 140)
        r = numless(p, x);
    else
        return try_inline<P>(token, x, r);
    return !p.failed;
}

template <Form A, Form B, std::uint8_t Token, typename P, bool CopyText = false>
bool compute_binary(Interpreter& in, CallPlan& plan);

// The first run of a plan: its variables' cells are found, then it is computed. Out of line,
// so that the common run calls nothing and keeps its values in scratch registers.
template <Form A, Form B, std::uint8_t Token, typename P>
[[gnu::noinline]] bool remember_and_compute(Interpreter& in, CallPlan& plan)
{
    PlanNode* nodes = plan.nodes.data();
    if constexpr (A == Form::long_var)
        in.variables.longs.find(nodes[0].key, nodes[0].lookup);
    if constexpr (B == Form::long_var)
        in.variables.longs.find(nodes[1].key, nodes[1].lookup);
    return compute_binary<A, B, Token, P>(in, plan);
}

// A plan whose last leaf is a number that leaves its own text in the text register (not its
// digits, or a width is set): that text is copied, out of line for the same reason.
template <Form A, Form B, std::uint8_t Token, typename P>
[[gnu::noinline]] bool compute_copying_text(Interpreter& in, CallPlan& plan)
{
    return compute_binary<A, B, Token, P, true>(in, plan);
}

template <Form A, Form B, std::uint8_t Token, typename P, bool CopyText>
bool compute_binary(Interpreter& in, CallPlan& plan)
{
    double last_float = 0.0;
    ArithmeticOperand x[2];
    PlanNode* nodes = plan.nodes.data();
    if (!leaf_remembered<A>(in, nodes[0]) || !leaf_remembered<B>(in, nodes[1])) [[unlikely]]
        return remember_and_compute<A, B, Token, P>(in, plan);
    if constexpr (B == Form::number && !CopyText)
        if (!plan.last_text_is_long || in.width > 0) [[unlikely]]
            return compute_copying_text<A, B, Token, P>(in, plan);
    if (!read_leaf_as<A>(in, nodes[0], x[0], last_float) || !read_leaf_as<B>(in, nodes[1], x[1], last_float))
        return false;
    ArithmeticResult r;
    if (!apply<Token, P>(nodes[2].token, x, r))
        return false;
    Registers& reg = in.reg;
    const ArithmeticOperand result = completed(r);
    reg.long_int = result.long_int;
    reg.integer = result.integer;
    reg.floating = result.floating;
    reg.kind = r.kind;
    if constexpr (B == Form::long_var)
        reg.text.set_long(x[1].long_int, in.width);
    else if constexpr (B == Form::number && CopyText)
        reg.text = plan.last_text;
    else if constexpr (B == Form::number)
        reg.text.set_long(x[1].long_int, in.width); // its digits (checked above)
    else if constexpr (B == Form::slot)
        reg.text = in.control.slots[nodes[1].slot].text;
    else
        leave_result(in, plan, result, r.kind, &nodes[1], x[1].long_int, last_float);
    if constexpr (B != Form::other) {
        reg.last_separator = plan.last_separator;
        if (plan.end_of_list)
            reg.end_of_list = true;
        in.function_handled = true;
    }
    return true;
}

template <Form A, Form B, typename P> PlanComputer binary_computer(std::uint8_t token)
{
    switch (token) {
    case 129: return compute_binary<A, B, 129, P>;
    case 130: return compute_binary<A, B, 130, P>;
    case 131: return compute_binary<A, B, 131, P>;
    case 134: return compute_binary<A, B, 134, P>;
    case 137: return compute_binary<A, B, 137, P>;
    case 138: return compute_binary<A, B, 138, P>;
    case 139: return compute_binary<A, B, 139, P>;
    case 140: return compute_binary<A, B, 140, P>;
    default: return compute_binary<A, B, 0, P>;
    }
}

constexpr Form leaf_kind(Form f)
{
    return f == Form::long_var || f == Form::number || f == Form::slot ? f : Form::other;
}

template <Form A, typename P> PlanComputer binary_computer(Form b, std::uint8_t token)
{
    switch (leaf_kind(b)) {
    case Form::long_var: return binary_computer<A, Form::long_var, P>(token);
    case Form::number: return binary_computer<A, Form::number, P>(token);
    case Form::slot: return binary_computer<A, Form::slot, P>(token);
    default: return binary_computer<A, Form::other, P>(token);
    }
}

template <typename P> PlanComputer binary_computer(const CallPlan& plan)
{
    const Form b = plan.nodes[1].form;
    const std::uint8_t token = plan.nodes[2].token;
    switch (leaf_kind(plan.nodes[0].form)) {
    case Form::long_var: return binary_computer<Form::long_var, P>(b, token);
    case Form::number: return binary_computer<Form::number, P>(b, token);
    case Form::slot: return binary_computer<Form::slot, P>(b, token);
    default: return binary_computer<Form::other, P>(b, token);
    }
}

PlanComputer computer_for(const CallPlan& plan)
{
    if (plan.shape != PlanShape::binary)
        return compute_general_plan;
    return plan.exact ? binary_computer<arithmetic::Exact>(plan) : binary_computer<arithmetic::Checking>(plan);
}

// Computes the plan and takes the call off the argument text. Out of line: ScanArgument runs
// in every level of a recursion of declared functions, and its frame stays small.
[[gnu::noinline]] bool run_plan(Interpreter& in, CallPlan& plan)
{
    if (!plan.compute(in, plan))
        return false;
    in.args.drop_front(plan.consumed);
    return true;
}

ArgumentCache& argument_cache(Interpreter& in);

// ScanArgument's steps 4 and 5 for an argument text that is the rest of a program line.
void scan_cached(Interpreter& in, char separator, int expected_kind)
{
    CachedArgument& c = argument_cache(in).entry(in, separator, expected_kind == kind_raw_text);
    Registers& r = in.reg;
    r.last_separator = c.effect.last_separator;
    if (c.effect.end_of_list)
        r.end_of_list = true;
    in.args.drop_front(c.effect.split.consumed);
    VariableStore& v = in.variables;
    switch (c.form) {
    case Form::literal:
        r.kind = ValueKind::text;
        r.text = c.text;
        return;
    case Form::number:
        r.text = c.text;
        r.kind = c.number_kind;
        r.long_int = c.number_long;
        r.integer = static_cast<std::int16_t>(r.long_int);
        r.floating = c.number_float;
        return;
    case Form::text_var:
        if (const Text* value = v.texts.find(c.key, c.lookup)) {
            r.kind = ValueKind::text;
            from_text_variable(r, *value);
            return;
        }
        break;
    case Form::float_var:
        if (const double* value = v.floats.find(c.key, c.lookup)) {
            r.kind = ValueKind::floating;
            from_float_variable(in, *value);
            return;
        }
        break;
    case Form::long_var:
        if (const std::int32_t* value = v.longs.find(c.key, c.lookup)) {
            r.kind = ValueKind::long_int;
            set_long_result(in, *value);
            return;
        }
        break;
    case Form::integer_var:
        if (const std::int16_t* value = v.integers.find(c.key, c.lookup)) {
            r.kind = ValueKind::integer;
            from_integer_variable(in, *value);
            return;
        }
        break;
    case Form::other:
    case Form::call:
    case Form::slow_call:
    case Form::slot: break;
    }
    // Undeclared names, system variables, memory areas, texts that are no number: the
    // plain reading.
    r.text = c.text;
    evaluate_name(in);
}

} // namespace

void set_long_result(Interpreter& in, std::int32_t value) { from_long_variable(in, in.reg, value); }

void ScanArgument(Interpreter& in, char separator, int expected_kind)
{
    Registers& r = in.reg;
    ArgumentText& args = in.args;
    r.kind = ValueKind::none;
    r.number_text = 0;
    if (args.empty() && separator != sep_list) {
        ReportError(in, 212, "");
        // Error mode -1: there is no argument to evaluate; the registers stay as they were
        // (evaluating the empty text would add a warning that hides this error).
        return;
    }

    if (!args.empty() && args.front() == '@') {
        if (in.use_caches && args.line() >= 0) {
            ArgumentCache& cache = argument_cache(in);
            const CachedArgument& c = cache.entry(in, separator, expected_kind == kind_raw_text);
            if (c.form == Form::call && run_plan(in, cache.plans[static_cast<std::size_t>(c.plan)])) {
                check_kind(in, expected_kind);
                return;
            }
        }
        if (args.size() < 2) {
            // "@" as the last byte names no function.
            args.clear();
            ReportError(in, 101, "");
        } else {
            std::uint8_t function_token = args[1];
            args.drop_front(2);
            CallFunction(in, function_token);
        }
        if (!args.empty() && args.front() == ')')
            args.drop_front(1);
        if (args.empty()) {
            r.last_separator = ' ';
            if (separator == sep_list)
                r.end_of_list = true;
        } else {
            char ch = static_cast<char>(args.front());
            if (ch == separator || (separator == sep_list && (ch == ',' || ch == ';'))) {
                r.last_separator = ch;
                args.drop_front(1);
                // Nothing after the separator: the list is exhausted, as after any argument.
                if (separator == sep_list && args.empty())
                    r.end_of_list = true;
            }
        }
        check_kind(in, expected_kind);
        return;
    }

    if (in.use_caches && args.line() >= 0) {
        scan_cached(in, separator, expected_kind);
    } else {
        const Split split = split_argument(in, separator);
        const std::string_view t = args.view().substr(0, split.length);
        if (!t.empty() && t.front() == '"' && t.back() == '"') {
            r.kind = ValueKind::text;
            r.text = literal_value(t, expected_kind == kind_raw_text);
            args.drop_front(split.consumed);
        } else {
            r.text = UpperText(t);
            args.drop_front(split.consumed);
            evaluate_name(in);
        }
    }
    check_kind(in, expected_kind);
}

namespace {

struct AssignmentCache {
    const Text* lines = nullptr;
    std::size_t line_count = 0;
    struct Key {
        std::uint8_t offset;
        char separator;
        AssignmentTarget* target;
    };
    std::vector<std::vector<Key>> keys; // per line
    std::deque<AssignmentTarget> targets; // stay in place while statements run
};

} // namespace

// Both caches, reached through the interpreter's pointer (no module lookup per argument).
struct ScanCaches final : Module {
    ArgumentCache arguments;
    AssignmentCache assignments;
};

namespace {

ScanCaches& caches(Interpreter& in)
{
    if (!in.scan_caches)
        in.scan_caches = &in.module<ScanCaches>();
    return *in.scan_caches;
}

ArgumentCache& argument_cache(Interpreter& in) { return caches(in).arguments; }

} // namespace

AssignmentTarget* take_assignment_target(Interpreter& in, char separator)
{
    if (!in.use_caches || in.args.line() < 0)
        return nullptr;
    AssignmentCache& cache = caches(in).assignments;
    const ProgramImage& p = in.program;
    if (cache.lines != p.lines.data() || cache.line_count != p.lines.size()) {
        cache.lines = p.lines.data();
        cache.line_count = p.lines.size();
        cache.keys.assign(cache.line_count, {});
        cache.targets.clear();
    }
    const auto offset = static_cast<std::uint8_t>(in.args.offset());
    auto& line_keys = cache.keys[static_cast<std::size_t>(in.args.line())];
    AssignmentTarget* target = nullptr;
    for (const auto& k : line_keys)
        if (k.offset == offset && k.separator == separator)
            target = k.target;
    if (!target) {
        const std::string_view text = in.args.view();
        AssignmentTarget& t = cache.targets.emplace_back();
        const std::size_t at = text.find(separator);
        t.name = UpperText(trim_blanks_view(text.substr(0, at)));
        t.key_usable = t.name.size() <= max_variable_name;
        if (t.key_usable)
            t.key = VariableName(t.name.view());
        t.has_separator = at != std::string_view::npos;
        if (t.has_separator) {
            const std::string_view value = trim_argument_view(text.substr(at + 1));
            t.value_start = static_cast<std::size_t>(value.data() - text.data());
            t.value_size = value.size();
        }
        line_keys.push_back({offset, separator, &t});
        target = &t;
    }
    if (!target->has_separator)
        in.args.clear();
    else if (target->value_start + target->value_size == in.args.size())
        in.args.drop_front(target->value_start);
    else
        in.args = in.args.view().substr(target->value_start, target->value_size);
    return target;
}

namespace {

// Reads the line's ASSIGN once: a plan when the target is a numeric variable and the value a
// call the argument cache computes from a plan.
void make_assignment_plan(Interpreter& in, ArgumentCache& cache, AssignmentPlan& a)
{
    a.state = AssignmentPlan::State::plain;
    a.offset = static_cast<std::uint8_t>(in.args.offset());
    const std::string_view text = in.args.view();
    const std::size_t at = text.find('=');
    if (at == std::string_view::npos)
        return;
    a.name = UpperText(trim_blanks_view(text.substr(0, at)));
    if (a.name.empty() || a.name.size() > max_variable_name)
        return;
    a.type = a.name.back();
    if (a.type != '&' && a.type != '%' && a.type != '!')
        return;
    const std::string_view value = trim_argument_view(text.substr(at + 1));
    // The value must run to the end of the line, as the scan of a window on it does.
    if (value.empty() || value.front() != '@' || value.data() + value.size() != text.data() + text.size())
        return;
    a.value_start = static_cast<std::uint32_t>(value.data() - text.data());
    a.key = VariableName(a.name.view());
    // "@&(3)": the slot's registers, no message possible.
    if (value.size() == 4 && (value[1] == '$' || value[1] == '%' || value[1] == '&' || value[1] == '!') &&
        value[2] >= '0' && value[2] <= '8' && value[3] == ')') {
        a.slot_function = static_cast<std::uint8_t>(value[1]);
        a.slot = static_cast<std::uint8_t>(value[2] - '0');
        a.state = AssignmentPlan::State::slot;
        return;
    }
    const ArgumentText statement = in.args;
    in.args.drop_front(a.value_start);
    const CachedArgument& c = cache.entry(in, sep_rest, false);
    in.args = statement;
    if (c.form != Form::call)
        return;
    a.plan = static_cast<std::uint32_t>(c.plan);
    a.state = AssignmentPlan::State::planned;
}

} // namespace

bool run_assignment_plan(Interpreter& in)
{
    if (!in.use_caches || in.args.line() < 0)
        return false;
    ArgumentCache& cache = argument_cache(in);
    const ProgramImage& p = in.program;
    if (cache.lines != p.lines.data() || cache.line_count != p.lines.size()) [[unlikely]]
        return false; // the first scan of this program makes the caches
    AssignmentPlan& a = cache.assignments[static_cast<std::size_t>(in.args.line())];
    if (a.state == AssignmentPlan::State::unknown)
        make_assignment_plan(in, cache, a);
    if (a.offset != in.args.offset())
        return false;
    Registers& r = in.reg;
    if (a.state == AssignmentPlan::State::planned) {
        CallPlan& plan = cache.plans[a.plan];
        if (!plan.compute(in, plan))
            return false; // nothing changed: the plain path runs the statement
        in.args.drop_front(a.value_start + plan.consumed);
    } else if (a.state == AssignmentPlan::State::slot) {
        // As the parameter function leaves the registers; the scan of the number before it
        // leaves nothing that the slot does not replace.
        LoadSlotRegisters(r, in.control.slots[a.slot], static_cast<char>(a.slot_function));
        in.function_handled = true;
        in.args.clear();
    } else {
        return false;
    }
    VariableStore& v = in.variables;
    bool stored = false;
    switch (a.type) {
    case '&':
        if (std::int32_t* value = v.longs.find(a.key, a.lookup)) {
            *value = r.long_int;
            stored = true;
        }
        break;
    case '%':
        if (std::int16_t* value = v.integers.find(a.key, a.lookup)) {
            *value = r.integer;
            stored = true;
        }
        break;
    default:
        if (double* value = v.floats.find(a.key, a.lookup)) {
            *value = r.floating;
            stored = true;
        }
        break;
    }
    if (!stored)
        ReportError(in, 215, a.name.view());
    in.handled = true;
    return true;
}

CallPlan* call_plan_at(Interpreter& in, int line, std::size_t offset)
{
    const ArgumentText statement = in.args;
    in.args.show_line(in.program, line, offset);
    CallPlan* plan = nullptr;
    if (!in.args.empty() && in.args.front() == '@') {
        ArgumentCache& cache = argument_cache(in);
        const CachedArgument& c = cache.entry(in, sep_rest, false);
        if (c.form == Form::call)
            plan = &cache.plans[static_cast<std::size_t>(c.plan)];
    }
    in.args = statement;
    return plan;
}

PlanComputer plan_computer(const CallPlan& plan) { return plan.compute; }

bool plain_argument_at(Interpreter& in, int line, std::size_t offset, char separator, PlainArgument& out,
    std::size_t& consumed)
{
    const ArgumentText statement = in.args;
    in.args.show_line(in.program, line, offset);
    bool plain = false;
    if (!in.args.empty() && in.args.front() != '@') {
        const CachedArgument& c = argument_cache(in).entry(in, separator, false);
        switch (c.form) {
        case Form::literal:
        case Form::number:
        case Form::text_var:
        case Form::float_var:
        case Form::long_var:
        case Form::integer_var:
            plain = true;
            out.form = static_cast<std::uint8_t>(c.form);
            out.last_separator = c.effect.last_separator;
            out.end_of_list = c.effect.end_of_list;
            out.number_kind = c.number_kind;
            out.number_long = c.number_long;
            out.number_float = c.number_float;
            out.key = c.key;
            out.text = c.text;
            consumed = c.effect.split.consumed;
            break;
        default: break;
        }
    }
    in.args = statement;
    return plain;
}

std::uint8_t plain_number_form() { return static_cast<std::uint8_t>(Form::number); }
std::uint8_t plain_literal_form() { return static_cast<std::uint8_t>(Form::literal); }

bool plain_argument_readable(Interpreter& in, PlainArgument& a)
{
    VariableStore& v = in.variables;
    switch (static_cast<Form>(a.form)) {
    case Form::text_var: return v.texts.find(a.key, a.lookup) != nullptr;
    case Form::float_var: return v.floats.find(a.key, a.lookup) != nullptr;
    case Form::long_var: return v.longs.find(a.key, a.lookup) != nullptr;
    case Form::integer_var: return v.integers.find(a.key, a.lookup) != nullptr;
    default: return true;
    }
}

void read_plain_argument(Interpreter& in, PlainArgument& a)
{
    // As scan_cached reads the argument.
    Registers& r = in.reg;
    r.kind = ValueKind::none;
    r.last_separator = a.last_separator;
    if (a.end_of_list)
        r.end_of_list = true;
    VariableStore& v = in.variables;
    switch (static_cast<Form>(a.form)) {
    case Form::literal:
        r.kind = ValueKind::text;
        r.text = a.text;
        return;
    case Form::number:
        r.text = a.text;
        r.kind = a.number_kind;
        r.long_int = a.number_long;
        r.integer = static_cast<std::int16_t>(r.long_int);
        r.floating = a.number_float;
        return;
    case Form::text_var:
        r.kind = ValueKind::text;
        from_text_variable(r, *v.texts.find(a.key, a.lookup));
        return;
    case Form::float_var:
        r.kind = ValueKind::floating;
        from_float_variable(in, *v.floats.find(a.key, a.lookup));
        return;
    case Form::long_var:
        r.kind = ValueKind::long_int;
        set_long_result(in, *v.longs.find(a.key, a.lookup));
        return;
    case Form::integer_var:
        r.kind = ValueKind::integer;
        from_integer_variable(in, *v.integers.find(a.key, a.lookup));
        return;
    default: return;
    }
}

void bind_plain_argument(Interpreter& in, PlainArgument& a, Value& slot, const Value& before)
{
    // What read_plain_argument leaves in the registers, straight into the slot.
    VariableStore& v = in.variables;
    switch (static_cast<Form>(a.form)) {
    case Form::literal:
        slot.text = a.text;
        slot.integer = before.integer;
        slot.long_int = before.long_int;
        slot.floating = before.floating;
        return;
    case Form::number:
        slot.text = a.text;
        slot.long_int = a.number_long;
        slot.integer = static_cast<std::int16_t>(a.number_long);
        slot.floating = a.number_float;
        return;
    case Form::text_var: from_text_variable(slot, *v.texts.find(a.key, a.lookup)); return;
    case Form::float_var: from_float_variable(in, slot, *v.floats.find(a.key, a.lookup)); return;
    case Form::long_var: from_long_variable(in, slot, *v.longs.find(a.key, a.lookup)); return;
    case Form::integer_var: from_integer_variable(in, slot, *v.integers.find(a.key, a.lookup)); return;
    default: return;
    }
}

std::size_t plan_consumed(const CallPlan& plan) { return plan.consumed; }

} // namespace zorv
