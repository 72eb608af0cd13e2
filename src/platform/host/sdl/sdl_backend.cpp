// The window backend: an SDL2 window shows the screen; the person's keys, mouse, closing and
// resizing come back as host events. Presenting follows the display's pace (a frame at most
// every few milliseconds), so fast console output costs one upload per frame, not per line.
// Built as a module of its own, loaded when the first window is shown: a headless run loads
// none of the window system's libraries.

#include "platform/host/backend.h"
#include "platform/host/german_keys.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"

#include <cstdlib>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorv {

namespace {

// The GL library loads the display's driver (Mesa's "dri/..._dri.so") and unloads it when the
// window's display closes; the driver's own globals still point at blocks it allocated, and
// unloading it orphans them (the leak a sanitized build reports when the window closes). A
// second reference keeps the driver loaded for the rest of the process, as it stays while the
// window is open.
void pin_display_drivers()
{
    std::vector<std::string> drivers;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    // Outside the walk: the loader's lists are not to be changed while it runs.
    for (const std::string& d : drivers)
        ::dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

constexpr Uint32 frame_interval_ms = 15;
constexpr Uint32 caret_blink_ms = 530;
constexpr Uint32 poll_interval_ms = 2;

constexpr std::uint8_t vk_control = 0x11;
constexpr std::uint8_t vk_menu = 0x12;
constexpr std::uint8_t vk_pause = 0x13;
constexpr std::uint8_t vk_cancel = 0x03;

// The cursors of the 16-bit API by id, as SDL's system cursors.
SDL_SystemCursor system_cursor_of(std::uint16_t id)
{
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32516: return SDL_SYSTEM_CURSOR_ARROW; // the up arrow has no SDL picture
    case 32640:
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlBackend final : public HostBackend {
public:
    SdlBackend(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture, int width, int height)
        : m_window(window)
        , m_renderer(renderer)
        , m_texture(texture)
        , m_width(width)
        , m_height(height)
    {
        SDL_StartTextInput();
    }
    ~SdlBackend() override
    {
        pin_display_drivers();
        if (m_audio)
            SDL_CloseAudioDevice(m_audio);
        close_audio();
        for (SDL_Cursor* c : m_cursors)
            if (c)
                SDL_FreeCursor(c);
        if (m_caret_texture)
            SDL_DestroyTexture(m_caret_texture);
        SDL_DestroyTexture(m_texture);
        SDL_DestroyRenderer(m_renderer);
        SDL_DestroyWindow(m_window);
        // All of SDL: its connections to the desktop (D-Bus) are closed only by SDL_Quit.
        SDL_Quit();
    }
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool interactive() const override { return true; }

    bool frame_due() override { return m_exposed || SDL_GetTicks() - m_last_frame >= frame_interval_ms; }

    void present(Bitmap& screen, std::optional<Rect> caret, std::uint16_t cursor) override
    {
        m_last_frame = SDL_GetTicks();
        Rect dirty = screen.take_dirty().intersect({0, 0, m_width, m_height});
        if (m_exposed)
            dirty = screen.bounds().intersect({0, 0, m_width, m_height});
        m_exposed = false;
        if (!dirty.empty()) {
            const SDL_Rect r{dirty.left, dirty.top, dirty.width(), dirty.height()};
            SDL_UpdateTexture(m_texture, &r, screen.row(dirty.top) + dirty.left,
                screen.width() * static_cast<int>(sizeof(std::uint32_t)));
        }
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        // The caret blinks: shown inverted over the screen's pixels for half of each period.
        if (caret && !caret->empty() && (m_last_frame / caret_blink_ms) % 2 == 0)
            draw_caret(screen, *caret);
        SDL_RenderPresent(m_renderer);
        set_cursor(cursor);
    }

    void poll(std::vector<HostEvent>& out) override
    {
        // Fast output polls after every write: the display is asked at most every few
        // milliseconds, which a person cannot tell from at once.
        const Uint32 now = SDL_GetTicks();
        if (!m_poll_now && now - m_last_poll < poll_interval_ms)
            return;
        m_last_poll = now;
        m_poll_now = false;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            translate(e, out);
    }

    void wait(int timeout_ms) override
    {
        SDL_WaitEventTimeout(nullptr, timeout_ms);
        m_poll_now = true;
    }

    void set_title(const std::string& title) override { SDL_SetWindowTitle(m_window, title.c_str()); }

    void beep() override
    {
        // A short tone through SDL audio; the terminal's bell when there is no audio device.
        if (!m_audio_tried) {
            m_audio_tried = true;
            if (choose_audio_drivers() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
                SDL_AudioSpec want{};
                want.freq = beep_rate;
                want.format = AUDIO_S16SYS;
                want.channels = 1;
                want.samples = 1024;
                m_audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            }
        }
        if (!m_audio) {
            if (isatty(STDERR_FILENO))
                std::fputc('\a', stderr);
            return;
        }
        // 800 Hz for 150 ms, a square wave softened at both ends so it does not click.
        constexpr int count = beep_rate * 150 / 1000;
        std::vector<std::int16_t> samples(count);
        for (int i = 0; i < count; ++i) {
            const int edge = std::min({i, count - 1 - i, 200});
            const int level = 6000 * edge / 200;
            samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i * 800 * 2 / beep_rate) % 2 ? level : -level);
        }
        if (SDL_GetQueuedAudioSize(m_audio) < sizeof(std::int16_t) * count)
            SDL_QueueAudio(m_audio, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
        SDL_PauseAudioDevice(m_audio, 0);
    }

    std::optional<std::string> clipboard_text() override
    {
        if (!SDL_HasClipboardText())
            return std::string();
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }

    bool set_clipboard_text(const std::string& text) override
    {
        SDL_SetClipboardText(text.c_str());
        return true;
    }

    int open_audio(AudioSource& source) override
    {
        if (m_audio_device)
            return m_audio_rate;
        if (m_audio_failed)
            return 0;
        m_audio_source = &source;
        SDL_AudioSpec want{};
        want.freq = audio_rate_hz;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlBackend::audio_callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            m_audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (!m_audio_device)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (!m_audio_device) {
            // Said once; the program goes on without sound.
            m_audio_failed = true;
            m_audio_source = nullptr;
            std::fprintf(stderr, "zorvrun: no audio device (%s); sound stays silent\n", SDL_GetError());
            return 0;
        }
        m_audio_rate = have.freq;
        SDL_PauseAudioDevice(m_audio_device, 0);
        return m_audio_rate;
    }

    void close_audio() override
    {
        if (!m_audio_device)
            return;
        SDL_CloseAudioDevice(m_audio_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_audio_device = 0;
        m_audio_source = nullptr;
    }

private:
    static constexpr int beep_rate = 22050;

    // The audio drivers worth trying: those whose sound server or device is there (without
    // one a driver can only fail, and some fail noisily). False when none is left. A driver
    // the user names in SDL_AUDIODRIVER is taken as it is.
    static bool choose_audio_drivers()
    {
        if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen)
            return true;
        auto exists = [](const std::string& path) {
            struct stat st {};
            return ::stat(path.c_str(), &st) == 0;
        };
        const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
        const std::string runtime = runtime_dir ? runtime_dir : "";
        const char* pulse = std::getenv("PULSE_SERVER");
        const bool card = exists("/dev/snd");
        std::string list;
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
            const std::string name = SDL_GetAudioDriver(i);
            const bool usable = name == "pulseaudio" ? (pulse && *pulse) || (!runtime.empty() && exists(runtime + "/pulse/native"))
                : name == "pipewire"                 ? !runtime.empty() && exists(runtime + "/pipewire-0")
                : name == "alsa" || name == "sndio"  ? card
                : name == "dsp"                      ? exists("/dev/dsp")
                                                     : false;
            if (usable)
                list += (list.empty() ? "" : ",") + name;
        }
        if (list.empty())
            return false;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, list.c_str());
        return true;
    }
    bool m_audio_tried = false;
    SDL_AudioDeviceID m_audio = 0;
    static constexpr int audio_rate_hz = 44100;

    static void audio_callback(void* self, Uint8* stream, int bytes)
    {
        auto* backend = static_cast<SdlBackend*>(self);
        const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t));
        if (backend->m_audio_source)
            backend->m_audio_source->render(reinterpret_cast<std::int16_t*>(stream), frames, backend->m_audio_rate);
        else
            std::fill(stream, stream + bytes, Uint8{0});
    }

    void draw_caret(const Bitmap& screen, const Rect& caret)
    {
        const Rect r = caret.intersect(screen.bounds());
        if (r.empty())
            return;
        if (!m_caret_texture || r.width() > m_caret_w || r.height() > m_caret_h) {
            if (m_caret_texture)
                SDL_DestroyTexture(m_caret_texture);
            m_caret_w = std::max(r.width(), 32);
            m_caret_h = std::max(r.height(), 32);
            m_caret_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888,
                SDL_TEXTUREACCESS_STREAMING, m_caret_w, m_caret_h);
            if (!m_caret_texture)
                return;
        }
        std::vector<std::uint32_t> inverted(static_cast<std::size_t>(r.width()) * r.height());
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                inverted[static_cast<std::size_t>(y) * r.width() + x] =
                    ~screen.pixel(r.left + x, r.top + y) & 0xFFFFFF;
        const SDL_Rect part{0, 0, r.width(), r.height()};
        SDL_UpdateTexture(m_caret_texture, &part, inverted.data(), r.width() * 4);
        const SDL_Rect to{r.left, r.top, r.width(), r.height()};
        SDL_RenderCopy(m_renderer, m_caret_texture, &part, &to);
    }

    void set_cursor(std::uint16_t cursor)
    {
        if (cursor == m_cursor_id)
            return;
        m_cursor_id = cursor;
        const SDL_SystemCursor kind = system_cursor_of(cursor);
        SDL_Cursor*& c = m_cursors[static_cast<std::size_t>(kind)];
        if (!c)
            c = SDL_CreateSystemCursor(kind);
        if (c)
            SDL_SetCursor(c);
    }

    // A mouse position in screen pixels (SDL maps it back from the enlarged window); the
    // bars beside a full-screen picture count as its edge.
    Point on_screen(int x, int y) const
    {
        return {std::clamp(x, 0, m_width - 1), std::clamp(y, 0, m_height - 1)};
    }

    static void key(std::vector<HostEvent>& out, std::uint8_t vk, bool down)
    {
        HostEvent h;
        h.kind = HostEvent::Kind::key;
        h.vk = vk;
        h.down = down;
        out.push_back(h);
    }

    void translate(const SDL_Event& e, std::vector<HostEvent>& out)
    {
        switch (e.type) {
        case SDL_QUIT: out.push_back({HostEvent::Kind::close}); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.push_back({HostEvent::Kind::close});
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                HostEvent h;
                h.kind = HostEvent::Kind::resize;
                h.position = {e.window.data1, e.window.data2};
                out.push_back(h);
                m_exposed = true;
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                m_exposed = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const int usage = e.key.keysym.scancode;
            std::uint8_t vk = german_virtual_key(usage);
            // Ctrl+Pause is Ctrl+Break.
            if (vk == vk_pause && (e.key.keysym.mod & KMOD_CTRL))
                vk = vk_cancel;
            if (usage == SDL_SCANCODE_RALT) {
                // Alt Gr is Ctrl and Alt together, as the German layout gives it.
                key(out, vk_control, down);
                key(out, vk_menu, down);
            } else if (vk) {
                key(out, vk, down);
            }
            break;
        }
        case SDL_TEXTINPUT: {
            HostEvent h;
            h.kind = HostEvent::Kind::text;
            h.text = utf8_to_ansi(e.text.text);
            if (!h.text.empty())
                out.push_back(h);
            break;
        }
        case SDL_MOUSEMOTION: {
            HostEvent h;
            h.kind = HostEvent::Kind::mouse_move;
            h.position = on_screen(e.motion.x, e.motion.y);
            out.push_back(h);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT
                && e.button.button != SDL_BUTTON_MIDDLE)
                break;
            HostEvent h;
            h.kind = HostEvent::Kind::mouse_button;
            h.down = e.type == SDL_MOUSEBUTTONDOWN;
            h.position = on_screen(e.button.x, e.button.y);
            h.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
            h.double_click = h.down && e.button.clicks == 2;
            out.push_back(h);
            break;
        }
        default: break;
        }
    }

    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture;
    SDL_Texture* m_caret_texture = nullptr;
    int m_caret_w = 0;
    int m_caret_h = 0;
    int m_width;
    int m_height;
    Uint32 m_last_frame = 0;
    Uint32 m_last_poll = 0;
    bool m_poll_now = true;
    bool m_exposed = true;
    std::uint16_t m_cursor_id = 0;
    std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> m_cursors{};
    SDL_AudioDeviceID m_audio_device = 0;
    AudioSource* m_audio_source = nullptr;
    int m_audio_rate = 0;
    bool m_audio_failed = false;
};

} // namespace

// True when an executable of that name is on PATH.
static bool on_path(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// SDL connects to the desktop's session bus. Without a bus address the bus library tries to
// start one through dbus-launch; where that is not installed the attempt fails, and the
// library loses the buffer it read the answer into (the leak a sanitized build reports when
// the window closes). The session bus's usual place stands in: it is not there either, so
// the connection fails at once, as the attempt would have, with nothing lost.
static void no_bus_autolaunch()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((address && *address) || on_path("dbus-launch"))
        return;
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime_dir && *runtime_dir ? runtime_dir : "/run/user/" + std::to_string(::getuid());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/bus").c_str(), 1);
}

static std::unique_ptr<HostBackend> open_sdl_window(int screen_width, int screen_height, const std::string& title,
    int scale, bool fullscreen)
{
    scale = std::clamp(scale, 1, 8);
    // A program may run for hours without input: the screen saver is not the runtime's business.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Only an X display is there: ask for X alone, so an unreachable one fails quietly
    // instead of every other video driver complaining on standard error.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!wayland || !*wayland) && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    no_bus_autolaunch();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    // Presenting must never wait for the display's refresh: the program runs meanwhile.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Enlarged pixels stay sharp: the nearest screen pixel, never a blend.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI
        | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        screen_width * scale, screen_height * scale, flags);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height)
                                    : nullptr;
    if (!texture) {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // A resized window shows the whole screen scaled, and mouse positions come back in screen
    // pixels.
    SDL_RenderSetLogicalSize(renderer, screen_width, screen_height);
    if (fullscreen || scale > 1)
        SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    return std::make_unique<SdlBackend>(window, renderer, texture, screen_width, screen_height);
}

} // namespace zorv

// The module's entries, found by name when the runtime loads it.
extern "C" __attribute__((visibility("default"))) int zorv_window_backend_interface()
{
    return zorv::host_backend_interface;
}

extern "C" __attribute__((visibility("default"))) zorv::HostBackend* zorv_open_window_backend(
    int screen_width, int screen_height, const char* title, int scale, int fullscreen)
{
    return zorv::open_sdl_window(screen_width, screen_height, title ? title : "", scale, fullscreen != 0).release();
}
