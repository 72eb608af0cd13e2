#pragma once
// What the sound statements keep for the whole run: the music player's settings, the last
// MCI error, the sound of sndPlaySound and the MCI's open devices.

#include "core/interpreter.h"
#include "media/mci.h"
#include "media/music_string.h"

#include <cstdint>

namespace zorv {

struct SoundState : Module {
    MusicSettings music;
    std::int32_t last_mci_error = 0;
    int played_stream = 0; // the mixer's stream of sndPlaySound, 0 when none
    Mci mci;

    // Nothing plays on after the program: the devices are closed and the voice is silenced.
    void on_end(Interpreter& in, int) override;
};

inline SoundState& sound_state(Interpreter& in) { return in.module<SoundState>(); }

} // namespace zorv
