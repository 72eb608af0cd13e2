/*
 * Carries the script's table commands to Table objects held in numbered slots and hands the
 * results back in the interpreter's registers. Opening, selecting or closing a slot makes it the
 * current one, and the moving, searching, field and system-variable handlers work on that slot.
 * Engine errors collect in one context shared by all tables: a handler starts with it cleared,
 * calls the engine, reads its result and then turns a pending error into a warning. That order has
 * to be kept, since reporting clears the error. Tables left open are closed when the run ends.
 */
#include "data/table_functions.h"

#include "core/errors.h"
#include "core/messages.h"
#include "data/long_names.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "data/memo.h"
#include "data/ndx_index.h"
#include "values/item_list.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <cstdio>

namespace zorv {

// Every handler reaches the tables through this function, which completes the shared context
// before use: the clock is set at each call, the file system is built once on first use.
TableState& table_state(Interpreter& in)
{
    TableState& s = in.module<TableState>();
    s.context.clock = &in.platform.clock();
    if (!s.files) {
        Platform& platform = in.platform;
        // The engine passes ANSI names, which are converted to OEM for the DOS layer. The name
        // mode is asked for through a function, so a later change by the script takes effect
        // without rebuilding the file system.
        s.files = std::make_unique<DosEngineFileSystem>(platform.dos(),
            [&platform](std::string_view ansi) { return platform.oem().AnsiToOem(ansi); },
            [&in] { return CurrentNameMode(in); });
        s.context.files = s.files.get();
    }
    return s;
}

void TableState::on_end(Interpreter& in, int)
{
    for (auto& t : tables) {
        if (!t)
            continue;
        // Cleared before each table, so that a failure is reported for the table that caused it
        // and one failed close does not count against the next.
        context.error.clear();
        t->close();
        if (context.error.is_set())
            report_end_failure(in, context.error);
        t.reset();
    }
    context.error.clear();
}

// What a table could not write when the program ended is lost: the user learns of it on
// standard error and, unless the program silenced warnings, in a box (with OK only: no
// script runs any more), and the run does not count as a normal end.
void TableState::report_end_failure(Interpreter& in, const DbError& e)
{
    int number = db_message_number(e.code);
    // Without a detail the message ends in "!". Otherwise the detail follows a colon, as in ":
    // A.DBF", except for message 600, where it is appended directly.
    std::string detail = e.detail.empty() ? "!" : (number == 600 ? e.detail : ": " + e.detail);
    std::string text = std::string(MessageText(number)) + detail;
    std::fprintf(stderr, "zorvrun: %s\n", ansi_to_utf8(text).c_str());
    if (in.error.mode == 1 || in.error.mode == 2)
        in.platform.MessageBox(in.main_window, in.current_line.view(), text, mb::icon_exclamation | mb::ok);
    in.end_write_failed = true;
}

namespace {

// ---------------------------------------------------------------------------------------------
// The common frame

DbError& db_error(Interpreter& in) { return table_state(in).context.error; }

// A set database error becomes a warning with the engine's message and the detail.
void report_db_warning(Interpreter& in)
{
    DbError& e = db_error(in);
    // Without a pending error this does nothing, so handlers can call it unconditionally as their
    // last step before the result.
    if (e.code <= 0)
        return;
    int number = db_message_number(e.code);
    std::string detail = e.detail.empty() ? "!" : (number == 600 ? e.detail : ": " + e.detail);
    // The number and the detail are copied out first, because the shared error is cleared before
    // the warning is raised.
    e.clear();
    ReportWarning(in, number, detail);
}

// Does not test whether an error is set; it is for callers that already know the operation failed
// and want a runtime error instead of a warning.
void report_db_error(Interpreter& in)
{
    DbError& e = db_error(in);
    int number = db_message_number(e.code);
    std::string detail = e.detail.empty() ? "!" : (number == 600 ? e.detail : ": " + e.detail);
    e.clear();
    ReportError(in, number, detail);
}

// Value, kind and the handled flag belong together: the flag tells the interpreter that a function
// result is ready.
void integer_result(Interpreter& in, std::int32_t value)
{
    in.reg.long_int = value;
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

void text_result(Interpreter& in, const Text& value)
{
    in.reg.text = value;
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

// The table of the current slot; a runtime error when no table is assigned there.
Table* current_or_error(Interpreter& in)
{
    TableState& s = table_state(in);
    // Drops an error left by an earlier command, so that is_set() afterwards speaks of the calling
    // handler alone. Engine calls must therefore come after this one.
    s.context.error.clear();
    Table* t = s.current_table();
    if (!t)
        ReportError(in, 610, "");
    return t;
}

// "#" and the table number; 0 after an error.
int table_number(Interpreter& in, char separator)
{
    // Expects for example "#3": the sign is removed, blanks after it are skipped, and the rest is
    // evaluated as an expression, so the number may be computed.
    if (in.args.empty() || in.args.front() != '#') {
        ReportError(in, 105, "");
        return 0;
    }
    in.args.drop_front(1);
    in.args = TrimBlanks(in.args.view());
    ScanArgument(in, separator, kind_any);
    int n = in.reg.integer;
    // Slots 1 to 8 are valid, which leaves 0 free to mean that an error has already been reported.
    if (n < 1 || n > 8) {
        ReportError(in, 609, "");
        return 0;
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Opening, selecting, closing

void fn_dbopen(Interpreter& in)
{
    TableState& s = table_state(in);
    int n = table_number(in, ',');
    // The name is scanned before the number is checked, so a bad table number does not leave this
    // argument behind.
    ScanArgument(in, ')', kind_raw_text);
    Text name = in.reg.text;
    if (n == 0)
        return integer_result(in, 0);
    // The slot becomes current even if opening fails. It is then empty, and the following commands
    // report that no table is assigned.
    s.current = n;
    s.context.error.clear();
    // A table still open in the slot is closed first, so its header reaches the file.
    auto& slot = s.tables[static_cast<std::size_t>(n)];
    if (slot)
        slot->close();
    slot = std::make_unique<Table>(s.context);
    // A table that cannot be opened is a runtime error, while problems found after this point are
    // only warnings and leave the table open.
    if (!slot->init(name.view())) {
        slot.reset();
        report_db_error(in);
        return integer_result(in, 0);
    }
    slot->use();
    if (!s.context.error.is_set())
        slot->get(move::first);
    // Read before the warning is raised; the function returns the number of records, which is 0
    // for an empty table as well as after a failure.
    std::int32_t count = slot->record_count();
    report_db_warning(in);
    integer_result(in, count);
}

void fn_dbselect(Interpreter& in)
{
    TableState& s = table_state(in);
    int n = table_number(in, ')');
    if (n == 0)
        return integer_result(in, 0);
    // The check comes before `current` is changed, so a failed selection keeps the former table.
    if (!s.tables[static_cast<std::size_t>(n)]) {
        ReportError(in, 610, "");
        return integer_result(in, 0);
    }
    s.current = n;
    integer_result(in, s.tables[static_cast<std::size_t>(n)]->record_count());
}

void fn_dbclose(Interpreter& in)
{
    TableState& s = table_state(in);
    int n = table_number(in, ')');
    if (n == 0)
        return integer_result(in, 0);
    auto& slot = s.tables[static_cast<std::size_t>(n)];
    if (!slot) {
        ReportError(in, 610, "");
        return integer_result(in, 0);
    }
    s.current = n;
    s.context.error.clear();
    slot->close();
    // The count has to be taken before reset() destroys the table. Afterwards the closed slot
    // stays current but empty, until another table is opened or selected.
    std::int32_t count = slot->record_count();
    slot.reset();
    report_db_warning(in);
    integer_result(in, count);
}

// ---------------------------------------------------------------------------------------------
// Moving and searching

void fn_dbgo(Interpreter& in)
{
    // The argument is evaluated before the table is fetched, since calls inside it can open, close
    // or select tables and would make an earlier pointer stale. The other handlers keep the same
    // order.
    ScanArgument(in, ')', kind_any);
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    // A number is used directly as the record to go to. The words and symbols below map to the
    // `move` constants, which get() accepts in the same parameter.
    std::int32_t target = in.reg.long_int;
    if (in.reg.kind == ValueKind::text) {
        Text upper = UpperText(in.reg.text.view());
        std::string_view word = upper.view();
        if (word == "TOP" || word == "|<")
            target = move::first;
        else if (word == "BOTTOM" || word == ">|")
            target = move::last;
        else if (word == "NEXT" || word == ">")
            target = move::next;
        else if (word == "PREV" || word == "<")
            target = move::previous;
    }
    t->get(target);
    // The result is the record actually reached, read back from the table, not the one asked for.
    std::int32_t current = t->current_record();
    report_db_warning(in);
    integer_result(in, current);
}

void fn_dbseek(Interpreter& in)
{
    ScanArgument(in, ',', kind_text);
    // Copied, because scanning the next argument overwrites the register.
    Text key = in.reg.text;
    ScanArgument(in, ')', kind_number);
    bool exact = in.reg.long_int != 0;
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    // The flag lives in the context shared by all tables, so it must be set before the seek and
    // stays in force afterwards.
    table_state(in).context.exact = exact;
    std::int32_t r = t->seek(key.view());
    report_db_warning(in);
    integer_result(in, r);
}

void fn_dblocate(Interpreter& in)
{
    ScanArgument(in, ',', kind_text);
    Text field = in.reg.text;
    ScanArgument(in, ')', kind_text);
    // Both sides are put in upper case, and the text may stand anywhere in the field: "mei" finds
    // "Obermeier". The search begins at the current record, so to find the next hit a script must
    // first move on by one, or it gets the same record again.
    Text search = UpperText(in.reg.text.view());
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    DbError& e = db_error(in);
    bool found = false;
    while (!t->at_end()) {
        EndIfInterrupted(in); // a search through a long table
        Text content = UpperText(t->field_get(field.view()).view());
        if (e.code == db_code::field_get_name)
            e.clear(); // a field that does not exist has no content: nothing is found
        // find() would report an empty search text as found at position 0; the check makes it
        // match nothing.
        if (!search.empty() && content.view().find(search.view()) != std::string_view::npos) {
            found = true;
            break;
        }
        std::int32_t before = t->current_record();
        t->get(move::next);
        if (e.is_set() || (!t->at_end() && t->current_record() == before))
            break; // a failed move must not repeat forever
    }
    // On a hit the table stays on that record; 0 means that nothing was found.
    std::int32_t r = found ? t->current_record() : 0;
    report_db_warning(in);
    integer_result(in, r);
}

void fn_dbindex(Interpreter& in)
{
    ScanArgument(in, ')', kind_raw_text);
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    t->get(move::first);
    t->open_index_list(in.reg.text.view());
    bool ok = !db_error(in).is_set();
    // A failure shows only as the result 0. Clearing the error here keeps a later command from
    // reporting it as its own.
    db_error(in).clear();
    integer_result(in, ok ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Fields and records

void fn_dbfield(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    Table* t = current_or_error(in);
    if (!t)
        return text_result(in, {});
    Text value = t->field_get(in.reg.text.view());
    report_db_warning(in);
    text_result(in, value);
}

void fn_dbfieldn(Interpreter& in)
{
    ScanArgument(in, ')', kind_number);
    Table* t = current_or_error(in);
    if (!t)
        return text_result(in, {});
    Text value = t->field_get_n(in.reg.integer);
    report_db_warning(in);
    text_result(in, value);
}

// Shared by the variants that name a field and those that number it. The field is selected before
// the value is evaluated, so that expressions in the value can refer to it.
void put_value(Interpreter& in, bool by_number)
{
    ScanArgument(in, ',', by_number ? kind_number : kind_text);
    // Name and number are saved now, because evaluating the value overwrites both registers.
    Text name = in.reg.text;
    int number = in.reg.integer;
    Table* t = current_or_error(in);
    DbError& error = table_state(in).context.error;
    if (t) {
        // The field becomes the current one, as a read of it would make it; a missing field
        // is reported once, by the store.
        if (by_number)
            t->field_get_n(number);
        else
            t->select_field(name.view());
        error.clear();
    }
    ScanArgument(in, ')', kind_text);
    if (!t)
        return integer_result(in, 0);
    // The value's own calls may have closed the table (a @DBCLOSE inside it) or put another
    // one in its place: there is no record buffer left for the store.
    if (table_state(in).current_table() != t) {
        // With another table in the slot no error is raised; the value is dropped and the result
        // is 0, so it cannot land in the wrong table.
        if (!table_state(in).current_table())
            ReportError(in, 610, "");
        return integer_result(in, 0);
    }
    // A memo field holds the number of a text block, not the text itself. It is refused here with
    // 0 and no warning; @DBMEMOWRITE stores such texts.
    if (t->current_field().type == 'M')
        return integer_result(in, 0);
    if (by_number)
        t->field_put_n(number, in.reg.text.view());
    else
        t->field_put(name.view(), in.reg.text.view());
    // Taken before the report, which clears the error and would make each store look successful.
    bool ok = !error.is_set();
    report_db_warning(in);
    integer_result(in, ok ? 1 : 0);
}

void fn_dbput(Interpreter& in) { put_value(in, false); }
void fn_dbputn(Interpreter& in) { put_value(in, true); }

void fn_dbwrite(Interpreter& in)
{
    ScanArgument(in, ')', kind_number);
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    // 0 stands for the current record; another number is passed on as the record to write.
    std::int32_t n = in.reg.long_int == 0 ? t->current_record() : in.reg.long_int;
    t->put(n);
    std::int32_t current = t->current_record();
    report_db_warning(in);
    integer_result(in, current);
}

// The common form of commands that act on the current record without an argument. The member
// function is a template argument, so each use becomes a plain handler that fits the table of
// functions.
template <void (Table::*Action)()> void record_action(Interpreter& in)
{
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    (t->*Action)();
    std::int32_t current = t->current_record();
    report_db_warning(in);
    integer_result(in, current);
}

void fn_dbdelete(Interpreter& in) { record_action<&Table::remove_record>(in); }
void fn_dbrecall(Interpreter& in) { record_action<&Table::recall_record>(in); }

void fn_dbappend(Interpreter& in)
{
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    t->append();
    t->blank();
    // Read after the append, so the result is the number of the new record.
    std::int32_t current = t->current_record();
    report_db_warning(in);
    integer_result(in, current);
}

void fn_dbpack(Interpreter& in)
{
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    t->pack();
    // Read after packing, so the script gets the number of records that remain.
    std::int32_t count = t->record_count();
    report_db_warning(in);
    integer_result(in, count);
}

// ---------------------------------------------------------------------------------------------
// Memo texts

void fn_dbmemoread(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, -1);
    Text content = t->field_get(in.reg.text.view());
    // −1 stays the result when the field is not a memo field, which sets this case apart from what
    // MemoRead leaves in `memo_read_result`.
    std::int32_t result = -1;
    if (t->current_field().type == 'M') {
        MemoRead(*t, content.view(), item_list(in));
        result = t->memo_read_result;
    }
    report_db_warning(in);
    integer_result(in, result);
}

void fn_dbmemowrite(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    Text field = in.reg.text;
    Table* t = current_or_error(in);
    if (!t)
        return integer_result(in, 0);
    Text content = t->field_get(field.view());
    // Reading the field has made it the current one, so its type can be checked here. A field of
    // another type gives 0 without a warning.
    if (t->current_field().type != 'M') {
        db_error(in).clear();
        return integer_result(in, 0);
    }
    // The field holds the block number as text. Content that is not a number counts as 0, and
    // other values are limited to the range of a 32-bit integer before the conversion, which would
    // be undefined outside it.
    auto block = parse_field_number(content.view());
    t->memo_block = block ? static_cast<std::int32_t>(std::clamp(*block, 0.0, 2147483647.0)) : 0;
    Text number = MemoWrite(*t, item_list(in));
    // The new block number is stored only if the text was written; after a failure the field keeps
    // its former number.
    if (!db_error(in).is_set())
        t->field_put(field.view(), number.view());
    bool ok = !db_error(in).is_set();
    report_db_warning(in);
    integer_result(in, ok ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Statements

void st_dbcreateindex(Interpreter& in)
{
    ScanArgument(in, '>', kind_text);
    Text expression = in.reg.text;
    ScanArgument(in, sep_rest, kind_raw_text);
    Text file = in.reg.text;
    in.handled = true;
    Table* t = current_or_error(in);
    if (!t)
        return;
    t->create_index(file.view(), expression.view());
    // Reported separately, so that an error from creating the index is not mixed up with one from
    // the move to the first record below.
    report_db_warning(in);
    t->get(move::first);
    report_db_warning(in);
}

void st_dbcreate(Interpreter& in)
{
    ScanArgument(in, '>', kind_raw_text);
    Text structure = in.reg.text;
    ScanArgument(in, sep_rest, kind_raw_text);
    Text file = in.reg.text;
    in.handled = true;
    TableState& s = table_state(in);
    // Creating a table needs none to be open, so this handler does not go through
    // current_or_error() and has to clear an older error itself.
    s.context.error.clear();
    if (!TableCreate(s.context, structure.view(), file.view()))
        report_db_warning(in);
}

// ---------------------------------------------------------------------------------------------
// System variables of the current table (0 and the empty text when no table is assigned)

template <typename F> void with_table(Interpreter& in, F&& read)
{
    // Without a table the reader is not run and no error is raised, so scripts can query these
    // variables at any time.
    if (Table* t = table_state(in).current_table())
        read(*t);
}

void sv_reccount(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.long_int = t.record_count(); }); }
void sv_headerlen(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.integer = static_cast<std::int16_t>(t.header_length()); }); }
void sv_recordlen(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.integer = static_cast<std::int16_t>(t.record_length()); }); }
void sv_recordno(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.long_int = t.current_record(); }); }
void sv_fieldcount(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.integer = static_cast<std::int16_t>(t.field_count()); }); }
void sv_tabledate(Interpreter& in)
{
    // Cleared first so that a missing table reads as an empty text and not as the register's
    // former content. The other text variables do the same.
    in.reg.text.clear();
    with_table(in, [&](Table& t) { in.reg.text = Text(t.date_text()); });
}
void sv_fieldtype(Interpreter& in)
{
    in.reg.text.clear();
    with_table(in, [&](Table& t) { in.reg.text = Text(std::string(1, t.current_field().type)); });
}
void sv_fielddecimals(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.integer = static_cast<std::int16_t>(t.current_field().decimals); }); }
void sv_fieldlength(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.integer = static_cast<std::int16_t>(t.current_field().length); }); }
void sv_fieldnumber(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.integer = static_cast<std::int16_t>(t.current_field().number); }); }
void sv_fieldname(Interpreter& in)
{
    in.reg.text.clear();
    with_table(in, [&](Table& t) { in.reg.text = Text(t.current_field().name); });
}
void sv_deleted(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.integer = t.deleted() ? 1 : 0; }); }
void sv_tableend(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.integer = t.at_end() ? 1 : 0; }); }
void sv_hasmemo(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.long_int = t.has_memo() ? 1 : 0; }); }
// Only the lowest two bits of the version byte are given: 131 yields 3, the same as a plain 3.
// Whether there is a memo file is told by the variable above.
void sv_tableversion(Interpreter& in) { with_table(in, [&](Table& t) { in.reg.long_int = t.version() & 3; }); }

} // namespace

// The indices are the numbers under which the interpreter finds each handler, so they must match
// the ones used for the command names. The item list handlers are registered from here as well.
void register_table_handlers(HandlerTables& t)
{
    t.functions[71] = fn_dbmemoread;
    t.functions[72] = fn_dbmemowrite;
    t.functions[210] = fn_dbopen;
    t.functions[211] = fn_dbselect;
    t.functions[212] = fn_dbgo;
    t.functions[213] = fn_dbclose;
    t.functions[214] = fn_dbfield;
    t.functions[215] = fn_dbfieldn;
    t.functions[216] = fn_dbindex;
    t.functions[219] = fn_dbseek;
    t.functions[220] = fn_dblocate;
    t.functions[221] = fn_dbput;
    t.functions[222] = fn_dbputn;
    t.functions[223] = fn_dbwrite;
    t.functions[224] = fn_dbdelete;
    t.functions[225] = fn_dbrecall;
    t.functions[226] = fn_dbpack;
    t.functions[227] = fn_dbappend;
    t.statements[248] = st_dbcreateindex;
    t.statements[249] = st_dbcreate;
    t.system_variables[160] = sv_reccount;
    t.system_variables[161] = sv_headerlen;
    t.system_variables[162] = sv_recordlen;
    t.system_variables[163] = sv_recordno;
    t.system_variables[164] = sv_fieldcount;
    t.system_variables[165] = sv_tabledate;
    t.system_variables[166] = sv_fieldtype;
    t.system_variables[167] = sv_fielddecimals;
    t.system_variables[168] = sv_fieldlength;
    t.system_variables[169] = sv_fieldnumber;
    t.system_variables[170] = sv_fieldname;
    t.system_variables[171] = sv_deleted;
    t.system_variables[172] = sv_tableend;
    t.system_variables[194] = sv_hasmemo;
    t.system_variables[195] = sv_tableversion;
    register_item_list_handlers(t);
}

} // namespace zorv
