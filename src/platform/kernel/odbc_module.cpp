/*
 * Serves ODBC calls that use 16-bit handles through the host's driver manager, which is opened
 * with dlopen on first need. A table shared by the entry points maps 16-bit numbers to host
 * handles together with their kind and parent. Calls build on one another: environment,
 * connection, statement, then execute, bind and fetch; until the driver manager is open no number
 * resolves. Text goes in as UTF-8 made from Windows-1252 and comes back converted and cut to the
 * caller's size, with bound columns passing through private buffers that SQLFetch converts.
 * Masking passwords in connection strings is a separate text pass.
 */
#include "platform/kernel/odbc_module.h"

#include "platform/kernel/codepage.h"

#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <set>

namespace zorv {

// ---------------------------------------------------------------------------------------------
// The host's driver manager, opened at run time: a machine without it runs everything else.

class HostOdbc {
public:
    // Returns the first library that loads and has all the needed functions, or null when no name
    // gives one.
    static std::unique_ptr<HostOdbc> open()
    {
        for (const char* name : {"libodbc.so.2", "libodbc.so"}) {
            void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (!library)
                continue;
            // The constructor is private, so make_unique cannot reach it.
            auto host = std::unique_ptr<HostOdbc>(new HostOdbc(library));
            if (host->complete())
                return host;
            // The host object still holds pointers into the library here, but it is destroyed
            // without calling them.
            dlclose(library);
        }
        return nullptr;
    }
    // The driver manager stays loaded until the process ends: it keeps the drivers it loaded
    // and their state in its own globals, which unloading it would orphan.
    ~HostOdbc() = default;

// Takes each pointer's type from the declaration in sql.h, so a call through it is checked like a
// direct one. The "::" is needed because the member has the same name as the function.
#define ZORV_ODBC_FUNCTION(name) decltype(&::name) name = nullptr;
    ZORV_ODBC_FUNCTION(SQLAllocEnv)
    ZORV_ODBC_FUNCTION(SQLAllocConnect)
    ZORV_ODBC_FUNCTION(SQLDriverConnect)
    ZORV_ODBC_FUNCTION(SQLAllocStmt)
    ZORV_ODBC_FUNCTION(SQLExecDirect)
    ZORV_ODBC_FUNCTION(SQLNumResultCols)
    ZORV_ODBC_FUNCTION(SQLDescribeCol)
    ZORV_ODBC_FUNCTION(SQLBindCol)
    ZORV_ODBC_FUNCTION(SQLFetch)
    ZORV_ODBC_FUNCTION(SQLRowCount)
    ZORV_ODBC_FUNCTION(SQLTransact)
    ZORV_ODBC_FUNCTION(SQLError)
    ZORV_ODBC_FUNCTION(SQLFreeStmt)
    ZORV_ODBC_FUNCTION(SQLDisconnect)
    ZORV_ODBC_FUNCTION(SQLFreeConnect)
    ZORV_ODBC_FUNCTION(SQLFreeEnv)
    ZORV_ODBC_FUNCTION(SQLDataSources)
#undef ZORV_ODBC_FUNCTION

private:
    // A symbol the library lacks leaves its pointer null; complete() must be asked before any of
    // them is called.
    explicit HostOdbc(void* library)
    {
#define ZORV_ODBC_LOOKUP(name) name = reinterpret_cast<decltype(name)>(dlsym(library, #name));
        ZORV_ODBC_LOOKUP(SQLAllocEnv)
        ZORV_ODBC_LOOKUP(SQLAllocConnect)
        ZORV_ODBC_LOOKUP(SQLDriverConnect)
        ZORV_ODBC_LOOKUP(SQLAllocStmt)
        ZORV_ODBC_LOOKUP(SQLExecDirect)
        ZORV_ODBC_LOOKUP(SQLNumResultCols)
        ZORV_ODBC_LOOKUP(SQLDescribeCol)
        ZORV_ODBC_LOOKUP(SQLBindCol)
        ZORV_ODBC_LOOKUP(SQLFetch)
        ZORV_ODBC_LOOKUP(SQLRowCount)
        ZORV_ODBC_LOOKUP(SQLTransact)
        ZORV_ODBC_LOOKUP(SQLError)
        ZORV_ODBC_LOOKUP(SQLFreeStmt)
        ZORV_ODBC_LOOKUP(SQLDisconnect)
        ZORV_ODBC_LOOKUP(SQLFreeConnect)
        ZORV_ODBC_LOOKUP(SQLFreeEnv)
        ZORV_ODBC_LOOKUP(SQLDataSources)
#undef ZORV_ODBC_LOOKUP
    }
    bool complete() const
    {
        // One missing function rejects the library as a whole, so the entry points call through
        // these pointers without testing them.
        return SQLAllocEnv && SQLAllocConnect && SQLDriverConnect && SQLAllocStmt && SQLExecDirect &&
            SQLNumResultCols && SQLDescribeCol && SQLBindCol && SQLFetch && SQLRowCount && SQLTransact &&
            SQLError && SQLFreeStmt && SQLDisconnect && SQLFreeConnect && SQLFreeEnv && SQLDataSources;
    }
};

// ---------------------------------------------------------------------------------------------
// Handles

namespace {

enum HandleKind { environment_handle, connection_handle, statement_handle };

// The names a 16-bit program looks up; find_export hands out their addresses.
constexpr std::array<const char*, 16> export_names = {"SQLROWCOUNT", "SQLALLOCENV", "SQLERROR",
    "SQLDESCRIBECOL", "SQLBINDCOL", "SQLFREEENV", "SQLALLOCCONNECT", "SQLALLOCSTMT", "SQLFREECONNECT",
    "SQLEXECDIRECT", "SQLFETCH", "SQLDISCONNECT", "SQLTRANSACT", "SQLFREESTMT", "SQLNUMRESULTCOLS",
    "SQLDRIVERCONNECT"};

std::string utf8_of(std::string_view ansi) { return ansi_to_utf8(ansi); }

// At most capacity - 1 bytes of Windows-1252 from a driver's UTF-8 text.
std::string ansi_of(const char* utf8, std::size_t capacity)
{
    // A null text counts as empty. The cut comes after the conversion, where a character is one
    // byte, so it cannot split a UTF-8 sequence. The test on capacity keeps capacity - 1 from
    // wrapping around at 0; the text is then left uncut.
    std::string out = utf8_to_ansi(utf8 ? std::string_view(utf8) : std::string_view());
    if (capacity > 0 && out.size() > capacity - 1)
        out.resize(capacity - 1);
    return out;
}

// ODBC return codes are small numbers, so they reach the caller unchanged.
std::int16_t code(SQLRETURN r) { return static_cast<std::int16_t>(r); }

// The host libraries loaded into the process now.
std::set<std::string> loaded_libraries()
{
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            // The main program is reported with an empty name, which could not be used to open it
            // again.
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            // Anything but 0 would end the walk at this library.
            return 0;
        },
        &names);
    return names;
}

// The driver manager unloads a driver at each disconnect, and drivers keep state in globals
// that unloading orphans: a driver, and what it brought along, stays loaded until the process
// ends once it was loaded.
void pin_libraries_loaded_since(const std::set<std::string>& before)
{
    for (const std::string& name : loaded_libraries())
        if (!before.contains(name))
            if (void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                dlclose(library); // RTLD_NODELETE keeps it mapped all the same
}

} // namespace

// One column bound by SQLBindCol. The driver keeps the addresses of host_buffer's data and of
// host_indicator, so a binding must neither move nor be freed while the driver may still write to
// it; this is why bindings are held by unique_ptr, which keeps them in place when the vector
// grows.
struct OdbcModule::Binding {
    std::uint16_t column = 0;
    // The caller's memory, not owned: SQLFetch writes to it and to the indicator for as long as
    // the binding lasts.
    char* buffer = nullptr;
    std::int32_t length = 0;
    std::int32_t* indicator = nullptr;
    std::vector<char> host_buffer; // the driver's UTF-8 text, converted after each fetch
    SQLLEN host_indicator = 0;
};

// What a 16-bit number stands for. The parent is also a number, not a pointer: the environment of
// a connection, the connection of a statement, 0 for an environment.
struct OdbcModule::Handle {
    int kind = environment_handle;
    void* host = nullptr;
    std::uint16_t parent = 0;
    std::vector<std::unique_ptr<Binding>> bindings;
};

OdbcModule::OdbcModule(bool enabled) : m_enabled(enabled) {}

OdbcModule::~OdbcModule()
{
    // Whatever the program left open is released child first.
    if (!m_host)
        return;
    // One pass over the table per kind, because numbers are reused and their order says nothing
    // about which handle depends on which.
    for (int kind : {statement_handle, connection_handle, environment_handle}) {
        for (std::size_t i = 0; i < m_handles.size(); ++i) {
            Handle* h = m_handles[i].get();
            if (!h || h->kind != kind)
                continue;
            if (kind == statement_handle)
                m_host->SQLFreeStmt(h->host, SQL_DROP);
            else if (kind == connection_handle) {
                // The driver manager refuses to free a connection that is still open, so it is
                // closed first.
                m_host->SQLDisconnect(h->host);
                m_host->SQLFreeConnect(h->host);
            } else
                m_host->SQLFreeEnv(h->host);
            // The bindings go with the entry, after the driver has let go of the statement that
            // points into them.
            m_handles[i].reset();
        }
    }
}

bool OdbcModule::available()
{
    if (!m_enabled)
        return false;
    // The search is made once and its outcome kept, failure included: a driver manager installed
    // later is not noticed by this object. A disabled module does not load the library at all.
    if (!m_host_tried) {
        m_host_tried = true;
        m_host = HostOdbc::open();
    }
    return m_host != nullptr;
}

// The result is the address of the matching slot in export_names, not of a function. The table is
// static, so the address stays valid and differs for each name.
const void* OdbcModule::find_export(std::string_view export_name) const
{
    for (const char* const& name : export_names)
        if (same_ascii_name(name, export_name))
            return &name;
    return nullptr;
}

// Turns a number into its entry, or null for 0, a number past the table, a freed one or one of
// another kind. A connection's number passed as a statement is thus refused before it reaches the
// driver manager. The pointer is good until the number is released.
OdbcModule::Handle* OdbcModule::handle(std::uint16_t number, int kind)
{
    if (!m_host || number == 0 || number > m_handles.size())
        return nullptr;
    Handle* h = m_handles[number - 1].get();
    return h && h->kind == kind ? h : nullptr;
}

// Gives the lowest free number, index + 1, so that 0 can mean no handle. With 1, 2 and 3 in use
// and 2 released, the next handle is 2 again. Returns 0 when all 65535 numbers are taken; the host
// handle then still belongs to the caller, who must free it.
std::uint16_t OdbcModule::add_handle(int kind, void* host, std::uint16_t parent)
{
    auto h = std::make_unique<Handle>();
    h->kind = kind;
    h->host = host;
    h->parent = parent;
    for (std::size_t i = 0; i < m_handles.size(); ++i) {
        if (!m_handles[i]) {
            m_handles[i] = std::move(h);
            return static_cast<std::uint16_t>(i + 1);
        }
    }
    if (m_handles.size() >= 0xFFFF)
        return 0;
    m_handles.push_back(std::move(h));
    return static_cast<std::uint16_t>(m_handles.size());
}

// Frees only the entry and its bindings; the host handle must have been freed before.
void OdbcModule::release_handle(std::uint16_t number)
{
    if (number > 0 && number <= m_handles.size())
        m_handles[number - 1].reset();
}

// ---------------------------------------------------------------------------------------------
// The entry points

std::int16_t OdbcModule::SQLAllocEnv(std::uint16_t& environment)
{
    environment = 0;
    // This is the entry point that opens the driver manager if nothing has asked for it yet; the
    // others only find it through an existing handle.
    if (!available())
        return odbc::error;
    SQLHENV env = SQL_NULL_HENV;
    SQLRETURN r = m_host->SQLAllocEnv(&env);
    if (!SQL_SUCCEEDED(r))
        return code(r);
    environment = add_handle(environment_handle, env, 0);
    if (environment == 0) {
        // Without a number the program could not free the host's environment, so it is given back
        // here.
        m_host->SQLFreeEnv(env);
        return odbc::error;
    }
    return code(r);
}

std::int16_t OdbcModule::SQLAllocConnect(std::uint16_t environment, std::uint16_t& connection)
{
    connection = 0;
    Handle* env = handle(environment, environment_handle);
    if (!env)
        return odbc::invalid_handle;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN r = m_host->SQLAllocConnect(env->host, &dbc);
    if (!SQL_SUCCEEDED(r))
        return code(r);
    // The environment's number is kept as parent so that SQLDriverConnect can list the data
    // sources.
    connection = add_handle(connection_handle, dbc, environment);
    if (connection == 0) {
        m_host->SQLFreeConnect(dbc);
        return odbc::error;
    }
    return code(r);
}

std::int16_t OdbcModule::SQLDriverConnect(std::uint16_t connection, std::uint16_t /*window*/,
    std::string_view connection_string, std::string& completed, std::uint16_t completion)
{
    completed.clear();
    Handle* dbc = handle(connection, connection_handle);
    if (!dbc)
        return odbc::invalid_handle;
    std::string in = utf8_of(connection_string);
    // Only an empty string with driver_prompt asks the user; in other cases the string goes to the
    // driver manager as it is.
    if (in.empty() && completion == odbc::driver_prompt) {
        // The host's driver manager has no prompt of its own: the platform asks for one of
        // the data sources it knows.
        Handle* env = handle(dbc->parent, environment_handle);
        std::vector<std::string> names, descriptions;
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
        SQLCHAR description[256];
        SQLSMALLINT name_length = 0, description_length = 0;
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        // The first call starts the list and later ones continue it until the driver manager
        // reports no more. Names and descriptions stay parallel, one pair per data source.
        while (env && SQL_SUCCEEDED(m_host->SQLDataSources(env->host, direction, name, sizeof name,
                          &name_length, description, sizeof description, &description_length))) {
            names.push_back(ansi_of(reinterpret_cast<const char*>(name), sizeof name));
            descriptions.push_back(ansi_of(reinterpret_cast<const char*>(description), sizeof description));
            direction = SQL_FETCH_NEXT;
        }
        // No prompt function set counts as a cancelled prompt. A choice of "Sales" connects with
        // "DSN=Sales".
        std::optional<std::string> chosen = m_prompt ? m_prompt(names, descriptions) : std::nullopt;
        if (!chosen)
            return odbc::no_data; // the user cancelled the prompt
        in = "DSN=" + utf8_of(*chosen);
    }
    std::vector<SQLCHAR> out(1024, 0);
    SQLSMALLINT out_length = 0;
    // Taken before the connect, which is what loads the driver; the difference afterwards is the
    // set to pin.
    const std::set<std::string> before = loaded_libraries();
    // The host gets no window and must not prompt, whatever the caller asked for. The length
    // parameter is 16 bits signed, so at most 32767 bytes of the string are passed.
    SQLRETURN r = m_host->SQLDriverConnect(dbc->host, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
        static_cast<SQLSMALLINT>(std::min<std::size_t>(in.size(), 0x7FFF)), out.data(),
        static_cast<SQLSMALLINT>(out.size()), &out_length, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(r)) {
        // The completed string is cut to 255 bytes.
        completed = ansi_of(reinterpret_cast<const char*>(out.data()), 256);
        pin_libraries_loaded_since(before);
    }
    return code(r);
}

std::int16_t OdbcModule::SQLAllocStmt(std::uint16_t connection, std::uint16_t& statement)
{
    statement = 0;
    Handle* dbc = handle(connection, connection_handle);
    if (!dbc)
        return odbc::invalid_handle;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLRETURN r = m_host->SQLAllocStmt(dbc->host, &stmt);
    if (!SQL_SUCCEEDED(r))
        return code(r);
    statement = add_handle(statement_handle, stmt, connection);
    if (statement == 0) {
        m_host->SQLFreeStmt(stmt, SQL_DROP);
        return odbc::error;
    }
    return code(r);
}

std::int16_t OdbcModule::SQLExecDirect(std::uint16_t statement, std::string_view sql)
{
    Handle* stmt = handle(statement, statement_handle);
    if (!stmt)
        return odbc::invalid_handle;
    std::string text = utf8_of(sql);
    // The length is passed explicitly, so the driver does not look for a terminator.
    return code(m_host->SQLExecDirect(stmt->host, reinterpret_cast<SQLCHAR*>(text.data()),
        static_cast<SQLINTEGER>(text.size())));
}

std::int16_t OdbcModule::SQLNumResultCols(std::uint16_t statement, std::int16_t& columns)
{
    columns = 0;
    Handle* stmt = handle(statement, statement_handle);
    if (!stmt)
        return odbc::invalid_handle;
    SQLSMALLINT n = 0;
    SQLRETURN r = m_host->SQLNumResultCols(stmt->host, &n);
    columns = n;
    return code(r);
}

std::int16_t OdbcModule::SQLDescribeCol(std::uint16_t statement, std::uint16_t column, std::string& name,
    std::size_t name_capacity, std::int16_t& sql_type, std::uint32_t& precision, std::int16_t& scale,
    std::int16_t& nullable)
{
    name.clear();
    sql_type = 0;
    precision = 0;
    scale = 0;
    nullable = 0;
    Handle* stmt = handle(statement, statement_handle);
    if (!stmt)
        return odbc::invalid_handle;
    SQLCHAR buffer[256] = {};
    SQLSMALLINT length = 0, type = 0, digits = 0, null_flag = 0;
    SQLULEN size = 0;
    SQLRETURN r = m_host->SQLDescribeCol(stmt->host, column, buffer, sizeof buffer, &length, &type, &size,
        &digits, &null_flag);
    // A success with a warning, such as a name cut to fit, also fills in the results; on failure
    // they keep the zeros set above.
    if (SQL_SUCCEEDED(r)) {
        name = ansi_of(reinterpret_cast<const char*>(buffer), name_capacity);
        sql_type = type;
        // The host's size may be 64 bits wide; a larger one is held at 0xFFFFFFFF instead of
        // losing its high bits.
        precision = static_cast<std::uint32_t>(std::min<SQLULEN>(size, 0xFFFFFFFFu));
        scale = digits;
        nullable = null_flag;
    }
    return code(r);
}

// Binds a private buffer in place of the caller's, since the driver writes UTF-8. The caller's
// buffer and indicator must stay valid until the column is bound anew, unbound or the statement is
// dropped.
std::int16_t OdbcModule::SQLBindCol(std::uint16_t statement, std::uint16_t column, std::int16_t c_type,
    char* buffer, std::int32_t length, std::int32_t* indicator)
{
    Handle* stmt = handle(statement, statement_handle);
    if (!stmt)
        return odbc::invalid_handle;
    // Only character data is taken, and a length of at least 1 leaves SQLFetch room for the
    // terminator.
    if (c_type != odbc::c_char || !buffer || length < 1 || !indicator)
        return odbc::error;
    auto b = std::make_unique<Binding>();
    b->column = column;
    b->buffer = buffer;
    b->length = length;
    b->indicator = indicator;
    // UTF-8 takes up to three bytes for a character that Windows-1252 keeps in one.
    b->host_buffer.assign(static_cast<std::size_t>(length) * 3 + 1, 0);
    SQLRETURN r = m_host->SQLBindCol(stmt->host, column, SQL_C_CHAR, b->host_buffer.data(),
        static_cast<SQLLEN>(b->host_buffer.size()), &b->host_indicator);
    if (SQL_SUCCEEDED(r)) {
        // The old binding of the column is freed only now, when the driver already points to the
        // new one. After a failure the new one is discarded and the old one stays in force.
        std::erase_if(stmt->bindings, [column](const auto& old) { return old->column == column; });
        stmt->bindings.push_back(std::move(b));
    }
    return code(r);
}

std::int16_t OdbcModule::SQLFetch(std::uint16_t statement)
{
    Handle* stmt = handle(statement, statement_handle);
    if (!stmt)
        return odbc::invalid_handle;
    SQLRETURN r = m_host->SQLFetch(stmt->host);
    // At the end of the rows or on an error the caller's buffers are left as they were.
    if (!SQL_SUCCEEDED(r))
        return code(r);
    for (const auto& b : stmt->bindings) {
        // A null value also empties the buffer, so text of an earlier row does not remain in it.
        if (b->host_indicator == SQL_NULL_DATA) {
            *b->indicator = odbc::null_data;
            b->buffer[0] = 0;
            continue;
        }
        // Leaves at least one byte for the terminator, and the indicator gets the length after the
        // cut. With a length of 5, "Müller" is 7 bytes in UTF-8 and 6 converted; the caller
        // receives "Müll" and 4.
        std::string text = ansi_of(b->host_buffer.data(), static_cast<std::size_t>(b->length));
        std::memcpy(b->buffer, text.data(), text.size());
        b->buffer[text.size()] = 0;
        *b->indicator = static_cast<std::int32_t>(text.size());
    }
    return code(r);
}

std::int16_t OdbcModule::SQLRowCount(std::uint16_t statement, std::int32_t& rows)
{
    rows = 0;
    Handle* stmt = handle(statement, statement_handle);
    if (!stmt)
        return odbc::invalid_handle;
    SQLLEN n = 0;
    SQLRETURN r = m_host->SQLRowCount(stmt->host, &n);
    // The host's count may be 64 bits wide and is held within 32 bits; a -1 for an unknown count
    // passes unchanged. The lower bound is written as a subtraction because 0x80000000 would be an
    // unsigned literal.
    rows = static_cast<std::int32_t>(std::clamp<SQLLEN>(n, -0x7FFFFFFF - 1, 0x7FFFFFFF));
    return code(r);
}

std::int16_t OdbcModule::SQLTransact(std::uint16_t environment, std::uint16_t connection, std::uint16_t type)
{
    Handle* env = handle(environment, environment_handle);
    Handle* dbc = handle(connection, connection_handle);
    if (!env)
        return odbc::invalid_handle;
    // With connection 0 a null handle is passed, which ODBC takes as every connection of the
    // environment.
    return code(m_host->SQLTransact(env->host, dbc ? dbc->host : SQL_NULL_HDBC, type));
}

// Fetches one pending error per call, so a caller repeats it until no_data comes back. Numbers
// that do not resolve are passed as null handles, which lets the caller name just the level it
// asks about.
std::int16_t OdbcModule::SQLError(std::uint16_t environment, std::uint16_t connection,
    std::uint16_t statement, std::string& state, std::int32_t& native, std::string& message,
    std::size_t message_capacity)
{
    state.clear();
    message.clear();
    native = 0;
    if (!m_host)
        return odbc::invalid_handle;
    Handle* env = handle(environment, environment_handle);
    Handle* dbc = handle(connection, connection_handle);
    Handle* stmt = handle(statement, statement_handle);
    // An SQLSTATE is five characters, plus the terminator.
    SQLCHAR state_buffer[6] = {};
    SQLINTEGER native_code = 0;
    SQLCHAR buffer[1024] = {};
    SQLSMALLINT length = 0;
    SQLRETURN r = m_host->SQLError(env ? env->host : SQL_NULL_HENV, dbc ? dbc->host : SQL_NULL_HDBC,
        stmt ? stmt->host : SQL_NULL_HSTMT, state_buffer, &native_code, buffer, sizeof buffer, &length);
    if (SQL_SUCCEEDED(r)) {
        state = reinterpret_cast<const char*>(state_buffer);
        native = native_code;
        message = ansi_of(reinterpret_cast<const char*>(buffer), message_capacity);
    }
    return code(r);
}

std::int16_t OdbcModule::SQLFreeStmt(std::uint16_t statement, std::uint16_t option)
{
    Handle* stmt = handle(statement, statement_handle);
    if (!stmt)
        return odbc::invalid_handle;
    SQLRETURN r = m_host->SQLFreeStmt(stmt->host, option);
    // The number is freed only when the driver manager has dropped the statement; after a refusal
    // it can still be used. Closing the cursor alone leaves the bindings in place for the next
    // result.
    if (option == SQL_DROP && SQL_SUCCEEDED(r))
        release_handle(statement);
    else if (option == SQL_UNBIND)
        stmt->bindings.clear();
    return code(r);
}

// The connection keeps its number and can be connected again; SQLFreeConnect is what ends it.
std::int16_t OdbcModule::SQLDisconnect(std::uint16_t connection)
{
    Handle* dbc = handle(connection, connection_handle);
    if (!dbc)
        return odbc::invalid_handle;
    // Statements still open on the connection go with it.
    for (std::size_t i = 0; i < m_handles.size(); ++i) {
        Handle* h = m_handles[i].get();
        if (h && h->kind == statement_handle && h->parent == connection) {
            // The driver lets go of the statement before its entry, and with it the bound buffers,
            // is freed. This happens before the disconnect is tried, so the statements are gone
            // even if it then fails.
            m_host->SQLFreeStmt(h->host, SQL_DROP);
            m_handles[i].reset();
        }
    }
    return code(m_host->SQLDisconnect(dbc->host));
}

std::int16_t OdbcModule::SQLFreeConnect(std::uint16_t connection)
{
    Handle* dbc = handle(connection, connection_handle);
    if (!dbc)
        return odbc::invalid_handle;
    SQLRETURN r = m_host->SQLFreeConnect(dbc->host);
    // The driver manager refuses a connection that is still open. The number then stays valid, so
    // the program can disconnect and try again.
    if (SQL_SUCCEEDED(r))
        release_handle(connection);
    return code(r);
}

std::int16_t OdbcModule::SQLFreeEnv(std::uint16_t environment)
{
    Handle* env = handle(environment, environment_handle);
    if (!env)
        return odbc::invalid_handle;
    SQLRETURN r = m_host->SQLFreeEnv(env->host);
    // An environment that still has connections is refused and likewise keeps its number.
    if (SQL_SUCCEEDED(r))
        release_handle(environment);
    return code(r);
}

// ---------------------------------------------------------------------------------------------

std::string mask_connection_secrets(std::string_view text)
{
    // Copies the text piece by piece and replaces only password values: "DSN=a;PWD=x;UID=b"
    // becomes "DSN=a;PWD=***;UID=b".
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A key starts the text or follows ";" (blanks allowed before it).
        std::size_t key_start = i;
        while (key_start < text.size() && text[key_start] == ' ')
            ++key_start;
        std::size_t equals = text.find('=', key_start);
        std::size_t semicolon = text.find(';', key_start);
        // A piece without "=" before its ";" is copied as it stands, ";" included. This branch
        // also copies the ";" that ends a value, since the next round starts on it.
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        // Blanks around the key do not count in the comparison but stay in the output: "PWD =x"
        // gives "PWD =***".
        std::string_view key = text.substr(key_start, equals - key_start);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        out.append(text.substr(i, equals + 1 - i));
        // A braced value may hold ";".
        std::size_t value_end = equals + 1;
        if (value_end < text.size() && text[value_end] == '{') {
            // An unclosed brace takes the rest of the text as the value. In "PWD={a;b};UID=c" the
            // search for ";" starts after the brace, so the result is "PWD=***;UID=c".
            std::size_t close = text.find('}', value_end);
            value_end = close == std::string_view::npos ? text.size() : close + 1;
        }
        std::size_t end = text.find(';', value_end);
        if (end == std::string_view::npos)
            end = text.size();
        if (same_ascii_name(key, "PWD") || same_ascii_name(key, "PASSWORD"))
            out.append("***");
        else
            out.append(text.substr(equals + 1, end - equals - 1));
        i = end;
    }
    return out;
}

} // namespace zorv
