// The window is opened when the program first needs it: not at start, not while only hidden
// windows exist, but on the first shown window or the first wait for input; an opener that gives nothing (no window backend, no display) leaves the headless screen
// and is not asked again.

#include "platform/host/backend.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <functional>

namespace zorv {
namespace {

class CountingHost final : public HostBackend {
public:
    bool interactive() const override { return true; }
    bool frame_due() override { return true; }
    void present(Bitmap& screen, std::optional<Rect>, std::uint16_t) override
    {
        ++presented;
        screen.take_dirty();
    }
    void poll(std::vector<HostEvent>&) override {}
    void wait(int) override {}
    void set_title(const std::string&) override {}
    void beep() override {}
    int presented = 0;
};

TEST(WindowOpener, OpensOnFirstNeedOnlyAndOnce)
{
    enum class Need { shown_window, wait };
    for (Need need : {Need::shown_window, Need::wait}) {
        SCOPED_TRACE(static_cast<int>(need));
        Automation automation;
        Platform platform(PlatformOptions{}, automation);
        int opened = 0;
        CountingHost* host = nullptr;
        platform.set_window_opener([&]() -> std::unique_ptr<HostBackend> {
            ++opened;
            auto h = std::make_unique<CountingHost>();
            host = h.get();
            return h;
        });
        WindowManager& w = platform.user();
        WindowClass c;
        c.name = "Probe";
        c.proc = [&](std::uint16_t h, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
            return w.DefWindowProc(h, m, wp, lp);
        };
        w.RegisterClass(c);
        const std::uint16_t window = w.CreateWindow("probe", "T", ws::popup, 0, 0, 100, 80, 0, 0);
        platform.poll_host();
        EXPECT_EQ(opened, 0) << "a hidden window needs no host window";
        switch (need) {
        case Need::shown_window:
            w.ShowWindow(window, sw::shownormal);
            platform.poll_host();
            break;
        case Need::wait: platform.WaitMessage(window); break;
        }
        EXPECT_EQ(opened, 1);
        ASSERT_NE(host, nullptr);
        platform.poll_host();
        EXPECT_GT(host->presented, 0);
        EXPECT_EQ(&platform.host(), host);
        EXPECT_EQ(opened, 1);
    }
}

TEST(WindowOpener, NothingOpenedLeavesHeadlessAndIsNotRetried)
{
    Automation automation;
    Platform platform(PlatformOptions{}, automation);
    int asked = 0;
    platform.set_window_opener([&]() -> std::unique_ptr<HostBackend> {
        ++asked;
        return nullptr;
    });
    EXPECT_FALSE(platform.WaitMessage(0));
    EXPECT_FALSE(platform.host().interactive());
    EXPECT_FALSE(platform.WaitMessage(0));
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace zorv
