#pragma once
// MMSYSTEM's sndPlaySound and the loading of wave files through the program's drives, shared
// with the MCI's waveaudio device.

#include "core/interpreter.h"
#include "media/wave_file.h"
#include "platform/sound/sound_mixer.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zorv {

// sndPlaySound's flags.
namespace snd {
inline constexpr unsigned async = 0x01;      // return while the sound plays
inline constexpr unsigned no_default = 0x02; // no default sound when the sound is not found
inline constexpr unsigned memory = 0x04;     // the name points at a sound in memory
inline constexpr unsigned loop = 0x08;       // again and again, until the next sound (async)
inline constexpr unsigned no_stop = 0x10;    // do not stop a sound that plays: fail instead
} // namespace snd

// A wave file read whole, with its sound within the bytes: what the mixer plays.
struct LoadedWave final : SampleSource {
    std::vector<std::uint8_t> bytes;
    WaveSound sound;

    std::size_t frames() const override { return sound.frames(); }
    int rate_hz() const override { return sound.format.rate_hz; }
    void frame(std::size_t index, int& left, int& right) const override { wave_frame(sound, index, left, right); }
};

// Reads the file `name` (ANSI, through the DOS drives and the current name mode) and its
// sound; nothing when it is missing, unreadable, too large or not a sound we can play.
std::shared_ptr<const LoadedWave> load_wave(Interpreter& in, std::string_view name);

// Waits until the mixer's stream `id` has played, or the audio device stops taking samples.
void wait_for_stream(Interpreter& in, int id);

// sndPlaySound: plays a WIN.INI [sounds] alias or a wave file; an empty name stops the
// sound that plays. Every call is logged as {"event":"wave","file":…,"flags":…}. False when
// the sound could not be played (the default sound of [sounds] may have played instead).
bool sndPlaySound(Interpreter& in, std::string_view name, unsigned flags);

// Stops the sound of sndPlaySound (the end of the program).
void stop_played_sound(Interpreter& in);

} // namespace zorv
