/*
 * Turns the bytes of a RIFF/WAVE file into a format and a view of its samples, then gives out
 * frames as 16-bit pairs. read_wave walks the chunks in file order, has read_format check the fmt
 * chunk and ends at the first data chunk, so whatever follows that one is not looked at. No
 * samples are copied: the span in the result points into the caller's bytes, which must outlive
 * it. wave_frame relies on the checks made while reading and tests neither the index nor the
 * format.
 */
#include "media/wave_file.h"

#include <algorithm>
#include <cstring>

namespace zorv {

namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_extensible = 0xFFFE;
// The sub-format of an extensible header that says PCM: 00000001-0000-0010-8000-00AA00389B71.
constexpr std::uint8_t pcm_subformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool id_is(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::optional<WaveFormat> read_format(std::span<const std::uint8_t> body)
{
    if (body.size() < 16)
        return std::nullopt;
    const std::uint8_t* p = body.data();
    const std::uint16_t tag = u16(p);
    WaveFormat f;
    f.channels = u16(p + 2);
    // Capped at 2^30 so that the conversion to int cannot give a negative number; the range check
    // below then refuses it.
    f.rate_hz = static_cast<int>(std::min<std::uint32_t>(u32(p + 4), 1u << 30));
    const std::uint32_t byte_rate = u32(p + 8);
    f.block_align = u16(p + 12);
    f.bits = u16(p + 14);
    if (tag == format_extensible) {
        // cbSize >= 22: valid bits, channel mask, sub-format.
        if (body.size() < 40 || u16(p + 16) < 22 || u16(p + 18) != f.bits
            || std::memcmp(p + 24, pcm_subformat, 16) != 0)
            return std::nullopt;
    } else if (tag != format_pcm) {
        return std::nullopt;
    }
    if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16)
        || f.rate_hz < 8000 || f.rate_hz > 192000)
        return std::nullopt;
    // The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a
    // block_align of 2 * 16 / 8 = 4 and a byte rate of 176400. This also keeps block_align above
    // 0, which the divisions in read_wave and frames() need.
    if (f.block_align != f.channels * f.bits / 8
        || byte_rate != static_cast<std::uint32_t>(f.rate_hz) * static_cast<std::uint32_t>(f.block_align))
        return std::nullopt;
    return f;
}

// One channel of one frame as a signed 16-bit sample.
int sample_at(const WaveSound& s, std::size_t frame, int channel)
{
    const std::uint8_t* p = s.data.data() + frame * static_cast<std::size_t>(s.format.block_align)
        + static_cast<std::size_t>(channel * s.format.bits / 8);
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    if (s.format.bits == 8)
        return (static_cast<int>(p[0]) - 128) * 256;
    return static_cast<std::int16_t>(u16(p));
}

} // namespace

std::optional<WaveSound> read_wave(std::span<const std::uint8_t> file)
{
    if (file.size() < 12 || !id_is(file.data(), "RIFF") || !id_is(file.data() + 8, "WAVE"))
        return std::nullopt;
    std::optional<WaveFormat> format;
    std::uint64_t at = 12;
    const std::uint64_t end = file.size();
    while (at + 8 <= end) {
        const std::uint8_t* header = file.data() + at;
        const std::uint64_t claimed = u32(header + 4);
        const std::uint64_t start = at + 8;
        // A chunk that claims more than is left is cut to the bytes there, so a truncated data
        // chunk still gives its sound. The loop condition keeps end - start from going below 0.
        const std::uint64_t available = std::min(claimed, end - start);
        const auto body = file.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(available));
        if (id_is(header, "fmt ")) {
            if (format || claimed < 16)
                return std::nullopt;
            format = read_format(body);
            if (!format)
                return std::nullopt;
        } else if (id_is(header, "data")) {
            if (!format)
                return std::nullopt;
            WaveSound s;
            s.format = *format;
            // Drops an incomplete last frame: 10 bytes with a block_align of 4 give 8.
            const std::size_t whole = body.size() / static_cast<std::size_t>(format->block_align)
                * static_cast<std::size_t>(format->block_align);
            s.data = body.first(whole);
            return s;
        }
        // Steps by the claimed size, not the cut one, plus the pad byte: a body at 20 claiming 5
        // bytes leads to 26. An overlong claim ends the loop, and 64 bits keep the sum from
        // wrapping.
        at = start + claimed + (claimed & 1);
    }
    return std::nullopt;
}

void wave_frame(const WaveSound& sound, std::size_t index, int& left, int& right)
{
    left = sample_at(sound, index, 0);
    right = sound.format.channels == 2 ? sample_at(sound, index, 1) : left;
}

} // namespace zorv
