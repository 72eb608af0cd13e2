// The window backend's module: found beside the runtime and loaded on the first window.

#include "platform/host/backend.h"
#include "platform/host/runtime_module.h"

namespace zorv {

namespace {

using OpenWindow = HostBackend* (*)(int, int, const char*, int, int);
using Interface = int (*)();

struct WindowModule {
    bool tried = false;
    OpenWindow open = nullptr;
    std::string error;
};

WindowModule& window_module()
{
    // The static holds the outcome of the one load attempt. Since `tried` is set before loading, a
    // failure is kept too, and later calls get the same error without another attempt.
    static WindowModule m;
    if (m.tried)
        return m;
    m.tried = true;
    void* module = open_runtime_module("libzorvsdl.so", m.error);
    if (!module)
        return m;
    auto interface = reinterpret_cast<Interface>(runtime_module_entry(module, "zorv_window_backend_interface"));
    auto open = reinterpret_cast<OpenWindow>(runtime_module_entry(module, "zorv_open_window_backend"));
    // The casts cannot check signatures, so `open` is stored only once the interface number
    // matches. The order of the tests keeps a null `interface` from being called.
    if (!interface || !open || interface() != host_backend_interface)
        m.error = "libzorvsdl.so belongs to another version of the runtime";
    else
        m.open = open;
    return m;
}

} // namespace

bool load_window_backend(std::string& error)
{
    WindowModule& m = window_module();
    if (!m.open)
        error = m.error;
    return m.open != nullptr;
}

// Loads the module itself if need be, so `load_window_backend` need not come first, though only
// that one hands out the error text. The caller owns the result.
std::unique_ptr<HostBackend> make_sdl_backend(int screen_width, int screen_height, const std::string& title,
    int scale, bool fullscreen)
{
    WindowModule& m = window_module();
    if (!m.open)
        return nullptr;
    return std::unique_ptr<HostBackend>(m.open(screen_width, screen_height, title.c_str(), scale, fullscreen ? 1 : 0));
}

} // namespace zorv
