#include "platform/user/controls/control.h"

namespace zorv {

void RegisterButtonClass(WindowManager&) {}

} // namespace zorv
