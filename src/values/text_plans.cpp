/*
 * Turns an assignment's value, read once from its program line, into a flat list of nodes in
 * postfix order and later computes that list with a small stack. Builder appends the nodes, keep
 * stores the finished plan, and evaluate runs it on a working copy of the registers, State. One
 * State is carried from node to node, because a result that sets some registers leaves the rest as
 * the previous argument had them. The interpreter's registers are written after the whole plan has
 * succeeded: leave_registers sets numbers and separators, then the caller sets the text. A node
 * that fails therefore lets the scans start from unchanged registers.
 */
#include "values/text_plans.h"

#include "functions/arithmetic.h"
#include "functions/arithmetic_templates.h"
#include "functions/strings.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace zorv {

namespace {

// Nodes in the order in which the scans finish them: a call after its arguments; in a list,
// an element mark after each element.
enum class Op : std::uint8_t { literal, number, text_var, long_var, integer_var, float_var, string_call, arithmetic, element };

// Also the size of evaluate's stack. Argument nodes are added while fewer than 64 nodes exist, and
// a call pops its arguments before it pushes one result, so the depth cannot pass this number.
inline constexpr std::size_t max_nodes = 64;
// A list of 16 elements is planned; a 17th makes text_list_plan_at return nullptr.
inline constexpr std::size_t max_elements = 16;

// One step of a plan. It holds both what was read from the line and scratch values of the current
// run, so a plan must not be evaluated again while an evaluation of it is still in progress.
struct Node {
    Op op = Op::literal;
    StringFunction function = StringFunction::none;
    std::uint8_t token = 0; // an arithmetic call's function
    // How many stack entries a call pops; 0 for the other nodes.
    std::uint8_t arity = 0;
    bool blank_after = false; // an element followed by ","
    ValueKind number_kind = ValueKind::none;
    // Fixed for a number node. In a variable or number-to-text node, pending_text overwrites
    // number_long and number_float at each run with the value whose text may be needed.
    std::int32_t number_long = 0;
    double number_float = 0.0;
    VariableName key;
    // Kept with the node, so the variable tables get the same lookup object back at every run.
    VariableLookup lookup;
    // A literal's value or a number's text; a call's result; where a variable's number is
    // written as text when something reads it.
    Text text;
};

// The registers as a plan follows them. The numbers of a text variable are parsed and the
// text of a number is formed only when read. No default values: the stack of them stays
// uninitialised until written.
struct State {
    ValueKind kind;
    // 1: LongToText(text_home->number_long), 2: FloatToText(text_home->number_float), formed
    // into text_home->text when read
    std::uint8_t text_pending;
    // The three numeric fields are out of date while numbers_of is set; call parse_numbers before
    // reading them.
    std::int16_t integer;
    std::int32_t long_int;
    double floating;
    const Text* numbers_of; // the text whose numbers the numeric registers hold
    const Text* text;       // nullptr: the text register as the statement found it
    // Meaningful only while text_pending is not 0; evaluate leaves it unset at the start.
    Node* text_home;
};

constexpr std::uint8_t pending_long = 1;
constexpr std::uint8_t pending_float = 2;

} // namespace

// A finished plan. Plans from text_call_plan_at hold no element nodes, so their elements stays 0
// and direct stays false.
struct TextPlan {
    std::vector<Node> nodes;
    std::size_t elements = 0;
    char last_separator = ' ';
    bool end_of_list = false;
    bool has_call = false;
    bool direct = false; // one element without a "," after it
    Text list; // the text of a list of several elements
};

namespace {

struct TextPlans final : Module {
    const Text* lines = nullptr; // the program the plans were made for
    std::size_t line_count = 0;
    std::deque<TextPlan> plans;  // stay in place: the decoded lines point at them
};

// The program is recognised by the address and number of its lines. When either differs, the
// stored plans are destroyed, so a TextPlan pointer obtained for the earlier program must not be
// used afterwards.
TextPlans& text_plans(Interpreter& in)
{
    TextPlans& p = in.module<TextPlans>();
    if (p.lines != in.program.lines.data() || p.line_count != in.program.lines.size()) {
        p.lines = in.program.lines.data();
        p.line_count = in.program.lines.size();
        p.plans.clear();
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Reading a line into a plan

int arity_of(StringFunction f)
{
    switch (f) {
    case StringFunction::join:
    case StringFunction::find:
    case StringFunction::textsame:
    case StringFunction::textdiffers:
    case StringFunction::textless:
    case StringFunction::textgreater: return 2;
    case StringFunction::part:
    case StringFunction::cut:
    case StringFunction::insert:
    case StringFunction::field: return 3;
    case StringFunction::none: return 0;
    // A function missing from the cases above is taken to have one argument. The number must match
    // the entries of a[] that string_call reads for that function.
    default: return 1;
    }
}

// Walks the line recursively: argument and call invoke each other for nested calls, and both
// return the offset where reading goes on. Nodes added before a failure stay in the plan, so the
// caller has to drop it on npos.
struct Builder {
    Interpreter& in;
    int line;
    std::string_view text; // the whole line
    TextPlan& plan;

    // Adds the argument at `offset` as ScanArgument(in, separator, kind_any) reads it there;
    // the offset after it, or npos when it is not planned.
    std::size_t argument(std::size_t offset, char separator)
    {
        if (offset >= text.size() || plan.nodes.size() >= max_nodes)
            return std::string_view::npos; // a missing argument is a message
        if (text[offset] == '@')
            return call(offset, separator);
        PlainArgument a;
        std::size_t consumed = 0;
        if (!plain_argument_at(in, line, offset, separator, a, consumed))
            return std::string_view::npos;
        Node& n = plan.nodes.emplace_back();
        if (a.form == plain_literal_form()) {
            n.op = Op::literal;
        } else if (a.form == plain_number_form()) {
            n.op = Op::number;
            n.number_kind = a.number_kind;
            n.number_long = a.number_long;
            n.number_float = a.number_float;
        } else {
            // The type character at the end of the upper-cased name selects the variable table;
            // any character not listed here is treated as a floating variable.
            switch (a.text.back()) {
            case '$': n.op = Op::text_var; break;
            case '&': n.op = Op::long_var; break;
            case '%': n.op = Op::integer_var; break;
            default: n.op = Op::float_var; break;
            }
            n.key = a.key;
        }
        n.text = a.text;
        // Each argument overwrites the separator, so the last one read decides, whereas
        // end_of_list is set and not cleared again.
        plan.last_separator = a.last_separator;
        if (a.end_of_list)
            plan.end_of_list = true;
        return offset + consumed;
    }

    std::size_t call(std::size_t offset, char separator)
    {
        if (offset + 1 >= text.size())
            return std::string_view::npos;
        const auto token = static_cast<std::uint8_t>(text[offset + 1]);
        const StringFunction function = planned_string_function(in.handlers, token);
        // String functions are tried first; pure arithmetic is considered only when the token is
        // no planned string function.
        int arity = arity_of(function);
        if (arity == 0)
            arity = pure_arithmetic_arity(in.handlers, token);
        if (arity == 0)
            return std::string_view::npos; // parameter functions and the rest: the scans
        // The token is the single byte after '@', and the first argument starts directly behind
        // it.
        std::size_t at = offset + 2;
        for (int k = 0; k < arity; ++k) {
            at = argument(at, k + 1 == arity ? ')' : ',');
            if (at == std::string_view::npos)
                return at;
        }
        // Taken after the arguments, which puts the call behind them in postfix order. It also
        // keeps the reference valid, since adding an argument's node can move the whole vector.
        Node& n = plan.nodes.emplace_back();
        n.op = function == StringFunction::none ? Op::arithmetic : Op::string_call;
        n.function = function;
        n.token = token;
        n.arity = static_cast<std::uint8_t>(arity);
        plan.has_call = true;
        // AfterCall sets the separator only when it meets the end of the line or a matching
        // separator; otherwise the one left by the last argument stays.
        return AfterCall(text, at, separator, plan.last_separator, plan.end_of_list);
    }
};

// Moving the plan is harmless because pointers into its nodes are first made by evaluate, when the
// plan has reached its final place.
TextPlan* keep(Interpreter& in, TextPlan&& plan) { return &text_plans(in).plans.emplace_back(std::move(plan)); }

// ---------------------------------------------------------------------------------------------
// Computing a plan

[[gnu::noinline]] void form_text(Interpreter& in, State& s)
{
    // Copies of a state on the stack may share this node. Each forms the same text from the same
    // number, so the order in which they are read does not matter.
    Node& home = *s.text_home;
    home.text = s.text_pending == pending_long ? LongToText(home.number_long, in.width)
                                               : FloatToText(home.number_float, in.decimals, in.width);
    s.text = &home.text;
    s.text_pending = 0;
}

[[gnu::always_inline]] inline const Text& text_of(Interpreter& in, State& s)
{
    if (s.text_pending != 0) [[unlikely]]
        form_text(in, s);
    return s.text ? *s.text : in.reg.text.get();
}

// The numeric registers after reading a text variable.
void parse_numbers(State& s)
{
    if (!s.numbers_of)
        return;
    // Whole and floating values are parsed separately, and each falls back to 0 on its own.
    // Clearing numbers_of makes a second call return at once.
    const std::string_view t = s.numbers_of->view();
    s.numbers_of = nullptr;
    const auto l = parse_long(t);
    s.long_int = l ? *l : 0;
    // Keeps the low 16 bits: 40000 becomes -25536 in integer, while long_int stays 40000.
    s.integer = static_cast<std::int16_t>(s.long_int);
    const auto f = parse_float(t);
    s.floating = f ? *f : 0.0;
}

void text_result(State& st, const Text& result)
{
    // The numeric fields and numbers_of are left alone, so after a text result the numbers are
    // still those of the function's last argument.
    st.kind = ValueKind::text;
    st.text = &result;
    st.text_pending = 0;
}

// An integer result and the completion rule of the dispatcher.
void integer_result(State& st, std::int32_t value)
{
    // The text fields are not touched: the text register still holds what the last argument left
    // there, even if that is a pending number.
    st.kind = ValueKind::integer;
    st.long_int = value;
    st.integer = static_cast<std::int16_t>(value);
    st.floating = value;
    st.numbers_of = nullptr;
}

// The text of a number, formed into the node's text when read (each node runs once per run
// of the plan, so the number it keeps is this run's).
void pending_text(State& st, Node& home, std::uint8_t pending, std::int32_t l, double f)
{
    st.text_pending = pending;
    st.text_home = &home;
    home.number_long = l;
    home.number_float = f;
}

bool string_call(Interpreter& in, Node& n, State* a, State& st)
{
    // The result goes into this call's own node, not into an argument's node or a variable, so
    // building it does not disturb the texts being read.
    Text& r = n.text;
    switch (n.function) {
    case StringFunction::join: {
        const Text& x = text_of(in, a[0]);
        const Text& y = text_of(in, a[1]);
        r = x;
        r.append(y.view());
        text_result(st, r);
        return true;
    }
    case StringFunction::part: {
        parse_numbers(a[1]);
        const int position = a[1].integer;
        // The position is the 16-bit register, so 40000 arrives here as -25536 and is also left to
        // the scans.
        if (position < 1)
            return false; // message 204
        parse_numbers(a[2]);
        const int count = a[2].integer;
        PartOf(r, text_of(in, a[0]).view(), position, count);
        text_result(st, r);
        return true;
    }
    case StringFunction::cut: {
        parse_numbers(a[1]);
        const int position = a[1].integer;
        if (position < 1)
            return false; // message 204
        parse_numbers(a[2]);
        const int count = a[2].integer;
        CutOf(r, text_of(in, a[0]).view(), position, count);
        text_result(st, r);
        return true;
    }
    case StringFunction::insert: {
        parse_numbers(a[2]);
        const int position = a[2].integer;
        if (position < 1)
            return false; // message 204
        InsertInto(r, text_of(in, a[0]).view(), text_of(in, a[1]).view(), position);
        text_result(st, r);
        return true;
    }
    case StringFunction::field: {
        // Here the number is the second argument and the third is a text, unlike part and cut,
        // where both later arguments are numbers.
        parse_numbers(a[1]);
        const int count = a[1].integer;
        if (count < 1)
            return false; // message 205
        r.assign(FieldOf(text_of(in, a[0]).view(), count, text_of(in, a[2]).view()));
        text_result(st, r);
        return true;
    }
    case StringFunction::length: integer_result(st, static_cast<std::int32_t>(text_of(in, a[0]).size())); return true;
    case StringFunction::numtext:
        parse_numbers(a[0]);
        st.kind = ValueKind::text;
        // The argument's kind picks the format: floating goes through FloatToText, and every other
        // kind, text included, through its long value. The text itself is formed when something
        // reads it.
        if (a[0].kind == ValueKind::floating)
            pending_text(st, n, pending_float, 0, a[0].floating);
        else
            pending_text(st, n, pending_long, a[0].long_int, 0.0);
        return true;
    case StringFunction::upper: r = UpperText(text_of(in, a[0]).view()); text_result(st, r); return true;
    case StringFunction::lower: r = LowerText(text_of(in, a[0]).view()); text_result(st, r); return true;
    case StringFunction::trim: r = TrimBlanks(text_of(in, a[0]).view()); text_result(st, r); return true;
    case StringFunction::find: {
        integer_result(st, FindIn(text_of(in, a[0]).view(), text_of(in, a[1]).view()));
        return true;
    }
    case StringFunction::code: {
        const Text& s = text_of(in, a[0]);
        integer_result(st, s.empty() ? 0 : s.front());
        return true;
    }
    case StringFunction::character:
        parse_numbers(a[0]);
        r.clear();
        // Only the low byte counts: 321 gives 65, and -1 gives 255.
        r.push_back(static_cast<char>(a[0].integer & 0xFF));
        text_result(st, r);
        return true;
    case StringFunction::number: {
        const std::string_view s = text_of(in, a[0]).view();
        st.numbers_of = nullptr;
        st.long_int = read_integer(s);
        st.integer = static_cast<std::int16_t>(st.long_int);
        // The kind depends on the text alone: "12" gives a long whose floating value is copied
        // from it, while "12.0" gives a floating value parsed separately.
        st.kind = s.find('.') != std::string_view::npos ? ValueKind::floating : ValueKind::long_int;
        if (st.kind == ValueKind::long_int) {
            st.floating = st.long_int; // the completion rule
        } else {
            const auto f = parse_float(s);
            st.floating = f ? *f : 0.0;
        }
        return true;
    }
    // The comparisons leave 1 for true and 0 for false as an integer.
    case StringFunction::textsame: integer_result(st, compare(text_of(in, a[0]), text_of(in, a[1])) == 0); return true;
    case StringFunction::textdiffers: integer_result(st, compare(text_of(in, a[0]), text_of(in, a[1])) != 0); return true;
    case StringFunction::textless: integer_result(st, compare(text_of(in, a[0]), text_of(in, a[1])) < 0); return true;
    case StringFunction::textgreater: integer_result(st, compare(text_of(in, a[0]), text_of(in, a[1])) > 0); return true;
    case StringFunction::none: break;
    }
    return false;
}

bool arithmetic_call(const Node& n, State* a, State& st)
{
    // Room for two operands, so an arithmetic function planned here must not have a higher arity.
    // Each operand carries all three numeric forms, and its text is parsed first if that is still
    // outstanding.
    ArithmeticOperand x[2];
    for (std::size_t k = 0; k < n.arity; ++k) {
        parse_numbers(a[k]);
        x[k] = {a[k].long_int, a[k].integer, a[k].floating};
    }
    ArithmeticResult r;
    if (!arithmetic::try_inline<arithmetic::Checking>(n.token, x, r))
        return false;
    // The completion rule of the dispatcher.
    const bool whole = r.kind == ValueKind::integer || r.kind == ValueKind::long_int;
    // For a long result of 70000 the integer register gets 4464 and the floating one 70000.0; a
    // floating result keeps its own value. The text stays that of the last operand.
    st.kind = r.kind;
    st.long_int = r.long_int;
    st.integer = static_cast<std::int16_t>(r.long_int);
    st.floating = whole ? static_cast<double>(r.long_int) : r.floating;
    st.numbers_of = nullptr;
    return true;
}

// Runs the nodes; `list` takes the elements of a list. False when the scans have to run.
bool evaluate(Interpreter& in, TextPlan& plan, State& st, Text* list)
{
    // Starting from the real registers matters for a leading text literal, which sets no numbers
    // and so passes on those the statement found.
    const Registers& reg = in.reg;
    st.kind = reg.kind;
    st.text_pending = 0;
    st.integer = reg.integer;
    st.long_int = reg.long_int;
    st.floating = reg.floating;
    st.numbers_of = nullptr;
    st.text = nullptr;
    State stack[max_nodes];
    std::size_t depth = 0;
    VariableStore& v = in.variables;
    for (Node& n : plan.nodes) {
        switch (n.op) {
        case Op::literal:
            st.kind = ValueKind::text;
            st.text = &n.text;
            st.text_pending = 0;
            break;
        case Op::number:
            st.kind = n.number_kind;
            st.long_int = n.number_long;
            st.integer = static_cast<std::int16_t>(n.number_long);
            st.floating = n.number_float;
            st.numbers_of = nullptr;
            st.text = &n.text;
            st.text_pending = 0;
            break;
        case Op::text_var: {
            // Points straight at the variable's text, so that variable must not change before the
            // state has been used up; see the order in assign_text_list.
            const Text* value = v.texts.find(n.key, n.lookup);
            if (!value)
                return false; // message 215
            st.kind = ValueKind::text;
            st.numbers_of = value;
            st.text = value;
            st.text_pending = 0;
            break;
        }
        case Op::long_var: {
            const std::int32_t* value = v.longs.find(n.key, n.lookup);
            if (!value)
                return false;
            st.kind = ValueKind::long_int;
            st.long_int = *value;
            st.integer = static_cast<std::int16_t>(*value);
            st.floating = *value;
            st.numbers_of = nullptr;
            pending_text(st, n, pending_long, *value, 0.0);
            break;
        }
        case Op::integer_var: {
            const std::int16_t* value = v.integers.find(n.key, n.lookup);
            if (!value)
                return false;
            st.kind = ValueKind::integer;
            st.long_int = *value;
            st.integer = *value;
            st.floating = *value;
            st.numbers_of = nullptr;
            pending_text(st, n, pending_long, *value, 0.0);
            break;
        }
        case Op::float_var: {
            const double* value = v.floats.find(n.key, n.lookup);
            if (!value)
                return false;
            st.kind = ValueKind::floating;
            st.floating = *value;
            // The long is derived first because the integer is cut from it, not from the floating
            // value.
            st.long_int = FloatToLong(*value);
            st.integer = static_cast<std::int16_t>(st.long_int);
            st.numbers_of = nullptr;
            pending_text(st, n, pending_float, 0, *value);
            break;
        }
        case Op::string_call:
            // Moves back to the call's first argument. For a two-argument call over two literals,
            // depth goes from 2 to 0, and pushing the result makes it 1.
            depth -= n.arity;
            if (!string_call(in, n, &stack[depth], st))
                return false;
            break;
        case Op::arithmetic:
            depth -= n.arity;
            if (!arithmetic_call(n, &stack[depth], st))
                return false;
            break;
        case Op::element:
            if (!list)
                continue; // the only element, read where it lives
            // "A" followed by "," and then "B" builds "A B"; with ";" between them the list is
            // "AB".
            list->append(text_of(in, st).view());
            if (n.blank_after)
                list->push_back(' ');
            // The finished element is dropped from the stack, but st lives on, so a literal in the
            // next element inherits this element's numbers.
            depth = 0;
            continue;
        }
        // Pushes a copy: parsing numbers or forming text in a stacked argument does not change st,
        // which may do the same work again later.
        stack[depth++] = st;
    }
    return true;
}

// The registers the plan leaves besides the text register.
void leave_registers(Interpreter& in, const TextPlan& plan, State& st)
{
    // Has to run while the text in numbers_of is still intact, hence before the assignment's
    // target is overwritten.
    parse_numbers(st);
    Registers& r = in.reg;
    r.kind = st.kind;
    r.integer = st.integer;
    r.long_int = st.long_int;
    r.floating = st.floating;
    r.number_text = 0;
    r.last_separator = plan.last_separator;
    // The flag is raised but not lowered here; clearing it before a list is the caller's business,
    // as in st_assign.
    if (plan.end_of_list)
        r.end_of_list = true;
    if (plan.has_call)
        in.function_handled = true;
}

} // namespace

TextPlan* text_list_plan_at(Interpreter& in, int line, std::size_t offset, std::size_t& end)
{
    TextPlan plan;
    Builder b{in, line, in.program.line(line).view(), plan};
    for (;;) {
        if (plan.elements == max_elements)
            return nullptr;
        offset = b.argument(offset, sep_list);
        // The check on the node count keeps a free place for the element mark added next.
        if (offset == std::string_view::npos || plan.nodes.size() >= max_nodes)
            return nullptr;
        Node& mark = plan.nodes.emplace_back();
        mark.op = Op::element;
        mark.blank_after = plan.last_separator == ',';
        ++plan.elements;
        if (plan.end_of_list)
            break;
    }
    // A single call with a trailing "," is still one element, but its value ends in a blank, so it
    // has to be built in the list.
    plan.direct = plan.elements == 1 && !plan.nodes.back().blank_after;
    end = offset;
    return keep(in, std::move(plan));
}

TextPlan* text_call_plan_at(Interpreter& in, int line, std::size_t offset, std::size_t& end)
{
    TextPlan plan;
    Builder b{in, line, in.program.line(line).view(), plan};
    // Only calls are planned here; a plain literal, number or variable gives nullptr.
    if (offset >= b.text.size() || b.text[offset] != '@')
        return nullptr;
    offset = b.argument(offset, sep_rest);
    if (offset == std::string_view::npos)
        return nullptr;
    end = offset;
    return keep(in, std::move(plan));
}

bool assign_text_list(Interpreter& in, TextPlan& plan, Text& target)
{
    State st;
    if (plan.direct) {
        // One element: its text goes from where it lives to the register and the target.
        if (!evaluate(in, plan, st, nullptr))
            return false;
        // The target may be the very variable the plan read, as in A$=A$. The numbers are
        // therefore parsed from it first, and its text is copied to the register before the target
        // is assigned.
        leave_registers(in, plan, st);
        const Text& t = text_of(in, st);
        in.reg.text = t;
        target = t;
        return true;
    }
    // Removes the text of the previous run. Collecting here instead of in the target lets later
    // elements read the target's old value and leaves it unchanged when evaluate fails.
    plan.list.clear();
    if (!evaluate(in, plan, st, &plan.list))
        return false;
    leave_registers(in, plan, st);
    in.reg.text = plan.list;
    target = plan.list;
    return true;
}

bool compute_text_call(Interpreter& in, TextPlan& plan)
{
    State st;
    if (!evaluate(in, plan, st, nullptr))
        return false;
    leave_registers(in, plan, st);
    // A number whose text is still pending is written straight into the register, without passing
    // through the node's text.
    if (st.text_pending == pending_long)
        in.reg.text.set_long(st.text_home->number_long, in.width);
    else if (st.text_pending == pending_float)
        in.reg.text.set_float(st.text_home->number_float, in.decimals, in.width);
    else if (st.text)
        in.reg.text = *st.text;
    return true;
}

} // namespace zorv
