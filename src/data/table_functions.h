#pragma once
// The script's view of the table engine: eight numbered tables, one of them current, the
// table functions and statements, and the system variables of the current table.

#include "core/interpreter.h"
#include "data/dbase_table.h"

#include <array>
#include <memory>

namespace zorv {

struct TableState : Module {
    // The tables' files go through the platform's DOS file system (set up on first use).
    std::unique_ptr<EngineFileSystem> files;
    DbContext context;
    std::array<std::unique_ptr<Table>, 9> tables; // 1..8
    int current = 1;

    Table* current_table() { return tables[static_cast<std::size_t>(current)].get(); }
    // Every table still open is closed on every end of the program, so appended records and
    // changed index nodes reach their files.
    void on_end(Interpreter&, int) override;
    void close_files(Interpreter& in) override { on_end(in, 0); }
    void report_end_failure(Interpreter& in, const DbError& e);
};

TableState& table_state(Interpreter& in);

// The table functions and statements, the system variables of the current table, and the
// item-list statements they share with the dialogs.
void register_table_handlers(HandlerTables& tables);

} // namespace zorv
