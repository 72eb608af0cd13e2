// The wave reader on the real files of tests/fixtures/wav and on small made-up files that
// each break one rule.

#include "media/wave_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zorv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds read_wave with fixture files and with files put together in memory, then checks whether
// each is accepted, its format, its frame count and the samples that wave_frame delivers. The
// made-up files are built from the inside out: fmt() makes a format body, chunk() adds an id and a
// size, and riff() wraps the chunks in the outer header. The sizes and derived fields can be set
// apart from the real content, so a case can break one rule and leave the rest consistent.
Bytes read_fixture(const std::string& name)
{
    // A file that cannot be opened yields no bytes, which the test catches before it calls the
    // reader.
    std::ifstream f(std::string(ZORV_SOURCE_DIR) + "/tests/fixtures/wav/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Low byte first, as RIFF stores its numbers: 8000 (0x1F40) becomes 40 1F 00 00.
void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters of id, so "fmt " needs its trailing space. claimed is written as
// given and never compared with the body, which lets a case lie about the size.
void chunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t claimed, bool pad = true)
{
    b.insert(b.end(), id, id + 4);
    put32(b, claimed);
    b.insert(b.end(), body.begin(), body.end());
    // The padding byte after an odd body is not counted in the chunk's size. Passing pad as false
    // ends the file right after the body.
    if (pad && (body.size() & 1))
        b.push_back(0);
}
// Builds the 16-byte PCM format body. The two deltas falsify the block align and the byte rate
// separately; with both at 0, mono at 8000 Hz and 16 bits gives an align of 2 and a byte rate of
// 16000.
Bytes fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, int align_delta = 0,
    int rate_delta = 0)
{
    Bytes f;
    put16(f, 1);
    put16(f, channels);
    put32(f, rate);
    // Integer division: 12 bits in mono give 1 byte, not 1.5.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8 + align_delta);
    put32(f, rate * static_cast<std::uint32_t>(channels * bits / 8) + static_cast<std::uint32_t>(rate_delta));
    put16(f, align);
    put16(f, bits);
    return f;
}
Bytes riff(const Bytes& chunks)
{
    Bytes b = {'R', 'I', 'F', 'F'};
    // The size counts the four letters of WAVE and the chunks, but not the 8 bytes before them.
    // For a 16-byte fmt and an 8-byte data chunk that is 4 + 24 + 16 = 44, in a file of 52 bytes.
    put32(b, static_cast<std::uint32_t>(chunks.size() + 4));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

TEST(WaveFile, FixturesAreReadOrRefused)
{
    struct Case {
        const char* file;
        // When this is false the numbers after it are not looked at.
        bool accepted;
        int channels, rate, bits;
        std::size_t frames;
    };
    const Case cases[] = {
        {"cpython/pluck-pcm8.wav", true, 2, 11025, 8, 3307},
        {"cpython/pluck-pcm16.wav", true, 2, 11025, 16, 3307},
        {"go-audio/8bit.wav", true, 1, 44100, 8, 88200},
        {"go-audio/listinfo.wav", true, 1, 44100, 16, 88200},
        {"hound/pcmwaveformat-8bit-44100Hz-mono.wav", true, 1, 44100, 8, 4},
        {"hound/pcmwaveformat-16bit-44100Hz-mono.wav", true, 1, 44100, 16, 4},
        {"hound/pcmwaveformat-16bit-44100Hz-mono-extra.wav", true, 1, 44100, 16, 4},
        {"hound/waveformatex-16bit-44100Hz-stereo.wav", true, 2, 44100, 16, 4},
        // The RIFF size claims 16478 bytes in a file of 50: what is there is read.
        {"hound/waveformatex-8bit-11025Hz-mono.wav", true, 1, 11025, 8, 4},
        // An extensible header whose sub-format is PCM.
        {"hound/pop.wav", true, 1, 44100, 16, 100},
        {"hound/waveformatex-ieeefloat-44100Hz-mono.wav", false, 0, 0, 0, 0},
        {"hound/waveformatextensible-24bit-192kHz-mono.wav", false, 0, 0, 0, 0},
        {"hound/nonstandard-01.wav", false, 0, 0, 0, 0},
        {"broken/hound-fuzz/crash-24728523ef4be15c838293b676f6853e73723bf4.wav", false, 0, 0, 0, 0},
        {"broken/hound-fuzz/crash-b8447179832529c48f9c6bf17feab6337bbc78ea.wav", false, 0, 0, 0, 0},
        {"broken/hound-fuzz/crash-cbd757427cea12bd8a21f86cd8cf74d98ce56bee.wav", false, 0, 0, 0, 0},
        {"broken/hound-fuzz/crash-e5471f5b58397287b509db7d026e95f1724454f5.wav", false, 0, 0, 0, 0},
        {"broken/hound-fuzz/crash-e879de4eb4d206c59e21f0e01def16457af80fdc.wav", false, 0, 0, 0, 0},
        {"broken/hound-fuzz/oom-48ae4cd061ff8578ad3f23dc87624bd365cf5216.wav", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = read_fixture(c.file);
        // A failed ASSERT leaves the whole test, so the files after it in the table are not tried.
        ASSERT_FALSE(bytes.empty());
        auto w = read_wave(bytes);
        ASSERT_EQ(w.has_value(), c.accepted);
        if (!w)
            continue;
        EXPECT_EQ(w->format.channels, c.channels);
        EXPECT_EQ(w->format.rate_hz, c.rate);
        EXPECT_EQ(w->format.bits, c.bits);
        EXPECT_EQ(w->frames(), c.frames);
    }
}

TEST(WaveFile, ChunkRules)
{
    // Eight bytes make four frames both in 16-bit mono and in 8-bit stereo.
    const Bytes four_frames = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        Bytes file;
        std::size_t frames; // 0: refused
    };
    auto with = [&](auto build) {
        Bytes c;
        build(c);
        return riff(c);
    };
    // Mono at 8000 Hz and 16 bits is the base that most cases alter in one point. Where data
    // claims 4000 bytes, only 5 are there: two whole frames are read and the odd byte is dropped.
    // The size 0xFFFFFFFF is odd, so adding its padding byte in 32 bits would wrap to 0 and a
    // reader would stay in place.
    const Case cases[] = {
        {"plain", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 8000, 16), 16); chunk(c, "data", four_frames, 8); }), 4},
        {"odd chunk padded", with([&](Bytes& c) {
             // The chunk claims 3 bytes but takes up 4. A reader that skipped only 3 would look
             // for the next id one byte too early.
             chunk(c, "junk", {9, 9, 9}, 3);
             chunk(c, "fmt ", fmt(2, 22050, 8), 16);
             chunk(c, "data", four_frames, 8);
         }), 4},
        {"data claims more than there is", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 8000, 16), 16); chunk(c, "data", {1, 2, 3, 4, 5}, 4000, false); }), 2},
        {"data before fmt", with([&](Bytes& c) { chunk(c, "data", four_frames, 8); chunk(c, "fmt ", fmt(1, 8000, 16), 16); }), 0},
        {"no data", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 8000, 16), 16); }), 0},
        {"fmt of 14 bytes", with([&](Bytes& c) {
             Bytes f = fmt(1, 8000, 16);
             // Cuts off the bits field. The claimed size is 14 as well, so the chunk is whole and
             // only its length breaks the rule.
             f.resize(14);
             chunk(c, "fmt ", f, 14);
             chunk(c, "data", four_frames, 8);
         }), 0},
        {"fmt cut off by the file's end", riff([&] { Bytes c; chunk(c, "fmt ", {1, 0, 1, 0}, 16); return c; }()), 0},
        {"block align wrong", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 8000, 16, 1), 16); chunk(c, "data", four_frames, 8); }), 0},
        {"byte rate wrong", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 8000, 16, 0, 2), 16); chunk(c, "data", four_frames, 8); }), 0},
        {"rate 7999", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 7999, 16), 16); chunk(c, "data", four_frames, 8); }), 0},
        {"rate 192001", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 192001, 16), 16); chunk(c, "data", four_frames, 8); }), 0},
        {"three channels", with([&](Bytes& c) { chunk(c, "fmt ", fmt(3, 8000, 8), 16); chunk(c, "data", four_frames, 8); }), 0},
        {"12 bits", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 8000, 12), 16); chunk(c, "data", four_frames, 8); }), 0},
        {"two fmt chunks", with([&](Bytes& c) {
             // Both format chunks are valid and equal, so the repetition alone causes the refusal.
             chunk(c, "fmt ", fmt(1, 8000, 16), 16);
             chunk(c, "fmt ", fmt(1, 8000, 16), 16);
             chunk(c, "data", four_frames, 8);
         }), 0},
        {"a chunk of 4 GB", with([&](Bytes& c) { chunk(c, "fmt ", fmt(1, 8000, 16), 16); chunk(c, "junk", {}, 0xFFFFFFFF); }), 0},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = read_wave(c.file);
        EXPECT_EQ(w ? w->frames() : 0, c.frames);
        if (w) {
            // The sample data points into the caller's bytes, so its end must not pass the file's
            // end, whatever size the data chunk claims. The file's bytes must also outlive the
            // result.
            EXPECT_LE(w->data.data() + w->data.size(), c.file.data() + c.file.size());
        }
    }
}

TEST(WaveFile, FramesAsSigned16BitStereo)
{
    // Returns left and right in turn for each frame, and an empty list if the file is refused.
    auto frames_of = [](const Bytes& file) {
        std::vector<int> out;
        auto w = read_wave(file);
        for (std::size_t i = 0; w && i < w->frames(); ++i) {
            int l = 0, r = 0;
            wave_frame(*w, i, l, r);
            out.push_back(l);
            out.push_back(r);
        }
        return out;
    };
    // 8-bit samples are unsigned with their middle at 0x80, so each becomes (value - 128) * 256:
    // 0x80 gives 0, 0xFF gives 32512 and 0x00 gives -32768. The single channel goes to both sides.
    // The body of 3 bytes is padded to 4, and the padding must not show up as a fourth frame.
    Bytes mono8;
    chunk(mono8, "fmt ", fmt(1, 8000, 8), 16);
    chunk(mono8, "data", {0x80, 0xFF, 0x00}, 3);
    EXPECT_EQ(frames_of(riff(mono8)), (std::vector<int>{0, 0, 127 * 256, 127 * 256, -32768, -32768}));
    // 16-bit samples are signed, low byte first, and pass through unscaled: 00 80 is -32768 and FF
    // 7F is 32767. The 8 bytes hold two frames, left before right.
    Bytes stereo16;
    chunk(stereo16, "fmt ", fmt(2, 8000, 16), 16);
    chunk(stereo16, "data", {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}, 8);
    EXPECT_EQ(frames_of(riff(stereo16)), (std::vector<int>{1, -1, -32768, 32767}));
}

} // namespace
} // namespace zorv
