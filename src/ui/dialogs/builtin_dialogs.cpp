// The script's message boxes, the input dialog, the edit dialog over the item list and the
// list dialogs.

#include "ui/dialogs/builtin_dialogs.h"

#include "platform/platform.h"
#include "ui/console.h"
#include "ui/dialogs/dialog_session.h"
#include "ui/ui_state.h"
#include "values/conversions.h"
#include "values/item_list.h"
#include "values/scanner.h"

namespace zorv {

namespace {

constexpr int result_ok = 1;
constexpr int result_cancel = 2;

// The input dialog's field takes at most 254 characters.
constexpr std::size_t input_limit = 254;
// What the edit box's field holds; items beyond it are not shown but kept.
constexpr std::size_t edit_box_limit = 65535;

std::uint16_t owner_window(Interpreter& in) { return ui(in).main_window; }

void repaint_after_dialog(Interpreter& in)
{
    if (in.repaint_main_window)
        in.repaint_main_window(in);
}

Text scan_any_text(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return value_text_form(in);
}

class InputSession : public TextFieldSession {
public:
    using TextFieldSession::TextFieldSession;
    std::string result_json(DialogStep end) const override
    {
        return json_text(end == DialogStep::ok ? std::string(trim_blanks_view(m_text)) : std::string());
    }
};

// The edit box: the items with CR LF after each, edited as one text.
class EditBoxSession : public TextFieldSession {
public:
    using TextFieldSession::TextFieldSession;
    std::string typed(const std::string& text) const override
    {
        // One command-line word holds no line break: "\n" stands for one.
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
                out += "\r\n";
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }
    std::string result_json(DialogStep end) const override
    {
        return std::to_string(end == DialogStep::ok ? result_ok : result_cancel);
    }
};

// The lines of the edited text, as the items they become: every line, each cut to an item's
// 255 characters. The line break after the last line ends that line and starts no empty one.
std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, std::min<std::size_t>(end - start, 255)));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

void message_box_result(Interpreter& in, int id)
{
    dialog_results(in).dialog_result = static_cast<std::int16_t>(id);
    repaint_after_dialog(in);
}

void st_message(Interpreter& in)
{
    const Text text = scan_any_text(in, ',');
    const Text caption = scan_any_text(in, ',');
    ScanArgument(in, sep_rest, kind_number);
    const unsigned flags = static_cast<std::uint16_t>(in.reg.integer);
    message_box_result(in, in.platform.MessageBox(owner_window(in), text.view(), caption.view(), flags));
    in.handled = true;
}

void fn_messagebox(Interpreter& in)
{
    const Text text = scan_any_text(in, ',');
    const Text caption = scan_any_text(in, ',');
    ScanArgument(in, ')', kind_number);
    const unsigned flags = static_cast<std::uint16_t>(in.reg.integer);
    const int id = in.platform.MessageBox(owner_window(in), text.view(), caption.view(), flags);
    message_box_result(in, id);
    set_long_result(in, id);
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

void fn_inputbox(Interpreter& in)
{
    const int depth = in.function_depth;
    const Text prompt = scan_any_text(in, ',');
    const Text caption = scan_any_text(in, ',');
    const Text initial = scan_any_text(in, ')');
    InputSession session(initial.str(), input_limit, prompt.str());
    const DialogStep end = run_dialog_session(in, session, "INPUT", caption.str());
    ItemListState& results = dialog_results(in);
    Text result;
    if (end == DialogStep::ok) {
        result = TrimBlanks(session.text());
        results.input_box_text = result;
        results.dialog_result = result_ok;
    } else {
        results.dialog_result = result_cancel;
    }
    repaint_after_dialog(in);
    // Both a text and its number: it prints and passes as a text, and reads as a number
    // where one is expected (0 when it is none).
    const double number = parse_float(result.view()).value_or(0.0);
    Registers& r = in.reg;
    r.floating = number;
    r.long_int = FloatToLong(number);
    r.integer = static_cast<std::int16_t>(r.long_int);
    r.text = result;
    r.kind = ValueKind::text;
    r.number_text = depth;
    in.function_handled = true;
}

void fn_editbox(Interpreter& in)
{
    const Text caption = scan_any_text(in, ',');
    ScanArgument(in, ')', kind_number);
    const char* name = in.reg.integer == 2 ? "EDITBOX2" : "EDITBOX1";
    ItemList& items = item_list(in);
    // The items with a line end after each, as many as the field holds; the rest is not
    // shown, and kept after the edited lines.
    std::string text;
    int shown = 0;
    while (shown <= items.last() && text.size() + items.get(shown).size() + 2 <= edit_box_limit) {
        text += items.get(shown).view();
        text += "\r\n";
        ++shown;
    }
    EditBoxSession session(std::move(text), edit_box_limit, {}, true);
    const DialogStep end = run_dialog_session(in, session, name, caption.str());
    if (end == DialogStep::ok) {
        std::vector<std::string> kept;
        for (int i = shown; i <= items.last(); ++i)
            kept.push_back(items.get(i).str());
        items.clear();
        // Lines beyond a full list are dropped, as the list takes no more.
        std::vector<std::string> lines = lines_of(session.text());
        lines.insert(lines.end(), kept.begin(), kept.end());
        for (const std::string& line : lines)
            if (!items.append(line))
                break;
    }
    dialog_results(in).dialog_result = static_cast<std::int16_t>(end == DialogStep::ok ? result_ok : result_cancel);
    repaint_after_dialog(in);
    set_long_result(in, end == DialogStep::ok ? 1 : 0);
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

const char* list_template(int variant)
{
    static const char* const names[] = {"LISTBOX1", "LISTBOX2", "LISTBOX3", "LISTBOX4", "LISTBOX5",
        "LISTBOX6", "LISTBOX7", "LISTBOX8"};
    return variant >= 1 && variant <= 8 ? names[variant - 1] : "LISTBOX7";
}

bool sorted_list(const std::string& template_name)
{
    const char last = template_name.empty() ? '1' : template_name.back();
    return last == '3' || last == '4' || last == '7' || last == '8';
}

struct ListOutcome {
    DialogStep end = DialogStep::cancel;
    int selected = -1;
    std::string text;
};

ListOutcome run_list_dialog(Interpreter& in, const std::string& template_name, const std::string& caption,
    std::vector<std::string> entries)
{
    if (sorted_list(template_name))
        entries = sorted_as_list_box(std::move(entries));
    ListSession session(std::move(entries));
    ListOutcome out;
    out.end = run_dialog_session(in, session, template_name, caption);
    out.selected = session.selected();
    out.text = session.pending();
    return out;
}

void fn_choose(Interpreter& in)
{
    const Text caption = scan_any_text(in, ',');
    ScanArgument(in, ')', kind_number);
    const std::string name = list_template(in.reg.integer);
    ItemListState& results = dialog_results(in);
    // Nothing is chosen yet when the dialog starts.
    results.chosen_index = -1;
    std::vector<std::string> entries;
    const ItemList& items = results.items;
    for (int i = 0; i <= items.last(); ++i)
        entries.push_back(items.get(i).str());
    const ListOutcome out = run_list_dialog(in, name, caption.str(), std::move(entries));
    Text result;
    if (out.selected >= 0)
        results.chosen_index = static_cast<std::int16_t>(out.selected);
    if (out.end == DialogStep::ok) {
        result = TrimBlanks(out.text);
        results.chosen_text = result;
        results.dialog_result = result_ok;
    } else {
        results.dialog_result = result_cancel;
    }
    repaint_after_dialog(in);
    in.reg.text = result;
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

} // namespace

std::optional<std::string> ChooseFromList(Interpreter& in, const std::string& template_name,
    const std::string& caption, const std::vector<std::string>& entries)
{
    const ListOutcome out = run_list_dialog(in, template_name, caption, entries);
    if (out.end != DialogStep::ok || out.selected < 0)
        return std::nullopt;
    return out.text;
}

void register_builtin_dialog_handlers(HandlerTables& t)
{
    t.statements[213] = st_message;
    t.functions[155] = fn_messagebox;
    t.functions[160] = fn_inputbox;
    t.functions[124] = fn_editbox;
    t.functions[156] = fn_choose;
    register_item_source_handlers(t);
    register_file_dialog_handlers(t);
}

} // namespace zorv
