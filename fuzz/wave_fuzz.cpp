// Fuzz target of the wave reader: any bytes are read as a wave file; an accepted sound must
// convert to the mixer's samples without reading outside the input.

#include "media/wave_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto sound = zorv::read_wave(std::span<const std::uint8_t>(data, size));
    if (!sound)
        return 0;
    // A bounded part, so a long sound does not slow the fuzzer down.
    const std::size_t frames = std::min<std::size_t>(sound->frames(), 4096);
    for (int rate : {8000, 44100, 48000})
        (void)zorv::wave_to_stereo(*sound, frames / 3, frames, rate);
    return 0;
}
