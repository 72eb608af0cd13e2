#pragma once
// The host backend: what shows the screen and where a person's input comes from. The rest of
// the platform does not know which backend runs.

#include "platform/gdi/bitmap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zorv {

struct HostEvent {
    enum class Kind { key, text, mouse_move, mouse_button, close, resize };
    Kind kind = Kind::key;
    std::uint8_t vk = 0;     // key: the virtual-key code of the German layout
    bool down = false;       // key, mouse_button
    std::string text;        // text: Windows-1252 characters typed
    Point position;          // mouse: screen position; resize: the new width and height
    int button = 0;          // mouse_button: 0 left, 1 right, 2 middle
    bool double_click = false;
};

// What the host's audio device plays: asked from the device's own thread for the next frames.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills `frames` stereo frames (left, right: signed 16 bit) at `rate_hz`; must be safe to
    // call from another thread while the runtime queues sound.
    virtual void render(std::int16_t* samples, std::size_t frames, int rate_hz) = 0;
};

class HostBackend {
public:
    virtual ~HostBackend() = default;
    // True when a person can give input (a real window); false for the headless screen.
    virtual bool interactive() const = 0;
    // True when the host is ready to show a new frame (its refresh pace); only then does the
    // platform settle held-back drawing and call present. Always false headless.
    virtual bool frame_due() = 0;
    // Shows the screen's changed part (taken from the screen's dirty rectangle), with the
    // caret (drawn inverted, blinking) and the mouse pointer `cursor` (a cursor id).
    // Cheap when nothing changed; may skip frames to keep up with fast output.
    virtual void present(Bitmap& screen, std::optional<Rect> caret, std::uint16_t cursor) = 0;
    // Appends the input that is waiting, without waiting.
    virtual void poll(std::vector<HostEvent>& out) = 0;
    // Sleeps until input arrives or `timeout_ms` passes.
    virtual void wait(int timeout_ms) = 0;
    // The host window's title (UTF-8): the caption of the program's main window.
    virtual void set_title(const std::string& title) = 0;
    // An audible beep (headless: nothing).
    virtual void beep() = 0;
    // The host's clipboard text (UTF-8); nothing when this backend has no clipboard of the
    // host (headless: the platform keeps the text itself).
    virtual std::optional<std::string> clipboard_text() { return std::nullopt; }
    // Puts the text on the host's clipboard; false when this backend has none.
    virtual bool set_clipboard_text(const std::string&) { return false; }
    // Opens the audio device and starts pulling samples from `source` (which stays alive
    // until close_audio). Returns the device's rate in hertz, or 0 when there is no audio
    // output: headless, or a device that cannot open (then said once on standard error).
    virtual int open_audio(AudioSource&) { return 0; }
    // Stops pulling samples; the source may go away afterwards.
    virtual void close_audio() {}
};

// The headless screen: a framebuffer in memory, no input.
std::unique_ptr<HostBackend> make_headless_backend();
// The revision of this interface that the window backend's module is built against; a module
// of another revision is not used.
constexpr int host_backend_interface = 1;
// The window backend's module ("libzorvsdl.so"), loaded on the first call; false and `error`
// when it is missing, does not load or was built for another revision of this interface.
bool load_window_backend(std::string& error);
// An SDL2 window showing the screen; nothing when the module is missing or no display opens.
// `scale`: each screen pixel shown as scale x scale pixels (never blurred); `fullscreen`: the
// whole display, the screen enlarged by the largest whole factor that fits. Mouse positions
// come back in screen pixels either way.
std::unique_ptr<HostBackend> make_sdl_backend(int screen_width, int screen_height,
    const std::string& title, int scale = 1, bool fullscreen = false);

} // namespace zorv
