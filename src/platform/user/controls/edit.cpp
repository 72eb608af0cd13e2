#include "platform/user/controls/control.h"

namespace zorv {

void RegisterEditClass(WindowManager&) {}

} // namespace zorv
