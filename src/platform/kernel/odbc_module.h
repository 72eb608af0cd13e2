#pragma once
// The built-in module "ODBC.DLL": the 16 entry points of the ODBC driver-manager API a
// 16-bit program calls, over the host's driver manager (unixODBC, loaded when the module is
// first loaded). Handles are 16-bit numbers of this module's own table; texts cross in
// Windows-1252 and reach the drivers in UTF-8. Without a host driver manager the module is
// not there.

#include "platform/kernel/modules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

namespace odbc {
// Return codes, types and options of the API, as 16-bit programs see them.
inline constexpr std::int16_t success = 0;
inline constexpr std::int16_t success_with_info = 1;
inline constexpr std::int16_t no_data = 100;
inline constexpr std::int16_t error = -1;
inline constexpr std::int16_t invalid_handle = -2;
inline constexpr std::int32_t null_data = -1;
inline constexpr std::int16_t c_char = 1;
inline constexpr std::uint16_t driver_complete = 1;
inline constexpr std::uint16_t driver_prompt = 2;
inline constexpr std::uint16_t commit = 0;
inline constexpr std::uint16_t drop = 1;
} // namespace odbc

class HostOdbc;

class OdbcModule final : public BuiltinModule {
public:
    // Chooses a data source for a connection without a connection string: the names (and
    // descriptions) the driver manager knows; the chosen name, or nothing when cancelled.
    using SourcePrompt = std::function<std::optional<std::string>(
        const std::vector<std::string>& names, const std::vector<std::string>& descriptions)>;

    // `enabled` false: the module is never there (a machine without a driver manager).
    explicit OdbcModule(bool enabled);
    ~OdbcModule() override;

    std::string_view name() const override { return "ODBC"; }
    bool available() override;
    const void* find_export(std::string_view export_name) const override;

    void set_source_prompt(SourcePrompt prompt) { m_prompt = std::move(prompt); }

    std::int16_t SQLAllocEnv(std::uint16_t& environment);
    std::int16_t SQLAllocConnect(std::uint16_t environment, std::uint16_t& connection);
    // `completion`: driver_complete or driver_prompt; an empty connection string with
    // driver_prompt asks the source prompt for a data source.
    std::int16_t SQLDriverConnect(std::uint16_t connection, std::uint16_t window,
        std::string_view connection_string, std::string& completed, std::uint16_t completion);
    std::int16_t SQLAllocStmt(std::uint16_t connection, std::uint16_t& statement);
    std::int16_t SQLExecDirect(std::uint16_t statement, std::string_view sql);
    std::int16_t SQLNumResultCols(std::uint16_t statement, std::int16_t& columns);
    // The column's name (at most name_capacity - 1 characters), SQL type, precision, scale,
    // nullability.
    std::int16_t SQLDescribeCol(std::uint16_t statement, std::uint16_t column, std::string& name,
        std::size_t name_capacity, std::int16_t& sql_type, std::uint32_t& precision,
        std::int16_t& scale, std::int16_t& nullable);
    // Binds a character buffer of `length` bytes; after each fetch the buffer holds the
    // value's text (Windows-1252, zero-terminated, cut to fit) and `indicator` its length or
    // null_data. Buffer and indicator must stay valid until the statement is dropped.
    std::int16_t SQLBindCol(std::uint16_t statement, std::uint16_t column, std::int16_t c_type,
        char* buffer, std::int32_t length, std::int32_t* indicator);
    std::int16_t SQLFetch(std::uint16_t statement);
    std::int16_t SQLRowCount(std::uint16_t statement, std::int32_t& rows);
    std::int16_t SQLTransact(std::uint16_t environment, std::uint16_t connection, std::uint16_t type);
    // The next diagnostic of the most specific handle given (0 for none): its state, native
    // code and message (at most message_capacity - 1 characters).
    std::int16_t SQLError(std::uint16_t environment, std::uint16_t connection, std::uint16_t statement,
        std::string& state, std::int32_t& native, std::string& message, std::size_t message_capacity);
    std::int16_t SQLFreeStmt(std::uint16_t statement, std::uint16_t option);
    std::int16_t SQLDisconnect(std::uint16_t connection);
    std::int16_t SQLFreeConnect(std::uint16_t connection);
    std::int16_t SQLFreeEnv(std::uint16_t environment);

private:
    struct Binding;
    struct Handle;
    Handle* handle(std::uint16_t number, int kind);
    std::uint16_t add_handle(int kind, void* host, std::uint16_t parent);
    void release_handle(std::uint16_t number);

    bool m_enabled;
    std::unique_ptr<HostOdbc> m_host;
    bool m_host_tried = false;
    SourcePrompt m_prompt;
    std::vector<std::unique_ptr<Handle>> m_handles; // index + 1 is the 16-bit handle
};

// Hides the values of password keys (PWD, PASSWORD) of a connection string or of a text
// that quotes one: "PWD=geheim;" becomes "PWD=***;".
std::string mask_connection_secrets(std::string_view text);

} // namespace zorv
