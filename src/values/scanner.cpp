#include "values/scanner.h"

#include "core/errors.h"
#include "functions/function_dispatch.h"
#include "functions/system_variables.h"
#include "values/conversions.h"

namespace zorv {

namespace {

// Where the next argument ends (step 4 of the scan): the argument is the first `length`
// bytes of the argument text, and `consumed` bytes (with its separator) leave it.
struct Split {
    std::size_t length;
    std::size_t consumed;
};

Split split_argument(Interpreter& in, char separator)
{
    const std::string_view args = in.args.view();
    Registers& r = in.reg;
    Split s{args.size(), args.size()};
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
    return s;
}

void evaluate_text_literal(Interpreter& in, const Text& t, int expected_kind)
{
    Registers& r = in.reg;
    r.kind = ValueKind::text;
    // A lone double quote is the empty text. (t may be the text register itself.)
    std::string_view body = t.size() >= 2 ? t.view().substr(1, t.size() - 2) : std::string_view{};
    if (expected_kind == kind_raw_text || body.find('\\') == std::string_view::npos) {
        r.text.assign(body);
        return;
    }
    Text s = ReplaceAll(body, "\\n", "\r");
    s = ReplaceAll(s.view(), "\\a", "\b");
    s = ReplaceAll(s.view(), "\\t", "\t");
    r.text = ReplaceAll(s.view(), "\\.", "\\");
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

void from_text_variable(Registers& r, const Text& value)
{
    r.text = value;
    auto l = parse_long(value.view());
    r.long_int = l ? *l : 0;
    r.integer = static_cast<std::int16_t>(r.long_int);
    auto f = parse_float(value.view());
    r.floating = f ? *f : 0.0;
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
        r.text = LongToText(r.long_int, in.width);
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
            r.text = FloatToText(r.floating, in.decimals, in.width);
        } else if (const double* value = v.floats.find(name)) {
            r.floating = *value;
            r.long_int = FloatToLong(r.floating);
            r.integer = static_cast<std::int16_t>(r.long_int);
            r.text = FloatToText(r.floating, in.decimals, in.width);
            found = true;
        }
    } else if (first == '&' || last == '&') {
        r.kind = ValueKind::long_int;
        if (first == '&') {
            found = ReadSystemVariable(in, name.size() > 1 ? static_cast<std::uint8_t>(name[1]) : 0);
            r.text = LongToText(r.long_int, in.width);
        } else if (const std::int32_t* value = v.longs.find(name)) {
            set_long_result(in, *value);
            found = true;
        }
    } else if (first == '%' || last == '%') {
        r.kind = ValueKind::integer;
        if (first == '%') {
            found = ReadSystemVariable(in, name.size() > 1 ? static_cast<std::uint8_t>(name[1]) : 0);
            r.text = LongToText(r.long_int, in.width);
        } else if (const std::int16_t* value = v.integers.find(name)) {
            r.integer = *value;
            r.long_int = *value;
            r.floating = *value;
            r.text = LongToText(r.long_int, in.width);
            found = true;
        }
    } else {
        evaluate_number(in);
        found = true;
    }

    if (!found && in.token != 204 && in.token != 207)
        ReportWarning(in, 215, r.text.view());
}

void check_kind(Interpreter& in, int expected_kind)
{
    if (expected_kind == kind_raw_text)
        expected_kind = kind_text;
    if (expected_kind <= 0)
        return;
    bool is_text = in.reg.kind == ValueKind::text;
    if ((is_text && expected_kind > 1) || (!is_text && expected_kind == 1))
        ReportError(in, 216, in.reg.text.view());
}

} // namespace

void set_long_result(Interpreter& in, std::int32_t value)
{
    Registers& r = in.reg;
    r.long_int = value;
    r.integer = static_cast<std::int16_t>(value);
    r.floating = value;
    r.text = LongToText(value, in.width);
}

void ScanArgument(Interpreter& in, char separator, int expected_kind)
{
    Registers& r = in.reg;
    Text& args = in.args;
    r.kind = ValueKind::none;
    if (args.empty() && separator != sep_list) {
        ReportError(in, 212, "");
        // Error mode -1: there is no argument to evaluate; the registers stay as they were
        // (evaluating the empty text would add a warning that hides this error).
        return;
    }

    if (!args.empty() && args.front() == '@') {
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

    const Split split = split_argument(in, separator);
    const std::string_view t = in.args.view().substr(0, split.length);
    if (!t.empty() && t.front() == '"' && t.back() == '"') {
        r.text.assign(t);
        in.args.drop_front(split.consumed);
        evaluate_text_literal(in, r.text, expected_kind);
    } else {
        r.text = UpperText(t);
        in.args.drop_front(split.consumed);
        evaluate_name(in);
    }
    check_kind(in, expected_kind);
}

} // namespace zorv
