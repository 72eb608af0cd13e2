#include "ui/ui_handlers.h"
namespace zorv {
void register_menu_statements(HandlerTables&) {}
} // namespace zorv
