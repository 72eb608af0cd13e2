/*
 * Runs SQL text from a script over one ODBC connection and turns the results into lines of text.
 * Connecting loads the driver manager, allocates the handles and keeps them in a state object
 * shared by the handlers; executing and disconnecting raise an error until that has succeeded.
 * Each execution allocates its own statement handle, runs the SQL, sends the fetched rows through
 * bound column buffers to a ResultOutput, and drops the handle. Return codes steer the flow: a
 * failed statement shows the driver's message and sets the row counter to −1. The connection
 * string is rewritten first when it names an SQLite driver, because its database file is given as
 * a DOS name.
 */
#include "data/odbc.h"

#include "core/errors.h"
#include "core/messages.h"
#include "data/long_names.h"
#include "platform/dos/host_drive.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/library_search.h"
#include "platform/kernel/odbc_module.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "values/item_list.h"
#include "ui/dialogs/builtin_dialogs.h"
#include "ui/ui_state.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <algorithm>
#include <cctype>

namespace zorv {

namespace {

// ---------------------------------------------------------------------------------------------
// State of the one connection

constexpr std::size_t column_name_capacity = 33;
constexpr std::size_t message_capacity = 240;
// Applies to lines for the console and the item list only; lines of SQL.DAT keep their full
// length.
constexpr std::size_t line_capacity = 255;

// A handle of 0 means "not held". `initialized` becomes true only after the whole connect has
// succeeded, so handlers test it and not the single handles. `odbc` points into the loaded library
// and is valid only while `library` is held.
struct OdbcState : Module {
    bool initialized = false;
    std::uint16_t library = 0;
    OdbcModule* odbc = nullptr;
    std::uint16_t environment = 0;
    std::uint16_t connection = 0;
    std::int16_t last_return = 0;
    std::int32_t rows = 0; // 32 bits: &SQLROWS of 70,000 rows is 70000
    // Holds one character or nothing. It follows every field, the last one of a line included;
    // `quote` is used for SQL.DAT alone.
    std::string separator = "|";
    std::string quote;
    std::string null_text = "NULL";

    void on_end(Interpreter& in, int) override { release(in); }

    // Disconnects and frees what a connection holds; ODBC is uninitialised afterwards.
    void release(Interpreter& in)
    {
        // The order matters: disconnect, free the connection, free its environment, and unload the
        // library last, because `odbc` belongs to it. The handles are tested one by one since a
        // connect can stop half way, for example with an environment but no connection.
        if (odbc) {
            if (connection) {
                odbc->SQLDisconnect(connection);
                odbc->SQLFreeConnect(connection);
            }
            if (environment)
                odbc->SQLFreeEnv(environment);
        }
        if (library)
            in.platform.modules().FreeLibrary(library);
        // Resetting the fields makes a second release harmless, such as the one at the end of a
        // run after an explicit disconnect. The row counter, the separators and the null text are
        // left alone and outlive the connection.
        initialized = false;
        library = 0;
        odbc = nullptr;
        environment = 0;
        connection = 0;
    }
};

OdbcState& odbc_state(Interpreter& in) { return in.module<OdbcState>(); }

// `no_data` does not count as success here, so callers that accept it must test for it before they
// call this.
bool succeeded(std::int16_t rc) { return rc == odbc::success || rc == odbc::success_with_info; }

std::string trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// ---------------------------------------------------------------------------------------------
// Where a DOS name of the program lies on the host: an existing file under its host name, a
// new one under the name as written in an existing folder.

std::optional<std::string> host_file_of(Interpreter& in, std::string_view ansi_name)
{
    dos::DosFileSystem& fs = in.platform.dos();
    // The DOS file system parses names in the OEM character set, while script text is ANSI.
    const std::string oem_name = in.platform.oem().AnsiToOem(ansi_name);
    auto full = fs.parse(oem_name);
    // A bare root has no components and so names no file.
    if (!full || full.value.components.empty())
        return std::nullopt;
    // Only a drive that is mapped to a host folder can give a path which the driver is able to
    // open.
    auto* drive = dynamic_cast<dos::HostDrive*>(fs.drive(full.value.drive));
    if (!drive)
        return std::nullopt;
    const dos::NameMode mode = CurrentNameMode(in);
    if (auto existing = drive->host_path(full.value.components, mode))
        return existing.value;
    // The file does not exist yet, so only its folder has to resolve. For C:\DATA\NEW.DB the host
    // path of DATA is looked up and "/NEW.DB" is appended, which lets the driver create the file
    // there.
    dos::DosPath folder = full.value.components;
    const std::string last = folder.back();
    folder.pop_back();
    auto parent = drive->host_path(folder, mode);
    if (!parent)
        return std::nullopt;
    return parent.value + "/" + in.platform.oem().to_utf8(last);
}

// ---------------------------------------------------------------------------------------------
// Output of result lines

struct ResultOutput {
    Interpreter& in;
    // 0 writes to the console, 1 to the item list, 2 to SQL.DAT. With another value the rows are
    // still fetched and counted, but their lines go nowhere.
    int mode;
    std::unique_ptr<dos::DosFile> file; // mode 2
    bool write_failed = false;
    bool list_full_reported = false;
    std::string pending; // of SQL.DAT

    void line(std::string text)
    {
        if (mode == 2) {
            text += "\r\n";
            write(text);
            return;
        }
        if (text.size() > line_capacity)
            text.resize(line_capacity);
        if (mode == 0) {
            ConsoleWrite(in, text);
            ConsoleWrite(in, "\r\n");
        } else if (mode == 1) {
            // append() returning false means that the line was not taken; later rows are still
            // tried and counted.
            if (!item_list(in).append(text) && !list_full_reported) {
                // Once per statement, not once per row that does not fit.
                list_full_reported = true;
                ReportWarning(in, 507, "");
            }
        }
    }

    // SQL.DAT is written in blocks; a short write is reported once.
    void write(std::string_view bytes)
    {
        // After the first failed write everything further is dropped, so the fetch loop can run on
        // without repeating the warning.
        if (!file || write_failed)
            return;
        // Text collects here until 65536 bytes are reached. The remainder needs an explicit
        // flush() before the file is closed, as nothing else writes it.
        pending.append(bytes);
        if (pending.size() >= 65536)
            flush();
    }

    void flush()
    {
        if (!file || write_failed || pending.empty())
            return;
        auto r = file->write(pending.data(), pending.size());
        // Fewer bytes written than asked for, as on a full disk, counts as a failure even though
        // the call itself succeeded.
        const bool complete = r && r.value == pending.size();
        pending.clear();
        if (!complete) {
            write_failed = true;
            ReportWarning(in, 303, "SQL.DAT");
        }
    }
};

// A field of SQL.DAT: quote character, text (a quote character inside doubled), quote
// character, separator.
std::string file_field(const OdbcState& s, std::string_view text)
{
    // With the quote character " and the separator ; the text a"b becomes "a""b"; in the file.
    // Without a quote character the text is copied unchanged and only the separator is added.
    std::string out = s.quote;
    for (char c : text) {
        out += c;
        if (!s.quote.empty() && c == s.quote[0])
            out += c;
    }
    out += s.quote;
    out += s.separator;
    return out;
}

// A field of the console and the item list: blank-padded or cut to the width, then the
// separator.
std::string padded_field(const OdbcState& s, std::string_view text, int width)
{
    // With width 4 and the separator "|", "ab" becomes "ab  |" and "abcdef" becomes "abcd|".
    std::string out(text.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    out += s.separator;
    return out;
}

// The driver's message after its last "]" (the bracketed driver and source prefixes
// dropped), with passwords hidden; caption "ODBC-Fehler", owned by the window with the focus.
void show_odbc_error(Interpreter& in, OdbcState& s, std::uint16_t statement, std::int16_t rc)
{
    std::string state, message;
    std::int32_t native = 0;
    std::string text;
    // The error is read from the driver manager, which needs the handles still allocated; callers
    // must show it before they free the statement. A statement of 0 asks for the error of the
    // connection.
    if (s.odbc && succeeded(s.odbc->SQLError(s.environment, s.connection, statement, state, native, message,
                      message_capacity))) {
        const std::size_t bracket = message.rfind(']');
        text = bracket == std::string::npos ? message : message.substr(bracket + 1);
        // A message that ends in "]" leaves nothing after the cut, so the state code is shown
        // instead.
        if (text.empty())
            text = state;
    } else {
        // The literal is split because a hexadecimal escape takes in all hex digits that follow:
        // unsplit, the "c" after \xFC would become part of the character.
        text = "R\xFC" "ckgabewert " + std::to_string(rc);
    }
    in.platform.MessageBox(in.main_window, mask_connection_secrets(text), std::string(MessageText(503)), mb::icon_error);
}

// The driver keeps the addresses of the buffer and of `indicator` once the column is bound, and
// writes to them at each fetch. Neither may move or be resized until fetching is over.
struct Column {
    std::string name;
    int width = 0;
    std::vector<char> buffer;
    std::int32_t indicator = 0;
};

// The failure path of a statement: the error shown, the row counter −1.
void statement_failed(Interpreter& in, OdbcState& s, std::uint16_t statement, std::int16_t rc)
{
    // Does not free the statement; that stays with the caller, which must do it after this call so
    // that the error text is still available.
    s.last_return = rc;
    show_odbc_error(in, s, statement, rc);
    s.rows = -1;
}

// Describes and binds the columns, writes the header, then fetches until the data ends. It returns
// early on a failure and leaves both the statement handle and the final flush to the caller.
void fetch_result_set(Interpreter& in, OdbcState& s, std::uint16_t statement, int columns, ResultOutput& out)
{
    // Sized once for all columns: growing the vector later would move the `indicator` fields whose
    // addresses are already bound.
    std::vector<Column> cols(static_cast<std::size_t>(columns));
    std::string header;
    for (int i = 0; i < columns; ++i) {
        Column& c = cols[static_cast<std::size_t>(i)];
        std::int16_t type = 0, scale = 0, nullable = 0;
        std::uint32_t precision = 0;
        // ODBC numbers result columns from 1, the vector from 0.
        const auto number = static_cast<std::uint16_t>(i + 1);
        std::int16_t rc = s.odbc->SQLDescribeCol(statement, number, c.name, column_name_capacity, type,
            precision, scale, nullable);
        if (!succeeded(rc))
            return statement_failed(in, s, statement, rc);
        c.width = odbc_display_width(type, precision);
        // The name can widen the column: an INTEGER column is 11 wide, but with a name of 15
        // characters it becomes 15. The upper limit of 255 also bounds the buffer.
        c.width = std::clamp(std::max<int>(c.width, static_cast<int>(c.name.size())), 1, 255);
        // One byte more than the width, so that a value of the full width arrives whole.
        c.buffer.assign(static_cast<std::size_t>(c.width) + 1, 0);
        // Binding as characters makes the driver convert each value to zero-terminated text, so
        // the fetch loop needs no case per type.
        rc = s.odbc->SQLBindCol(statement, number, odbc::c_char, c.buffer.data(),
            static_cast<std::int32_t>(c.buffer.size()), &c.indicator);
        if (!succeeded(rc))
            return statement_failed(in, s, statement, rc);
        if (out.mode == 2)
            out.write(file_field(s, c.name));
        else
            header += padded_field(s, c.name, c.width);
    }
    // In mode 2 the names have already been written field by field and `header` is empty; this
    // call then only ends the line. The same holds for `row` below.
    out.line(header);
    if (out.mode == 0 || out.mode == 1) {
        std::string dashes;
        // One dash more than the width covers the separator column.
        for (const Column& c : cols)
            dashes.append(static_cast<std::size_t>(c.width) + 1, '-');
        out.line(dashes);
    }
    s.rows = 0;
    for (;;) {
        EndIfInterrupted(in); // a long result into the item list or SQL.DAT does not pump
        const std::int16_t rc = s.odbc->SQLFetch(statement);
        s.last_return = rc;
        // The regular end of the data has to be tested first, because succeeded() would treat it
        // as a failure.
        if (rc == odbc::no_data)
            break;
        if (!succeeded(rc))
            return statement_failed(in, s, statement, rc);
        std::string row;
        for (Column& c : cols) {
            // The indicator decides before the buffer is looked at: for a NULL the driver does not
            // fill the buffer, which can still hold the text of the previous row.
            std::string_view value = c.indicator == odbc::null_data
                ? std::string_view(s.null_text)
                : std::string_view(c.buffer.data());
            if (out.mode == 2)
                out.write(file_field(s, value));
            else
                row += padded_field(s, value, c.width);
        }
        out.line(row);
        // The counter stops at the largest 32-bit value instead of overflowing.
        if (s.rows < 0x7FFFFFFF)
            ++s.rows;
    }
}

// ---------------------------------------------------------------------------------------------
// Statements and functions

Text argument_text(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return value_text_form(in);
}

// Lists the data sources in the list dialog; the name chosen, nothing after Cancel.
std::optional<std::string> choose_data_source(Interpreter& in, const std::vector<std::string>& names)
{
    return ChooseFromList(in, "LISTBOX1", "Datenquellen", names);
}

void fn_sqlconnect(Interpreter& in)
{
    OdbcState& s = odbc_state(in);
    const Text connection = argument_text(in, ')');
    // The result is preset to 0 so that each early return below already reports failure. This has
    // to follow the argument scan, which uses the same registers.
    in.reg.long_int = 0;
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
    s.rows = 0;
    // One connection per run: a second connect ends the first.
    if (s.initialized)
        s.release(in);
    Platform& p = in.platform;
    if (!LibraryFileSearch(p, "ODBC.DLL", "ZORVAN")) {
        ReportError(in, 502, "");
        return;
    }
    s.library = p.modules().LoadLibrary("ODBC.DLL");
    // LoadLibrary returns a value below 32 for an error, so only values from 32 up are module
    // handles.
    auto* module = s.library >= 32 ? dynamic_cast<OdbcModule*>(p.modules().module(s.library)) : nullptr;
    bool complete = module != nullptr;
    // All entry points are looked up before the first is used, so an incomplete library is refused
    // as a whole. Once `complete` is false the && skips further lookups, also when no module was
    // loaded.
    for (const char* name : {"SQLROWCOUNT", "SQLALLOCENV", "SQLERROR", "SQLDESCRIBECOL", "SQLBINDCOL",
             "SQLFREEENV", "SQLALLOCCONNECT", "SQLALLOCSTMT", "SQLFREECONNECT", "SQLEXECDIRECT", "SQLFETCH",
             "SQLDISCONNECT", "SQLTRANSACT", "SQLFREESTMT", "SQLNUMRESULTCOLS", "SQLDRIVERCONNECT"})
        complete = complete && p.modules().GetProcAddress(s.library, name) != nullptr;
    if (!complete) {
        // `s.odbc` is still null at this point, so the release unloads the library without calling
        // into it.
        s.release(in);
        ReportError(in, 501, "");
        return;
    }
    s.odbc = module;
    // The driver manager calls this back when the user has to pick a source. Only the names are
    // shown; the second list is ignored.
    module->set_source_prompt([&in](const std::vector<std::string>& names, const std::vector<std::string>&) {
        return choose_data_source(in, names);
    });
    std::int16_t rc = s.odbc->SQLAllocEnv(s.environment);
    // `rc` carries the first failure forward: each later step runs only while it still means
    // success.
    if (succeeded(rc))
        rc = s.odbc->SQLAllocConnect(s.environment, s.connection);
    std::optional<std::string> mapped = map_connection_string(connection.view(),
        [&in](std::string_view name) { return host_file_of(in, name); });
    if (succeeded(rc) && mapped) {
        std::string completed;
        // An empty string opens the dialog from the start; otherwise the driver asks only for what
        // the string lacks.
        rc = s.odbc->SQLDriverConnect(s.connection, 0, *mapped, completed,
            connection.empty() ? odbc::driver_prompt : odbc::driver_complete);
    } else if (succeeded(rc)) {
        rc = odbc::error; // a database file outside the drives
    }
    s.last_return = rc;
    if (!succeeded(rc)) {
        // A refused connection leaves ODBC uninitialised: nothing half-open stays behind.
        s.release(in);
        return;
    }
    s.initialized = true;
    in.reg.long_int = 1;
}

void st_sqlexec(Interpreter& in)
{
    in.handled = true;
    OdbcState& s = odbc_state(in);
    // The SQL text is taken out before the second scan, which overwrites the registers.
    const Text sql = argument_text(in, ',');
    ScanArgument(in, sep_rest, kind_number);
    const int mode = in.reg.integer;
    if (mode == 0 && ui(in).print_mode) {
        // Console output is refused while a print job is open, as for the console statements.
        ReportError(in, 221, "SQLEXEC");
        return;
    }
    if (!s.initialized) {
        ReportError(in, 500, "");
        return;
    }
    s.rows = 0;
    std::uint16_t statement = 0;
    std::int16_t rc = s.odbc->SQLAllocStmt(s.connection, statement);
    // No statement handle exists yet, so the error is asked for with 0.
    if (!succeeded(rc))
        return statement_failed(in, s, 0, rc);
    rc = s.odbc->SQLExecDirect(statement, sql.view());
    s.last_return = rc;
    std::int16_t columns = 0;
    // `columns` stays 0, so an UPDATE that matched no row continues in the row-count branch below,
    // not in the failure path.
    if (rc == odbc::no_data) {
        rc = odbc::success; // nothing matched: success with no rows
    } else if (succeeded(rc)) {
        rc = s.odbc->SQLNumResultCols(statement, columns);
    }
    if (!succeeded(rc)) {
        statement_failed(in, s, statement, rc);
        // The handle is dropped only after its error was shown, since dropping it discards the
        // error.
        s.odbc->SQLFreeStmt(statement, odbc::drop);
        return;
    }
    ResultOutput out{in, mode, nullptr};
    if (columns > 0) {
        if (mode == 2) {
            // SQL.DAT has a channel of its own, in the current directory of the current drive.
            auto file = in.platform.dos().create("SQL.DAT", CurrentNameMode(in));
            if (!file) {
                s.odbc->SQLFreeStmt(statement, odbc::drop);
                ReportError(in, 506, "");
                return;
            }
            out.file = std::move(file.value);
        }
        fetch_result_set(in, s, statement, columns, out);
        // Runs after a failed fetch too, so the rows received until then reach the file before it
        // is closed.
        out.flush();
        out.file.reset();
    } else {
        // A statement without result columns changes data or definitions; its outcome is the
        // number of affected rows.
        std::int32_t rows = 0;
        rc = s.odbc->SQLRowCount(statement, rows);
        if (!succeeded(rc)) {
            statement_failed(in, s, statement, rc);
        } else if (rows <= 0) {
            if (mode == 0)
                out.line(std::string(MessageText(505)));
            s.odbc->SQLTransact(s.environment, s.connection, odbc::commit);
            // Drivers may give −1 when they have no count, as for a CREATE TABLE. It is stored as
            // 0, because −1 in the counter stands for a failed statement.
            s.rows = 0;
        } else {
            s.rows = rows;
            if (mode == 0)
                out.line(std::to_string(rows) + std::string(MessageText(504)));
        }
    }
    if (mode == 0)
        out.line("");
    // The column buffers bound by fetch_result_set no longer exist here, so nothing may fetch on
    // this handle before it is dropped.
    s.odbc->SQLFreeStmt(statement, odbc::drop);
}

void st_sqldisconnect(Interpreter& in)
{
    in.handled = true;
    in.args.clear();
    OdbcState& s = odbc_state(in);
    if (!s.initialized) {
        ReportError(in, 500, "");
        return;
    }
    s.release(in);
}

void st_sqlseparator(Interpreter& in)
{
    in.handled = true;
    OdbcState& s = odbc_state(in);
    const Text text = argument_text(in, ',');
    // The first character is the separator and the second the quote character: ;" gives both, a
    // single ; turns quoting off, and an empty text removes both.
    s.separator = text.empty() ? std::string() : std::string(1, text.view()[0]);
    s.quote = text.size() < 2 ? std::string() : std::string(1, text.view()[1]);
}

void st_sqlnull(Interpreter& in)
{
    in.handled = true;
    odbc_state(in).null_text = std::string(argument_text(in, ',').view());
}

// Gives the count of the last execution, or −1 after a failed one.
void sv_sqlrows(Interpreter& in) { in.reg.long_int = odbc_state(in).rows; }

} // namespace

int odbc_display_width(int sql_type, std::uint32_t precision)
{
    // 64 bits keep the sums and the doubling below from overflowing for any 32-bit precision. The
    // result is then limited: a VARCHAR of precision 300 gives 301 and is cut to 255.
    const auto p = static_cast<std::int64_t>(precision);
    std::int64_t width = 0;
    switch (sql_type) {
    // Two more than the digits, for a sign and a decimal point: precision 10 gives 12.
    case 2: case 3: width = p + 2; break; // NUMERIC, DECIMAL
    // The longest value, -2147483648, has 11 characters; the other integer widths follow the same
    // reasoning.
    case 4: width = 11; break;            // INTEGER
    case 5: width = 6; break;             // SMALLINT
    case 6: case 8: width = 22; break;    // FLOAT, DOUBLE
    case 7: width = 13; break;            // REAL
    case 9: width = 10; break;            // DATE
    case 10: width = 8; break;            // TIME
    case 11: width = 23; break;           // TIMESTAMP
    case -7: width = 1; break;            // BIT
    case -6: width = 4; break;            // TINYINT
    case -5: width = 20; break;           // BIGINT
    // Each byte is shown as two hexadecimal digits.
    case -2: case -3: width = p * 2; break; // BINARY, VARBINARY
    case -1: width = 50; break;           // LONGVARCHAR
    default: width = p + 1; break;        // CHAR, VARCHAR and the rest
    }
    // Display widths stay within 1..255, never taken modulo 256.
    return static_cast<int>(std::clamp<std::int64_t>(width, 1, 255));
}

// Works in two passes, because DRIVER may stand after DATABASE: the first splits the string and
// finds out whether the driver is SQLite, the second rebuilds it with the mapped file.
std::optional<std::string> map_connection_string(std::string_view connection,
    const std::function<std::optional<std::string>(std::string_view dos_name)>& resolve)
{
    struct Pair {
        std::string key, value;
        bool has_value = false;
    };
    std::vector<Pair> pairs;
    bool sqlite = false;
    std::string_view rest = connection;
    while (!rest.empty()) {
        std::size_t end = rest.find(';');
        const std::size_t equals = rest.find('=');
        // A semicolon inside braces does not end the pair. In DRIVER={a;b};DATABASE=x the first
        // ";" is at position 9, but the value opens with "{", so the search restarts at the "}"
        // and ends the pair at 12. The check against `end` keeps a brace of a later pair from
        // counting here.
        if (equals != std::string_view::npos && (end == std::string_view::npos || equals < end) &&
            equals + 1 < rest.size() && rest[equals + 1] == '{') {
            const std::size_t close = rest.find('}', equals);
            end = close == std::string_view::npos ? std::string_view::npos : rest.find(';', close);
        }
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t eq = part.find('=');
        // Only the key is trimmed; the value stays as written. `has_value` keeps "KEY" and "KEY="
        // apart when the string is rebuilt.
        Pair pair{trimmed(part.substr(0, eq)), eq == std::string_view::npos ? std::string() : std::string(part.substr(eq + 1)),
            eq != std::string_view::npos};
        if (same_ascii_name(pair.key, "DRIVER")) {
            std::string driver = pair.value;
            // The driver name is compared without regard to case. The cast is needed because
            // toupper is undefined for negative char values.
            for (char& c : driver)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            sqlite = driver.find("SQLITE") != std::string::npos;
        }
        pairs.push_back(std::move(pair));
    }
    // Returns the original text and not a rebuilt one, so spacing and empty parts reach other
    // drivers untouched.
    if (!sqlite)
        return std::string(connection);
    std::string out;
    for (Pair& pair : pairs) {
        // ":memory:" is SQLite's name for a database without a file, so there is nothing to map.
        if (same_ascii_name(pair.key, "DATABASE") && !pair.value.empty() && pair.value != ":memory:") {
            std::string name = trimmed(pair.value);
            // The braces only quote the value and are not part of the file name.
            if (name.size() >= 2 && name.front() == '{' && name.back() == '}')
                name = name.substr(1, name.size() - 2);
            std::optional<std::string> host = resolve(name);
            if (!host)
                return std::nullopt;
            // A host path holding ";" is braced, as connection strings quote a value.
            const std::string path = utf8_to_ansi(*host);
            pair.value = path.find(';') == std::string::npos ? path : "{" + path + "}";
        }
        if (!out.empty())
            out += ';';
        out += pair.key;
        if (pair.has_value)
            out += "=" + pair.value;
    }
    return out;
}

void register_odbc_handlers(HandlerTables& t)
{
    t.functions[125] = fn_sqlconnect;
    t.statements[121] = st_sqlnull;
    t.statements[122] = st_sqlseparator;
    t.statements[123] = st_sqlexec;
    t.statements[124] = st_sqldisconnect;
    t.system_variables[184] = sv_sqlrows;
}

} // namespace zorv
