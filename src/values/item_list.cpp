/*
 * Backs the script statements, function and system variables that work on one shared list of texts
 * kept in the interpreter's module state. Handlers with arguments scan them into the registers,
 * take what they need from there and then turn to ItemList, which checks bounds and answers false
 * or an empty text without reporting anything itself. st_additem and st_setitem turn a false into
 * a numbered error. The same module state also holds the dialog results that the last few handlers
 * copy into the registers.
 */
#include "values/item_list.h"

#include "core/errors.h"
#include "values/conversions.h"
#include "values/scanner.h"

namespace zorv {

bool ItemList::append(std::string_view text)
{
    if (size() >= capacity)
        return false;
    m_items.emplace_back(text);
    return true;
}

bool ItemList::replace(int index, std::string_view text)
{
    // last() is -1 for an empty list, so every index is refused then; this never grows the list.
    if (index < 0 || index > last())
        return false;
    m_items[static_cast<std::size_t>(index)] = Text(text);
    return true;
}

Text ItemList::get(int index) const
{
    if (index < 0 || index > last())
        return {};
    return m_items[static_cast<std::size_t>(index)];
}

Text value_text_form(Interpreter& in)
{
    const Registers& r = in.reg;
    switch (r.kind) {
    case ValueKind::integer: return LongToText(r.integer, in.width);
    case ValueKind::long_int: return LongToText(r.long_int, in.width);
    case ValueKind::floating: return FloatToText(r.floating, in.decimals, in.width);
    default: return r.text;
    }
}

void st_clearlist(Interpreter& in)
{
    item_list(in).clear();
    in.handled = true;
}

void st_additem(Interpreter& in)
{
    ScanArgument(in, sep_rest, kind_any);
    // The temporary text lives until the end of the whole condition, so its view stays valid
    // during append.
    if (!item_list(in).append(value_text_form(in).view()))
        ReportError(in, 232, "");
    in.handled = true;
}

void st_setitem(Interpreter& in)
{
    ScanArgument(in, '=', kind_number);
    // Copied now, because the scan of the new text overwrites the registers.
    int index = in.reg.integer;
    ScanArgument(in, sep_rest, kind_any);
    if (!item_list(in).replace(index, value_text_form(in).view()))
        ReportError(in, 233, "");
    in.handled = true;
}

void fn_item(Interpreter& in)
{
    ScanArgument(in, ')', kind_number);
    int index = in.reg.integer;
    ItemList& items = item_list(in);
    // A negative index has no item either: the same error as one past the end.
    if (index > items.last() || index < 0) {
        ReportError(in, 206, "");
        // After the error the function still yields a text, the empty one, instead of whatever the
        // index scan left in the register.
        in.reg.text.clear();
    } else {
        in.reg.text = items.get(index);
    }
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

// The cast loses nothing: the value runs from -1 for an empty list to 9999 for a full one.
void sv_lastitem(Interpreter& in) { in.reg.integer = static_cast<std::int16_t>(item_list(in).last()); }

namespace {

void sv_dialogresult(Interpreter& in) { in.reg.integer = dialog_results(in).dialog_result; }
void sv_chosenindex(Interpreter& in) { in.reg.integer = dialog_results(in).chosen_index; }
void sv_chosentext(Interpreter& in) { in.reg.text = dialog_results(in).chosen_text; }
void sv_inputboxtext(Interpreter& in) { in.reg.text = dialog_results(in).input_box_text; }

} // namespace

void register_item_list_handlers(HandlerTables& tables)
{
    tables.statements[220] = st_clearlist;
    tables.statements[221] = st_additem;
    tables.statements[244] = st_setitem;
    tables.functions[157] = fn_item;
    tables.system_variables[134] = sv_lastitem;
    tables.system_variables[129] = sv_dialogresult;
    tables.system_variables[135] = sv_inputboxtext;
    tables.system_variables[136] = sv_chosentext;
    tables.system_variables[150] = sv_chosenindex;
}

} // namespace zorv
