#include "values/variable_statements.h"

#include "core/errors.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <vector>

namespace zorv {

namespace {

// The limit message of each declarable type, by type character.
int limit_message(std::uint8_t type)
{
    switch (type) {
    case '%': return 217;
    case '&': return 218;
    case '$': return 219;
    case '!': return 220;
    default: return 239;
    }
}

bool is_type_character(std::uint8_t c)
{
    return c == '!' || c == '#' || c == '$' || c == '%' || c == '&';
}

// The next name of a declaration list, upper case and checked. Sets the end-of-list flag
// after the last one.
Text take_name(Interpreter& in)
{
    std::string_view rest = in.args.view();
    std::size_t comma = rest.find(',');
    Text name;
    if (comma != std::string_view::npos) {
        name = UpperText(trim_blanks_view(rest.substr(0, comma)));
        in.args.drop_front(comma + 1);
    } else {
        name = UpperText(trim_blanks_view(rest));
        in.reg.end_of_list = true;
    }
    if (name.empty() || !is_type_character(name.back()))
        ReportError(in, 122, name.view());
    if (name.view().find(' ') != std::string_view::npos)
        ReportError(in, 122, name.view());
    if (name.size() > max_variable_name)
        ReportError(in, 123, name.view());
    return name;
}

// Creates a variable of the name's type; false when the name has no type or the table is
// full (the limit error was reported; in error mode -1 nothing is stored).
bool declare(Interpreter& in, const Text& name)
{
    if (name.empty())
        return false;
    std::string_view n = name.view().substr(0, std::min(name.size(), max_variable_name));
    VariableStore& v = in.variables;
    bool added = false;
    switch (name.back()) {
    case '%': added = v.integers.add(n); break;
    case '&': added = v.longs.add(n); break;
    case '$': added = v.texts.add(n); break;
    case '!': added = v.floats.add(n); break;
    case '#': added = v.areas.add(n); break;
    default: return false;
    }
    if (!added)
        ReportError(in, limit_message(name.back()), "");
    return added;
}

// name := UpperText(TrimBlanks(text)), cut at 32 characters.
Text integer_name(std::string_view text)
{
    Text name = UpperText(trim_blanks_view(text));
    name.resize(std::min(name.size(), max_variable_name));
    return name;
}

// Adds delta to the integer variable named, with 16-bit wrap-around; the errors of INC, DEC,
// ADDINT and SUBINT.
void change_integer(Interpreter& in, const Text& name, int delta)
{
    if (name.empty() || name.back() != '%') {
        ReportError(in, 103, "");
        ReportError(in, 215, name.view());
        return;
    }
    if (std::int16_t* value = in.variables.integers.find(name.view())) {
        *value = static_cast<std::int16_t>(*value + delta);
        return;
    }
    ReportError(in, 215, name.view());
}

void step_integer(Interpreter& in, int delta)
{
    change_integer(in, integer_name(in.args.view()), delta);
    in.handled = true;
}

void add_integer(Interpreter& in, int sign)
{
    std::string_view text = in.args.view();
    std::size_t comma = text.find(',');
    Text name = integer_name(text.substr(0, comma));
    if (comma == std::string_view::npos)
        in.args.clear();
    else
        in.args = trim_argument_view(text.substr(comma + 1));
    ScanArgument(in, sep_rest, kind_any);
    change_integer(in, name, sign * in.reg.integer);
    in.handled = true;
}

// The names of a PARAMETERS line, read once: each valid name upper case, and where the last
// one starts (the argument text is left there, as take_name leaves it).
struct ParameterList {
    enum class State : std::uint8_t { unknown, planned, plain };
    State state = State::unknown;
    std::uint8_t offset = 0;
    std::uint8_t last_start = 0;
    struct Name {
        VariableName key;
        std::uint8_t type;
        mutable VariableLookup binding{}; // the name's cell, found on the first call
    };
    std::vector<Name> names;
};

struct ParameterPlans final : Module {
    const Text* lines = nullptr;
    std::size_t line_count = 0;
    std::vector<ParameterList> per_line;
};

// The line's plan, made on its first run; nullptr when the plain path runs the statement
// (caches off, an own argument text, or a name take_name would report).
const ParameterList* parameter_plan(Interpreter& in)
{
    if (!in.use_caches || in.args.line() < 0)
        return nullptr;
    ParameterPlans& plans = in.module<ParameterPlans>();
    const ProgramImage& p = in.program;
    if (plans.lines != p.lines.data() || plans.line_count != p.lines.size()) {
        plans.lines = p.lines.data();
        plans.line_count = p.lines.size();
        plans.per_line.assign(plans.line_count, {});
    }
    ParameterList& list = plans.per_line[static_cast<std::size_t>(in.args.line())];
    if (list.state == ParameterList::State::unknown) {
        list.state = ParameterList::State::plain;
        list.offset = static_cast<std::uint8_t>(in.args.offset());
        const std::string_view text = in.args.view();
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
            Text name = UpperText(trim_blanks_view(text.substr(start, end - start)));
            if (name.empty() || !is_type_character(name.back()) ||
                name.view().find(' ') != std::string_view::npos || name.size() > max_variable_name)
                return nullptr; // the messages come from the plain path
            list.names.push_back({VariableName(name.view()), name.back(), {}});
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        list.last_start = static_cast<std::uint8_t>(start);
        list.state = ParameterList::State::planned;
    }
    if (list.state != ParameterList::State::planned || list.offset != in.args.offset())
        return nullptr;
    return &list;
}

// The new variable of a parameter (the last of its table) takes the value of its slot.
void take_slot(Interpreter& in, std::uint8_t type, std::size_t slot)
{
    if (slot >= parameter_slot_count)
        return; // no slot above 8: the initial value stays
    VariableStore& v = in.variables;
    const Value& from = in.control.slots[slot];
    switch (type) {
    case '%': v.integers.at(v.integers.count()).value = from.integer; break;
    case '&': v.longs.at(v.longs.count()).value = from.long_int; break;
    case '$': v.texts.at(v.texts.count()).value = from.text; break;
    case '!': v.floats.at(v.floats.count()).value = from.floating; break;
    default: break;
    }
}

// The variables of a procedure's parameters, with the values of slots 1..7.
void bind_parameter(Interpreter& in, const Text& name, std::size_t slot)
{
    if (name.back() == '#' || !declare(in, name))
        return;
    take_slot(in, name.back(), slot);
}

// As bind_parameter for a name read before: declare's work without reading the name again.
void bind_planned_parameter(Interpreter& in, const ParameterList::Name& name, std::size_t slot)
{
    VariableStore& v = in.variables;
    bool added = false;
    switch (name.type) {
    case '%': added = v.integers.add(name.key, name.binding); break;
    case '&': added = v.longs.add(name.key, name.binding); break;
    case '$': added = v.texts.add(name.key, name.binding); break;
    case '!': added = v.floats.add(name.key, name.binding); break;
    default: return; // a memory area: no variable, no slot
    }
    if (!added) {
        ReportError(in, limit_message(name.type), "");
        return;
    }
    take_slot(in, name.type, slot);
}

} // namespace

void st_declare(Interpreter& in)
{
    in.reg.end_of_list = false;
    while (!in.reg.end_of_list)
        declare(in, take_name(in));
    in.handled = true;
}

void st_parameters(Interpreter& in)
{
    if (const ParameterList* list = parameter_plan(in)) {
        in.args.drop_front(list->last_start);
        in.reg.end_of_list = true;
        std::size_t slot = 0;
        for (const ParameterList::Name& name : list->names)
            bind_planned_parameter(in, name, ++slot);
        in.handled = true;
        return;
    }
    in.reg.end_of_list = false;
    std::size_t slot = 0;
    while (!in.reg.end_of_list) {
        ++slot;
        Text name = take_name(in);
        if (!name.empty())
            bind_parameter(in, name, slot);
    }
    in.handled = true;
}

void st_assign(Interpreter& in)
{
    if (run_assignment_plan(in))
        return;
    AssignmentTarget* target = take_assignment_target(in, '=');
    Text read_name;
    if (!target) {
        std::string_view text = in.args.view();
        std::size_t equals = text.find('=');
        read_name = UpperText(trim_blanks_view(text.substr(0, equals)));
        if (equals == std::string_view::npos)
            in.args.clear();
        else
            in.args = trim_argument_view(text.substr(equals + 1)); // stays a window on the line
    }
    const Text& name = target ? target->name : read_name;
    // The variable of the name in table v (the remembered lookup when there is one).
    auto find = [&](auto& table) {
        return target && target->key_usable ? table.find(target->key, target->lookup)
                                            : table.find(name.view());
    };
    const std::uint8_t type = name.empty() ? 0 : name.back();
    VariableStore& v = in.variables;
    bool stored = false;
    if (type == '$') {
        in.reg.end_of_list = false;
        Text result;
        do {
            ScanArgument(in, sep_list, kind_any);
            result.append(in.reg.text.view());
            if (in.reg.last_separator == ',')
                result.push_back(' ');
        } while (!in.reg.end_of_list);
        in.reg.text = result;
        if (Text* value = find(v.texts)) {
            *value = result;
            stored = true;
        }
    } else {
        ScanArgument(in, sep_rest, kind_any);
        if (type == '!') {
            if (double* value = find(v.floats)) {
                *value = in.reg.floating;
                stored = true;
            }
        } else if (type == '&') {
            if (std::int32_t* value = find(v.longs)) {
                *value = in.reg.long_int;
                stored = true;
            }
        } else if (type == '%') {
            if (std::int16_t* value = find(v.integers)) {
                *value = in.reg.integer;
                stored = true;
            }
        }
    }
    if (!stored)
        ReportError(in, 215, name.view());
    in.handled = true;
}

void st_inc(Interpreter& in) { step_integer(in, 1); }
void st_dec(Interpreter& in) { step_integer(in, -1); }
void st_addint(Interpreter& in) { add_integer(in, 1); }
void st_subint(Interpreter& in) { add_integer(in, -1); }

void register_values_handlers(HandlerTables& tables)
{
    tables.statements[204] = st_declare;
    tables.statements[206] = st_assign;
    tables.statements[207] = st_parameters;
    tables.statements[208] = st_inc;
    tables.statements[209] = st_dec;
    tables.statements[210] = st_addint;
    tables.statements[211] = st_subint;
}

} // namespace zorv
