// The headless backend: the screen stays in memory; nothing comes from outside.

#include "platform/host/backend.h"

namespace zorv {

namespace {

class HeadlessBackend final : public HostBackend {
public:
    bool interactive() const override { return false; }
    bool frame_due() override { return false; }
    void present(Bitmap& screen, std::optional<Rect>, std::uint16_t) override { screen.take_dirty(); }
    void poll(std::vector<HostEvent>&) override {}
    void wait(int) override {}
    void set_title(const std::string&) override {}
    void beep() override {}
};

} // namespace

std::unique_ptr<HostBackend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

} // namespace zorv
