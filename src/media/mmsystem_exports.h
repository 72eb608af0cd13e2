#pragma once
// The exports of the built-in MMSYSTEM module that play sounds and send MCI command strings:
// they reach the program's sound state, so the runtime adds them to the module itself.

#include "platform/kernel/modules.h"

namespace zorv {

// Adds sndPlaySound, mciSendString and mciGetErrorString to the module (once).
void add_mmsystem_exports(ExportTableModule& mmsystem);

} // namespace zorv
