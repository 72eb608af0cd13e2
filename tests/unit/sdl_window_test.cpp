// The window backend on a real X display: an Xvfb server started for these tests (skipped
// when Xvfb or SDL is missing). The screen must reach the window, the person's input must come
// back as host events, and a program must run its console in the window.

#include "app/runtime.h"
#include "platform/host/backend.h"
#include "support/test_interpreter.h"

#include <gtest/gtest.h>

#ifdef ZORV_HAVE_SDL
#include <SDL.h>
#endif

#include <csignal>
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

std::string find_in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return {};
}

// An Xvfb server for the test; DISPLAY names it while it runs.
class XvfbDisplay {
public:
    bool start()
    {
        const std::string xvfb = find_in_path("Xvfb");
        int fds[2];
        if (xvfb.empty() || ::pipe(fds) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        for (char c; ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n';)
            number.push_back(c);
        ::close(fds[0]);
        if (number.empty())
            return false;
        const char* old = std::getenv("DISPLAY");
        m_old_display = old ? old : "";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        // The software path: its pixels can be read back, and it needs no GL on the server.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        return true;
    }
    ~XvfbDisplay()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            ::setenv("DISPLAY", m_old_display.c_str(), 1);
        }
    }

private:
    pid_t m_pid = -1;
    std::string m_old_display;
};

#ifdef ZORV_HAVE_SDL

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_display.start())
            GTEST_SKIP() << "no Xvfb";
    }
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
    for (Uint32 id = 1; id < 16 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window);
    std::vector<std::uint32_t> shown(320 * 200);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_RGB888,
                  shown.data(), 320 * 4),
        0);
    EXPECT_EQ(shown[25 * 320 + 15] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown[5 * 320 + 5] & 0xFFFFFF, 0x008080u);
    EXPECT_EQ(shown[150 * 320 + 300] & 0xFFFFFF, 0x008080u);

    // The key left of U on a German keyboard is Z, whatever the host's layout.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_Y;
    SDL_PushEvent(&key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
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
    for (const HostEvent& e : events)
        if (e.kind != HostEvent::Kind::mouse_move && e.kind != HostEvent::Kind::resize)
            wanted.push_back(e);
    ASSERT_EQ(wanted.size(), 4u);
    EXPECT_EQ(wanted[0].kind, HostEvent::Kind::key);
    EXPECT_EQ(wanted[0].vk, 'Z');
    EXPECT_TRUE(wanted[0].down);
    EXPECT_EQ(wanted[1].kind, HostEvent::Kind::text);
    EXPECT_EQ(wanted[1].text, "\xE4");
    EXPECT_EQ(wanted[2].kind, HostEvent::Kind::mouse_button);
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
            const bool inside = x >= 20 && x < 22 && y >= 40 && y < 42;
            EXPECT_EQ(shown[static_cast<std::size_t>(y) * ow + x] & 0xFFFFFF, inside ? 0xFFFFFFu : 0u)
                << x << "," << y;
        }

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.clicks = 1;
    click.button.windowID = SDL_GetWindowID(window);
    click.button.x = 101;
    click.button.y = 61;
    SDL_PushEvent(&click);
    std::vector<HostEvent> events;
    host->poll(events);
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
    ASSERT_EQ(ow, 1280);
    ASSERT_EQ(oh, 1024);
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(ow) * oh);
    ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_RGB888,
                  shown.data(), ow * 4),
        0);
    // 1280 x 1024 holds the screen four times over (read back from the picture's corner,
    // below the bar above it): each pixel a 4 x 4 block.
    auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * ow + x] & 0xFFFFFF; };
    EXPECT_EQ(at(40, 80), 0xFFFFFFu);
    EXPECT_EQ(at(43, 83), 0xFFFFFFu);
    EXPECT_EQ(at(44, 83), 0u);
    EXPECT_EQ(at(40, 84), 0u);
    EXPECT_EQ(at(39, 80), 0u);
}

TEST_F(SdlWindow, ConsoleProgramRunsInTheWindow)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zorv-sdl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto program = test::compiled({
        "\xCC" "a$",            // DECLARE a$
        "\xA2" "\"Name? \";",   // PRINT "Name? ";
        "\xCD" "a$",            // INPUT a$
        "\xA2" "\"Hallo \";a$", // PRINT "Hallo ";a$
    });
    const fs::path file = dir / "PROGRAM.ZVC";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
    const std::string dump = (dir / "console.txt").string();
    const std::string screenshot = (dir / "screen.png").string();
    const std::string name = file.string();
    const char* argv[] = {"zorvrun", "--type", "Otto\\n", "--console-dump", dump.c_str(),
        "--screenshot", screenshot.c_str(), name.c_str()};
    EXPECT_EQ(run_runtime(8, argv), 0);
    std::ifstream in(dump);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "Name? Otto");
    EXPECT_EQ(second, "Hallo Otto");
    EXPECT_EQ(read_png(screenshot.c_str()).width(), 1024);
    fs::remove_all(dir);
}

#else

TEST(SdlWindow, NotBuilt) { GTEST_SKIP() << "built without SDL"; }

#endif

} // namespace
} // namespace zorv
