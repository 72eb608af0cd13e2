#include "ui/ui_handlers.h"
namespace zorv {
void register_window_statements(HandlerTables&) {}
} // namespace zorv
