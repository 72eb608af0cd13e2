#pragma once
// SQL from scripts: one connection per run to a data source of the ODBC driver manager
// ("ODBC.DLL"), statements executed one at a time, result sets formatted as text on the
// console, into the item list or into the file "SQL.DAT".

#include "core/interpreter.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

void register_odbc_handlers(HandlerTables& tables);

// The display width of a result column from its SQL type and precision (before the column
// name may widen it).
int odbc_display_width(int sql_type, std::uint32_t precision);

// A connection string with the database file of an SQLite driver found through the drive
// mapping: `resolve` gives the host path of a DOS name, or nothing when it does not resolve
// (then the whole string does not resolve). Other strings come back unchanged.
std::optional<std::string> map_connection_string(std::string_view connection,
    const std::function<std::optional<std::string>(std::string_view dos_name)>& resolve);

} // namespace zorv
