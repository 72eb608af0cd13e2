// The MCI's waveaudio device while a sound really plays: an audio device of the test's own
// takes samples only when the test says so, so positions and modes can be checked between
// commands.

#include "media/mci.h"
#include "media/sound_state.h"
#include "media/wave_player.h"
#include "platform/dos/host_drive.h"
#include "support/test_interpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zorv {
namespace {

class ManualAudio final : public HostBackend {
public:
    // Set while the device is open and null otherwise; play() can only work between open_audio()
    // and close_audio().
    AudioSource* source = nullptr;
    bool interactive() const override { return false; }
    bool frame_due() override { return false; }
    void present(Bitmap& screen, std::optional<Rect>, std::uint16_t) override { screen.take_dirty(); }
    void poll(std::vector<HostEvent>&) override {}
    void wait(int) override {}
    void set_title(const std::string&) override {}
    void beep() override {}
    // Keeps the source instead of starting a thread or a timer, so no sample is taken until play()
    // asks for it. The rate returned is the one play() renders at, and equals that of 8bit.wav, so
    // one device frame is one frame of the file.
    int open_audio(AudioSource& s) override
    {
        source = &s;
        return 44100;
    }
    void close_audio() override { source = nullptr; }
    void play(std::size_t frames)
    {
        // Two 16-bit samples for each frame, left and right; the samples themselves are thrown
        // away.
        std::vector<std::int16_t> out(frames * 2);
        ASSERT_TRUE(source);
        source->render(out.data(), frames, 44100);
    }
};

TEST(MciPlayback, ModesAndPositionsFollowThePlayingSound)
{
    test::TestInterpreter t;
    auto audio = std::make_unique<ManualAudio>();
    // The reference is taken before the pointer moves into the platform, which owns the device
    // from then on.
    ManualAudio& device = *audio;
    t.platform.set_host(std::move(audio));
    // go-audio/8bit.wav: 44100 Hz mono, 88200 frames (2 s).
    const std::filesystem::path fixtures = std::filesystem::path(ZORV_SOURCE_DIR) / "tests/fixtures/wav/go-audio";
    // Mounting the fixture directory as drive C lets the commands use DOS names: C:\8BIT.WAV finds
    // 8bit.wav.
    t.platform.dos().mount(dos::drive_c, std::make_unique<dos::HostDrive>(fixtures.string(), t.platform.oem()));
    Mci& mci = sound_state(t.in).mci;
    // An error becomes text of its own, so a failing command shows its number in the comparison
    // instead of an empty answer.
    auto send = [&](std::string_view command) {
        MciResult r = mci.mciSendString(t.in, command, 255);
        return r.error ? "error " + std::to_string(r.error) : r.answer;
    };
    struct Step {
        const char* command;
        const char* answer;
        std::size_t then_play = 0; // frames the device takes afterwards
    };
    // At 44100 frames a second, 22050 frames move the position by 500 ms. The frames taken after
    // pause and stop must not move it. Playing from 1500 leaves 22050 frames, so asking for 30000
    // runs past the end: the position stays at 2000 ms, or 88200 samples, and the mode becomes
    // stopped.
    const Step steps[] = {
        {"open C:\\8BIT.WAV alias w", "1"},
        {"status w length", "2000"},
        {"play w", "", 22050},
        {"status w mode", "playing"},
        {"status w position", "500"},
        {"pause w", "", 44100},
        {"status w mode", "paused"},
        {"status w position", "500"},
        {"resume w", "", 22050},
        {"status w position", "1000"},
        {"stop w", "", 22050},
        {"status w position", "1000"},
        {"status w mode", "stopped"},
        {"play w from 1500", "", 30000},
        {"status w position", "2000"},
        {"status w mode", "stopped"},
        {"set w time format samples", ""},
        {"status w position", "88200", 30000},
        {"status w mode", "stopped"},
        // At the end, play starts again from the start.
        {"play w to 44100", "", 44100},
        {"status w mode", "stopped"},
        {"status w position", "44100"},
        {"close w", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        // The answer is checked before the device takes its frames, so their effect shows only in
        // the steps that follow.
        EXPECT_EQ(send(s.command), s.answer);
        if (s.then_play)
            device.play(s.then_play);
    }
}

TEST(SndPlaySound, LoopsUntilStoppedAndNoStopLeavesItPlaying)
{
    test::TestInterpreter t;
    auto audio = std::make_unique<ManualAudio>();
    ManualAudio& device = *audio;
    // The device has to be in place before the first sound is started, or device.play() would find
    // no source.
    t.platform.set_host(std::move(audio));
    const std::filesystem::path fixtures = std::filesystem::path(ZORV_SOURCE_DIR) / "tests/fixtures/wav/go-audio";
    t.platform.dos().mount(dos::drive_c, std::make_unique<dos::HostDrive>(fixtures.string(), t.platform.oem()));
    SoundMixer& mixer = t.platform.sound().mixer();
    // The stream is looked up at every call, because each new sound may be played on another one.
    auto playing = [&] { return mixer.stream_active(sound_state(t.in).played_stream); };

    EXPECT_TRUE(sndPlaySound(t.in, "8BIT.WAV", snd::async | snd::loop));
    device.play(3 * 88200); // three times its length: it still plays
    EXPECT_TRUE(playing());
    // With no_stop a sound already playing wins: the call returns false and the loop goes on.
    EXPECT_FALSE(sndPlaySound(t.in, "LISTINFO.WAV", snd::async | snd::no_stop));
    EXPECT_TRUE(playing());
    EXPECT_TRUE(sndPlaySound(t.in, "", 0));
    EXPECT_FALSE(playing());
    // Without the loop flag the sound ends; a missing one plays nothing.
    EXPECT_TRUE(sndPlaySound(t.in, "8BIT.WAV", snd::async));
    // Exactly the length of the sound, 88200 frames, is enough to end it.
    device.play(88200);
    EXPECT_FALSE(playing());
    EXPECT_FALSE(sndPlaySound(t.in, "FEHLT.WAV", snd::async | snd::no_default));
    EXPECT_FALSE(playing());
}

TEST(SndPlaySound, SoundsOfWinIniAndTheDefaultSound)
{
    test::TestInterpreter t;
    auto audio = std::make_unique<ManualAudio>();
    t.platform.set_host(std::move(audio));
    const std::filesystem::path fixtures = std::filesystem::path(ZORV_SOURCE_DIR) / "tests/fixtures/wav/go-audio";
    t.platform.dos().mount(dos::drive_c, std::make_unique<dos::HostDrive>(fixtures.string(), t.platform.oem()));
    // The stream is a temporary and closes at the end of the statement, so WIN.INI is complete
    // before the first lookup. Each entry is a file name, a comma and a description; the lookup of
    // ping shows that case does not matter.
    std::ofstream(std::filesystem::path(t.platform.options().windows_dir) / "WIN.INI")
        << "[sounds]\r\nPing=C:\\8BIT.WAV,Ein Ping\r\nSystemDefault=C:\\LISTINFO.WAV,Standard\r\n";
    SoundMixer& mixer = t.platform.sound().mixer();
    auto playing = [&] { return mixer.stream_active(sound_state(t.in).played_stream); };
    // No frames are taken in this test, so a sound that has started cannot run out: playing()
    // tells only whether the calls started or stopped one.
    EXPECT_TRUE(sndPlaySound(t.in, "ping", snd::async));
    EXPECT_TRUE(playing());
    // Not found: false, and the default sound plays unless the flags say no.
    EXPECT_FALSE(sndPlaySound(t.in, "FEHLT.WAV", snd::async));
    EXPECT_TRUE(playing());
    // The default sound of the call before is still playing here, so the silence afterwards shows
    // that this call stopped it.
    EXPECT_FALSE(sndPlaySound(t.in, "FEHLT.WAV", snd::async | snd::no_default));
    EXPECT_FALSE(playing());
}

} // namespace
} // namespace zorv
