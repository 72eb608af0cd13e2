#pragma once
// The SOUND module's exports for programs that declare the voice driver's functions
// themselves; they reach the same driver as TONE, NOTE and MUSIC.

#include "platform/kernel/modules.h"

#include <vector>

namespace zorv {

std::vector<BuiltinExport> sound_exports();

} // namespace zorv
