#pragma once
// The sound statements (TONE, NOTE, MUSIC, PLAYSOUND), @MCI$ and &MCIERROR.

#include "core/interpreter.h"

namespace zorv {

void register_sound_handlers(HandlerTables& tables);

} // namespace zorv
