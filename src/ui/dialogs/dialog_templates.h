#pragma once
// The runtime's own dialog resources: the input, edit-box and list dialogs and the six file
// and directory dialogs, in dialog units.

#include "platform/user/dialogs/dialog_manager.h"

#include <vector>

namespace zorv {

std::vector<DialogTemplate> builtin_dialog_templates();

} // namespace zorv
