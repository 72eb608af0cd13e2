#include "platform/user/controls/control.h"

namespace zorv {

void RegisterScrollBarClass(WindowManager&) {}

} // namespace zorv
