#include "platform/user/controls/control.h"

namespace zorv {

void RegisterListBoxClass(WindowManager&) {}

} // namespace zorv
