// Input from the host window: a click whose press and release come in one poll still shows
// the button down to a program that looks between two passes of its pump.

#include "platform/host/backend.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorv {
namespace {

// A host that gives a fast click at its first poll.
class ClickingHost final : public HostBackend {
public:
    bool interactive() const override { return true; }
    bool frame_due() override { return false; }
    void present(Bitmap&, std::optional<Rect>, std::uint16_t) override {}
    void poll(std::vector<HostEvent>& out) override
    {
        if (m_done)
            return;
        m_done = true;
        for (bool down : {true, false}) {
            HostEvent e;
            e.kind = HostEvent::Kind::mouse_button;
            e.down = down;
            e.position = {50, 60};
            out.push_back(e);
        }
        HostEvent key;
        key.kind = HostEvent::Kind::key;
        key.vk = 'A';
        key.down = true;
        out.push_back(key);
    }
    void wait(int) override {}
    void set_title(const std::string&) override {}
    void beep() override {}

private:
    bool m_done = false;
};

TEST(HostInput, FastClickIsPressPumpPassRelease)
{
    Automation automation;
    Platform platform(PlatformOptions{}, automation);
    platform.set_host(std::make_unique<ClickingHost>());
    WindowManager& w = platform.user();
    std::vector<std::uint16_t> seen;
    WindowClass c;
    c.name = "Probe";
    c.proc = [&](std::uint16_t h, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
        if (wm::is_mouse(m) || m == wm::keydown)
            seen.push_back(m);
        return w.DefWindowProc(h, m, wp, lp);
    };
    w.RegisterClass(c);
    const std::uint16_t window = w.CreateWindow("probe", "T", ws::popup | ws::visible, 0, 0, 200, 200, 0, 0);
    w.SetActiveWindow(window);
    w.SetFocus(window);
    auto pump = [&] {
        platform.poll_host();
        Message m;
        while (w.PeekMessage(m, true))
            w.DispatchMessage(m);
        platform.poll_host();
    };
    pump();
    // One pass: the press alone; the release and the key after it wait for the next.
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{wm::lbuttondown}));
    pump();
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{wm::lbuttondown, wm::lbuttonup, wm::keydown}));
}

} // namespace
} // namespace zorv
