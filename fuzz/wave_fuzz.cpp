// Fuzz target of the wave reader: any bytes are read as a wave file; every frame of an
// accepted sound must be read without reading outside the input.

#include "media/wave_file.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto sound = zorv::read_wave(std::span<const std::uint8_t>(data, size));
    if (!sound)
        return 0;
    long sum = 0;
    for (std::size_t i = 0; i < sound->frames(); ++i) {
        int left = 0, right = 0;
        zorv::wave_frame(*sound, i, left, right);
        sum += left - right;
    }
    return sum == 1 ? 0 : 0;
}
