// The voice driver and its mixer: the square wave's frequency, the order of the queue, and
// waits that end when the audio device stops taking samples.

#include "platform/sound/sound_mixer.h"
#include "support/test_interpreter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zorv {
namespace {

// Sign changes of the left channel.
int zero_crossings(const std::vector<std::int16_t>& stereo)
{
    int n = 0;
    // Samples are interleaved, so steps of two stay on the left channel. Zero counts as positive,
    // and an empty vector gives 0.
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i] < 0) != (stereo[i - 2] < 0))
            ++n;
    return n;
}

TEST(SoundMixer, PlaysTonesInOrderAsSquareWaves)
{
    SoundMixer m;
    // The rate has to be set before anything is pushed: a mixer without one finishes each tone at
    // once.
    m.set_rate(44100);
    m.push_tone(440, 44100);
    m.push_tone(20000, 4410); // the rest tone: silence
    m.push_tone(1000, 22050);
    EXPECT_EQ(m.tones_pending(), 3u);
    std::vector<std::int16_t> out(2 * 44100);
    m.render(out.data(), 44100, 44100);
    // 440 periods in one second change sign twice each; the tolerance allows for the edges.
    EXPECT_NEAR(zero_crossings(out), 880, 2);
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(std::abs(out[0]), SoundMixer::tone_amplitude);
    // The render used up the first tone exactly, so it no longer counts as pending.
    EXPECT_EQ(m.tones_pending(), 2u);
    std::vector<std::int16_t> rest(2 * 4410);
    m.render(rest.data(), 4410, 44100);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), 0), static_cast<long>(rest.size()));
    std::vector<std::int16_t> tail(2 * 22050);
    m.render(tail.data(), 22050, 44100);
    EXPECT_NEAR(zero_crossings(tail), 1000, 2);
    EXPECT_EQ(m.tones_pending(), 0u);
}

// A sound of `values` (mono) at `rate`.
struct Ramp final : SampleSource {
    std::vector<int> values;
    // Half the device rate used in these tests, so each source frame spans two output frames.
    int rate = 22050;
    std::size_t frames() const override { return values.size(); }
    int rate_hz() const override { return rate; }
    void frame(std::size_t i, int& l, int& r) const override { l = r = values[i]; }
};

TEST(SoundMixer, StreamsAreConvertedToTheDeviceRateAndLoop)
{
    SoundMixer m;
    m.set_rate(44100);
    auto ramp = std::make_shared<Ramp>();
    // Each value is 1000 times its index, so an output sample shows the position it was read from:
    // 1500 is frame 1.5.
    ramp->values = {0, 1000, 2000, 3000, 4000};
    // The end is exclusive: frames 1, 2 and 3 play, six output frames in all, and the last two of
    // the eight are silent. Frame 3 is held rather than blended with frame 4, outside the range.
    const int once = m.add_stream(ramp, 1, 4, false);
    std::vector<std::int16_t> out(2 * 8);
    m.render(out.data(), 8, 44100);
    // Frames 1..3 at half the rate: each twice, the ones between interpolated.
    EXPECT_EQ(out, (std::vector<std::int16_t>{1000, 1000, 1500, 1500, 2000, 2000, 2500, 2500, 3000,
                       3000, 3000, 3000, 0, 0, 0, 0}));
    EXPECT_FALSE(m.stream_active(once));
    // A finished stream still answers its position, which is the end of its range.
    EXPECT_EQ(m.stream_position(once), 4u);
    const int looped = m.add_stream(ramp, 3, 5, true);
    m.render(out.data(), 8, 44100);
    // Index 8 is the left sample of the fifth output frame. The two looped source frames fill
    // four, so the loop has just begun again.
    EXPECT_EQ(out[8], 3000); // frame 3 again after 3, 3.5, 4, 4.5
    EXPECT_TRUE(m.stream_active(looped));
    m.remove_stream(looped);
    EXPECT_FALSE(m.stream_active(looped));
}

TEST(SoundMixer, WithoutADeviceEverythingIsPlayedAtOnce)
{
    SoundMixer m;
    m.push_tone(440, 1000);
    EXPECT_EQ(m.tones_pending(), 0u);
    auto ramp = std::make_shared<Ramp>();
    ramp->values.assign(100, 5);
    // Even a looping stream counts as finished here, with its position at the end, so a program
    // waiting for it does not hang.
    const int id = m.add_stream(ramp, 0, 100, true);
    EXPECT_FALSE(m.stream_active(id));
    EXPECT_EQ(m.stream_position(id), 100u);
}

// An audio device that opens and then never asks for a sample.
class StalledAudio final : public HostBackend {
public:
    bool interactive() const override { return false; }
    bool frame_due() override { return false; }
    void present(Bitmap& screen, std::optional<Rect>, std::uint16_t) override { screen.take_dirty(); }
    void poll(std::vector<HostEvent>&) override {}
    void wait(int) override {}
    void set_title(const std::string&) override {}
    void beep() override {}
    // A positive rate reports an open device, but the source is never asked for samples, so queued
    // sound stays queued.
    int open_audio(AudioSource&) override { return 44100; }
};

TEST(SoundDriver, AStalledDeviceEndsTheWaitWithAWarning)
{
    for (const char* line : {"\xE3" "440,3760", "\xF2" "\"T60 L1 C\""}) { // TONE, MUSIC
        // Skips the token byte, which is not readable text, and leaves the operands in the trace.
        SCOPED_TRACE(line + 1);
        test::TestInterpreter t;
        t.platform.set_host(std::make_unique<StalledAudio>());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(t.run(test::compiled({line})), 0);
        // Ten seconds of sound would be queued; the stall ends the wait long before.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
        bool warned = false;
        for (const std::string& l : t.log())
            warned = warned || l.find("Fehler bei der Tonerzeugung!") != std::string::npos;
        EXPECT_EQ(warned, line[0] == '\xE3'); // TONE's wait reports, MUSIC's just ends
    }
}

TEST(SoundDriver, RefusesWhatItCannotPlay)
{
    test::TestInterpreter t;
    SoundDriver& s = t.platform.sound();
    // Refused because OpenSound has not been called yet.
    EXPECT_EQ(s.SetVoiceSound(1, 440 << 16, 10), sound_error::device_not_available);
    ASSERT_EQ(s.OpenSound(), 1);
    EXPECT_EQ(s.OpenSound(), sound_error::device_not_available);
    // The frequency is in 16.16 fixed point, whole hertz in the high word, so 440 << 16 is 440 Hz.
    EXPECT_EQ(s.SetVoiceSound(1, 440 << 16, -1), sound_error::bad_duration);
    EXPECT_EQ(s.SetVoiceSound(2, 440 << 16, 1), sound_error::device_not_available);
    EXPECT_EQ(s.SetVoiceNote(1, 85, 4, 0), sound_error::bad_note);
    EXPECT_EQ(s.SetVoiceNote(1, 10, 0, 0), sound_error::bad_length);
    EXPECT_EQ(s.SetVoiceNote(1, 10, 4, 4), sound_error::bad_dots);
    // Tempo 31 is refused, while 32 appears among the durations in the last test.
    EXPECT_EQ(s.SetVoiceAccent(1, 31, 255, accent_mode::normal, 0), sound_error::bad_tempo);
    EXPECT_EQ(s.SetVoiceAccent(1, 120, 255, 3, 0), sound_error::bad_mode);
    EXPECT_EQ(s.WaitSoundState(7), sound_error::bad_state);
    // No size limit: a long queue is taken whole.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(s.SetVoiceSound(1, 440 << 16, 1), 0);
    // The 5000 tones are still queued before StartSound, so the status is 0; it turns to 1 once
    // the queue has drained.
    EXPECT_EQ(s.GetThresholdStatus(), 0);
    EXPECT_EQ(s.StartSound(), 0);
    EXPECT_EQ(s.WaitSoundState(voice_state::queue_empty), 0);
    EXPECT_EQ(s.GetThresholdStatus(), 1);
    s.CloseSound();
}

TEST(SoundDriver, NoteDurationsInIntegers)
{
    struct Case {
        int tempo, length, dots, units;
    };
    // A whole note is 376 * 240 / tempo units, divided by the length. Tempo 120 and length 4 give
    // 90240 / 480 = 188; one dot makes it 282 and two 329. Fractions are cut: 2820 * 1.875 =
    // 5287.5 becomes 5287, and 90240 / 65025 becomes 1.
    const Case cases[] = {{120, 4, 0, 188}, {120, 4, 1, 282}, {120, 4, 2, 329}, {235, 1, 0, 384},
        {32, 1, 3, 5287}, {255, 255, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(SoundDriver::note_duration(c.tempo, c.length, c.dots), c.units)
            << c.tempo << " " << c.length << " " << c.dots;
}

} // namespace
} // namespace zorv
