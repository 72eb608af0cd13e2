#include "platform/user/controls/control.h"

namespace zorv {

void RegisterComboBoxClass(WindowManager&) {}

} // namespace zorv
