// The window backend on a real X display: an Xvfb server started for these tests (skipped
// when Xvfb or SDL is missing). The screen must reach the window, the person's input must come
// back as host events, and a program must run its console in the window.

#include "app/runtime.h"
#include "platform/host/backend.h"
#include "platform/sound/sound_mixer.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"
#include "support/test_interpreter.h"

#include <gtest/gtest.h>

#ifdef ZORV_HAVE_SDL
#include <SDL.h>
#endif

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zorv {
namespace {

// Runs the SDL backend, and whole programs on top of it, against a private X server, and checks
// results where they land: renderer pixels, the clipboard, dump and log files, raw samples. Each
// SdlWindow test lets the fixture start the server first, then builds a backend or calls
// run_runtime. SDL's state belongs to the process, so a test can find the backend's window by id
// and push events into the queue that poll() reads. Drivers are chosen through environment
// variables, which must be set before SDL starts up.
std::string find_in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    // Empty entries, which POSIX reads as the current directory, are passed over.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return {};
}

// An Xvfb server for the test; DISPLAY names it while it runs.
class XvfbDisplay {
public:
    // Returns false, which the fixture turns into a skip, when there is no Xvfb, no pipe or no
    // display number within the time allowed. DISPLAY is changed only after a number has arrived.
    bool start()
    {
        const std::string xvfb = find_in_path("Xvfb");
        int fds[2];
        if (xvfb.empty() || ::pipe(fds) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            // With -displayfd the server picks a free display itself and writes its number and a
            // newline to this descriptor, which stays open across exec. No fixed number can then
            // clash with another server.
            const std::string fd = std::to_string(fds[1]);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has closed its copy of the write end, so a child that fails to exec leaves no
        // writer and the read below sees end of file at once instead of waiting out the poll.
        std::string number;
        // The ten seconds apply to each byte, not to the whole number. An answer of "99" and a
        // newline leaves "99" here and makes DISPLAY ":99".
        pollfd p{fds[0], POLLIN, 0};
        for (char c; ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n';)
            number.push_back(c);
        ::close(fds[0]);
        if (number.empty())
            return false;
        // The value is copied before setenv, which may invalidate the pointer getenv returned.
        const char* old = std::getenv("DISPLAY");
        m_old_display = old ? old : "";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        // The software path: its pixels can be read back, and it needs no GL on the server.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        return true;
    }
    // Waiting after the signal reaps the child, so the server is gone before the next test starts
    // its own.
    ~XvfbDisplay()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            ::setenv("DISPLAY", m_old_display.c_str(), 1);
        }
    }

private:
    // Stays -1 until fork succeeds. The destructor acts on positive values only, because kill(-1)
    // would signal every process it is permitted to reach.
    pid_t m_pid = -1;
    std::string m_old_display;
};

#ifdef ZORV_HAVE_SDL

class SdlWindow : public ::testing::Test {
protected:
    // A skip in SetUp keeps googletest from running the test body, so the bodies can rely on a
    // display.
    void SetUp() override
    {
        if (!m_display.start())
            GTEST_SKIP() << "no Xvfb";
    }
    // A fixture member outlives the locals of the test body, so a backend closes its window while
    // the server is still running.
    XvfbDisplay m_display;
};

TEST_F(SdlWindow, ShowsTheScreenAndGivesBackInput)
{
    auto host = make_sdl_backend(320, 200, "zorvrun");
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->interactive());
    Bitmap screen(320, 200, 0x008080);
    screen.fill({10, 20, 110, 70}, 0xFF0000);
    ASSERT_TRUE(host->frame_due());
    host->present(screen, Rect{200, 100, 210, 102}, 32512);

    SDL_Window* window = nullptr;
    // The backend interface gives out no SDL window, so the low ids are tried in turn; an id
    // without a window yields null.
    for (Uint32 id = 1; id < 16 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    std::vector<std::uint32_t> shown(320 * 200);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_RGB888,
                  shown.data(), 320 * 4),
        0);
    // Pixel (x, y) is at y * 320 + x, so this is (15, 25), just inside the red rectangle that
    // starts at (10, 20). The mask drops the byte RGB888 leaves unused.
    EXPECT_EQ(shown[25 * 320 + 15] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown[5 * 320 + 5] & 0xFFFFFF, 0x008080u);
    EXPECT_EQ(shown[150 * 320 + 300] & 0xFFFFFF, 0x008080u);

    // The key left of U on a German keyboard is Z, whatever the host's layout.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // SDL names scancodes after the US layout, where this position is Y. The keysym's symbol stays
    // zero, so the expected Z has to come from the position.
    key.key.keysym.scancode = SDL_SCANCODE_Y;
    SDL_PushEvent(&key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // SDL delivers text as UTF-8, two bytes for this letter; the host event must carry the single
    // byte E4.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xC3\xA4");
    SDL_PushEvent(&text);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.clicks = 1;
    click.button.x = 40;
    click.button.y = 30;
    SDL_PushEvent(&click);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    std::vector<HostEvent> events;
    host->poll(events);
    std::vector<HostEvent> wanted;
    // Opening the window can queue mouse moves and size changes of its own. Dropping them leaves
    // the four pushed events, still in order.
    for (const HostEvent& e : events)
        if (e.kind != HostEvent::Kind::mouse_move && e.kind != HostEvent::Kind::resize)
            wanted.push_back(e);
    // An ASSERT, because the checks below index the vector and would read past its end if an event
    // were lost.
    ASSERT_EQ(wanted.size(), 4u);
    EXPECT_EQ(wanted[0].kind, HostEvent::Kind::key);
    EXPECT_EQ(wanted[0].vk, 'Z');
    EXPECT_TRUE(wanted[0].down);
    EXPECT_EQ(wanted[1].kind, HostEvent::Kind::text);
    EXPECT_EQ(wanted[1].text, "\xE4");
    EXPECT_EQ(wanted[2].kind, HostEvent::Kind::mouse_button);
    // SDL numbers the right button 3; host events call it 1.
    EXPECT_EQ(wanted[2].button, 1);
    EXPECT_EQ(wanted[2].position, (Point{40, 30}));
    EXPECT_EQ(wanted[3].kind, HostEvent::Kind::close);
}

TEST_F(SdlWindow, ScaledWindowShowsSharpPixelsAndMapsTheMouseBack)
{
    auto host = make_sdl_backend(320, 200, "zorvrun", 2);
    ASSERT_TRUE(host);
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The factor 2 enlarges the window, not the screen: the bitmap presented below is still 320 x
    // 200.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
    Bitmap screen(320, 200, 0x000000);
    screen.set_pixel(10, 20, 0xFFFFFF);
    ASSERT_TRUE(host->frame_due());
    host->present(screen, std::nullopt, 32512);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &ow, &oh);
    ASSERT_EQ(ow, 640);
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(ow) * oh);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_RGB888,
                  shown.data(), ow * 4),
        0);
    // The one white pixel is a 2 x 2 block; its neighbours are black, not blended.
    for (int y = 38; y < 44; ++y)
        for (int x = 18; x < 24; ++x) {
            // Screen pixel (10, 20) doubled covers x 20 to 21 and y 40 to 41. The loops add two
            // pixels on each side, where a smoothing filter would leave grey.
            const bool inside = x >= 20 && x < 22 && y >= 40 && y < 42;
            EXPECT_EQ(shown[static_cast<std::size_t>(y) * ow + x] & 0xFFFFFF, inside ? 0xFFFFFFu : 0u)
                << x << "," << y;
        }

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.clicks = 1;
    click.button.windowID = SDL_GetWindowID(window);
    // Odd coordinates test the rounding: 101 / 2 and 61 / 2 must come out as 50 and 30, the screen
    // pixel under the pointer.
    click.button.x = 101;
    click.button.y = 61;
    SDL_PushEvent(&click);
    std::vector<HostEvent> events;
    host->poll(events);
    // Without this flag the test would pass when no click arrived, since the loop would then check
    // nothing.
    bool found = false;
    for (const HostEvent& e : events)
        if (e.kind == HostEvent::Kind::mouse_button) {
            found = true;
            EXPECT_EQ(e.position, (Point{50, 30}));
        }
    EXPECT_TRUE(found);
}

TEST_F(SdlWindow, FullScreenEnlargesByAWholeFactor)
{
    auto host = make_sdl_backend(320, 200, "zorvrun", 1, true);
    ASSERT_TRUE(host);
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    Bitmap screen(320, 200, 0x000000);
    screen.set_pixel(10, 20, 0xFFFFFF);
    host->present(screen, std::nullopt, 32512);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &ow, &oh);
    // This is the screen size XvfbDisplay::start() asks for. 1280 / 320 is 4 and 1024 / 200 is
    // 5.12, so the largest whole factor that fits both ways is 4. The picture is 800 high, which
    // leaves 112 rows above and below.
    ASSERT_EQ(ow, 1280);
    ASSERT_EQ(oh, 1024);
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(ow) * oh);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_RGB888,
                  shown.data(), ow * 4),
        0);
    // 1280 x 1024 holds the screen four times over (read back from the picture's corner,
    // below the bar above it): each pixel a 4 x 4 block.
    auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * ow + x] & 0xFFFFFF; };
    // (10, 20) times 4 is (40, 80), and the block ends at (43, 83). The three black points lie one
    // step to its right, below it and to its left.
    EXPECT_EQ(at(40, 80), 0xFFFFFFu);
    EXPECT_EQ(at(43, 83), 0xFFFFFFu);
    EXPECT_EQ(at(44, 83), 0u);
    EXPECT_EQ(at(40, 84), 0u);
    EXPECT_EQ(at(39, 80), 0u);
}

TEST_F(SdlWindow, EditFieldsCutCopyAndPasteThroughTheHostClipboard)
{
    // Declared before the platform, so it is destroyed after it.
    Automation automation;
    Platform platform(PlatformOptions{}, automation);
    platform.set_host(make_sdl_backend(320, 200, "zorvrun"));
    WindowManager& user = platform.user();
    // The text is in Windows-1252 bytes. The literal is split before the e because a hex escape
    // would take that letter as another digit.
    const std::uint16_t edit = user.CreateWindow("EDIT", "Gr\xFC\xDF" "e",
        ws::popup | ws::visible | ws::border | es::multiline | es::autovscroll, 10, 10, 200, 60, 0, 0);
    ASSERT_TRUE(edit);
    // The start is packed in the low word and the end in the high word: 0 to 0xFFFF, which selects
    // the whole text.
    user.SendMessage(edit, em::setsel, 0, static_cast<std::int32_t>(0xFFFF0000u));
    user.SendMessage(edit, wm::copy, 0, 0);
    char* copied = SDL_GetClipboardText();
    ASSERT_TRUE(copied);
    EXPECT_STREQ(copied, "Gr\xC3\xBC\xC3\x9F" "e");
    // SDL allocates the returned string, so it has to go back through SDL_free.
    SDL_free(copied);

    // Host text has bare line feeds; the field gets CR LF.
    SDL_SetClipboardText("eins\nzwei \xE2\x82\xAC");
    // The whole text is still selected, so the paste replaces it and the field holds just the new
    // text. The euro sign, three bytes in UTF-8, becomes the byte 80.
    user.SendMessage(edit, wm::paste, 0, 0);
    EXPECT_EQ(user.GetWindowText(edit), "eins\r\nzwei \x80");
}

TEST_F(SdlWindow, ConsoleProgramRunsInTheWindow)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("zorv-sdl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each entry is a statement's token byte followed by its operands. The literals are split so
    // that an operand starting with a hex digit, such as a$, does not run into the escape.
    const auto program = test::compiled({
        "\xCC" "a$",            // DECLARE a$
        "\xA2" "\"Name? \";",   // PRINT "Name? ";
        "\xCD" "a$",            // INPUT a$
        "\xA2" "\"Hallo \";a$", // PRINT "Hallo ";a$
    });
    const fs::path file = dir / "PROGRAM.ZVC";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the runtime reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    const std::string dump = (dir / "console.txt").string();
    const std::string screenshot = (dir / "screen.png").string();
    const std::string name = file.string();
    // The typed text ends in a backslash and an n, two characters that the runtime has to turn
    // into Enter for INPUT to finish. The array has no closing null, so the count passed below
    // must match it exactly.
    const char* argv[] = {"zorvrun", "--type", "Otto\\n", "--console-dump", dump.c_str(),
        "--screenshot", screenshot.c_str(), name.c_str()};
    EXPECT_EQ(run_runtime(8, argv), 0);
    std::ifstream in(dump);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // The semicolon after the prompt keeps the cursor on the line, so the echoed answer follows
    // it.
    EXPECT_EQ(first, "Name? Otto");
    EXPECT_EQ(second, "Hallo Otto");
    EXPECT_EQ(read_png(screenshot.c_str()).width(), 1024);
    fs::remove_all(dir);
}

// A tune and a wave file played in the window, through SDL's disk audio driver: the samples
// written must hold the tune's square waves and the wave file's sound at their frequencies.
namespace audio {

// Runs of sound in the left channel: frames whose magnitude is `amplitude` (the voice) or at
// least `floor` (the wave sound), separated by more than `gap` frames of anything else.
struct Run {
    // Counted in frames, so it is half the index into the interleaved samples.
    std::size_t start = 0;
    std::size_t length = 0;
    // Sign changes within the run, two for each period of a wave.
    int crossings = 0;
};

// Walks the left channel and puts each matching frame into the current run or, after a long enough
// pause, a new one. Frames that do not match are skipped, so short dips stay inside a run and
// count in its length. Empty input gives no runs.
std::vector<Run> runs_of(const std::vector<std::int16_t>& stereo, bool (*member)(int), std::size_t gap)
{
    std::vector<Run> runs;
    std::size_t last = 0;
    int last_sign = 0;
    for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
        const int v = stereo[2 * f];
        if (!member(v))
            continue;
        // With a gap of 200, a match 200 frames after the last one still joins the run and one 201
        // frames after it starts another.
        if (runs.empty() || f - last > gap) {
            runs.push_back({f, 0, 0});
            last_sign = 0;
        }
        Run& r = runs.back();
        const int sign = v < 0 ? -1 : 1;
        // Zero marks the first frame of a run, which has no predecessor to cross from.
        if (last_sign != 0 && sign != last_sign)
            ++r.crossings;
        last_sign = sign;
        r.length = f - r.start + 1;
        last = f;
    }
    return runs;
}

// Half the crossings are periods, and length / rate is seconds. The first half period has no
// crossing, so the result is slightly low: 179 crossings in 13230 frames at 44100 give 298.3 for a
// 300 Hz wave.
double hz_of(const Run& r, int rate) { return r.crossings / 2.0 * rate / static_cast<double>(r.length); }

// A mono 16-bit wave file: a square wave of `hz` for `frames` frames at `rate`, amplitude 16000.
std::string square_wave_file(int hz, int rate, int frames)
{
    std::string b;
    // Writes the lowest byte first, as RIFF files require, whatever the byte order of the machine.
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<char>(v >> (8 * i)));
    };
    b += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 of header plus two for each frame, 13266
    // for 6615 frames.
    put(36 + frames * 2, 4);
    b += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * 2), 4);
    put(2, 2);
    put(16, 2);
    b += "data";
    put(static_cast<std::uint32_t>(frames * 2), 4);
    for (int i = 0; i < frames; ++i) {
        // Counts half periods from the start, so rounding does not add up: at 300 Hz and 22050 a
        // half lasts 36.75 frames and comes out as 36 or 37. Even halves are high.
        const bool high = (i * 2 * hz / rate) % 2 == 0;
        put(static_cast<std::uint16_t>(high ? 16000 : -16000), 2);
    }
    return b;
}

} // namespace audio

TEST_F(SdlWindow, TuneAndWaveFileReachTheAudioDevice)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zorv-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 6615 frames at 22050 last 0.3 seconds. The rate is half the device's, so the file also
    // exercises the rate conversion.
    std::ofstream(dir / "KLANG.WAV", std::ios::binary) << audio::square_wave_file(300, 22050, 6615);
    const fs::path raw = dir / "audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const auto program = test::compiled({
        "\xF2" "\"T240 L8 O4 A > A\"",  // MUSIC: 880 Hz, then 1760 Hz
        "\x9C" "\"C:\\KLANG.WAV\",0",   // PLAYSOUND, waiting
    });
    const fs::path file = dir / "PROGRAM.ZVC";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    const std::string log = (dir / "log.jsonl").string();
    // Maps drive C to the test's directory, where the program's C:\KLANG.WAV is then found.
    const std::string drive = "C=" + dir.string();
    const std::string name = file.string();
    const char* argv[] = {"zorvrun", "--drive", drive.c_str(), "--log", log.c_str(), name.c_str()};
    EXPECT_EQ(run_runtime(6, argv), 0);
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    constexpr int rate = 44100;
    // The pause between the notes is 6 of 376 units a second, about 704 frames, well over the gap
    // of 200, so each note is a run of its own.
    auto tones = audio::runs_of(samples, [](int v) { return std::abs(v) == SoundMixer::tone_amplitude; }, 200);
    ASSERT_EQ(tones.size(), 2u);
    // Each eighth at tempo 240 is 47 units, 41 of them sounding: 41 / 376 s.
    for (const audio::Run& r : tones)
        EXPECT_NEAR(static_cast<double>(r.length), 41.0 * rate / 376, 30);
    EXPECT_NEAR(audio::hz_of(tones[0], rate), 880, 15);
    EXPECT_NEAR(audio::hz_of(tones[1], rate), 1760, 25);
    // The threshold lies under the file's amplitude of 16000 and has to lie above the tones', or
    // they would be counted as runs too. Frames interpolated between the two levels fall below it
    // and are bridged by the gap.
    auto waves = audio::runs_of(samples, [](int v) { return std::abs(v) > 12000; }, 200);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_GT(waves[0].start, tones[1].start);
    EXPECT_NEAR(static_cast<double>(waves[0].length), 0.3 * rate, 100);
    // Played without conversion, the wave would sound at 600 Hz and last half as long.
    EXPECT_NEAR(audio::hz_of(waves[0], rate), 300, 5);

    std::ifstream log_in(log);
    std::string log_text((std::istreambuf_iterator<char>(log_in)), std::istreambuf_iterator<char>());
    // The logged duration is the sounding part of the note, 41 units, not the full 47.
    EXPECT_NE(log_text.find("{\"event\":\"voice\",\"hz\":880,\"duration\":41}"), std::string::npos);
    EXPECT_NE(log_text.find("{\"event\":\"wave\",\"file\":\"C:\\\\KLANG.WAV\",\"flags\":0}"), std::string::npos);
    fs::remove_all(dir);
}

TEST_F(SdlWindow, AnAudioDeviceThatCannotOpenIsSaidOnceAndTheProgramGoesOnSilent)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zorv-noaudio-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const auto program = test::compiled({
        "\xE3" "440,3760",     // TONE: ten seconds if it were heard
        "\xE4" "46,1,0",       // NOTE
        "\xF2" "\"T60 L1 CDE\"", // MUSIC: twelve seconds
        "\xA2" "\"fertig\"",
    });
    const fs::path file = dir / "PROGRAM.ZVC";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    const std::string dump = (dir / "console.txt").string();
    const std::string name = file.string();
    const char* argv[] = {"zorvrun", "--console-dump", dump.c_str(), name.c_str()};
    const fs::path err = dir / "stderr.txt";
    // Flushed before the switch, so that text already buffered goes to the real stderr; the flush
    // after the run likewise sends the runtime's last words to the file.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    const int code = run_runtime(4, argv);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(fd);
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(code, 0);
    // Played in real time, the tone and the tune alone would take 22 seconds, so the limit shows
    // that nothing waited for them.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    std::ifstream e(err);
    std::string text((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    const auto first = text.find("no audio device");
    EXPECT_NE(first, std::string::npos) << text;
    // If the message is absent, first + 1 wraps to 0 and this check passes; the one before it
    // reports that case.
    EXPECT_EQ(text.find("no audio device", first + 1), std::string::npos) << text;
    std::ifstream d(dump);
    std::string line;
    std::getline(d, line);
    EXPECT_EQ(line, "fertig");
    fs::remove_all(dir);
}

#else

// Keeps the suite visible as skipped in a build without SDL.
TEST(SdlWindow, NotBuilt) { GTEST_SKIP() << "built without SDL"; }

#endif

} // namespace
} // namespace zorv
