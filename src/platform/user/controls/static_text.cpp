#include "platform/user/controls/control.h"

namespace zorv {

void RegisterStaticClass(WindowManager&) {}

} // namespace zorv
