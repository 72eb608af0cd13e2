#pragma once
// The wave-file reader: RIFF/WAVE with PCM samples of 8 or 16 bits, mono or stereo, 8000 to
// 192000 Hz. Chunk sizes are claims: everything is read within the bytes really there. A fmt
// chunk of at least 16 bytes must come before the data chunk; odd chunks are padded. Anything
// else is refused, as a missing file is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zorv {

struct WaveFormat {
    int channels = 0;
    int rate_hz = 0;
    int bits = 0;
    int block_align = 0; // bytes of one frame
};

struct WaveSound {
    WaveFormat format;
    std::span<const std::uint8_t> data; // whole frames only, within the file's bytes
    std::size_t frames() const { return data.size() / static_cast<std::size_t>(format.block_align); }
};

std::optional<WaveSound> read_wave(std::span<const std::uint8_t> file);

// Frame `index` (below frames()) as signed 16-bit samples; a mono sound gives its sample on
// both sides.
void wave_frame(const WaveSound& sound, std::size_t index, int& left, int& right);

} // namespace zorv
