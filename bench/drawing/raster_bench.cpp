// The rasterizer alone: 100,000 each of lines, rectangles, ellipses and text lines on a
// 640 x 480 memory DC, with a one-pixel black pen, a solid brush and a 16-pixel Arial.
// Prints nanoseconds per shape, one line per kind.

#include "platform/gdi/gdi.h"
#include "platform/user/window_manager.h"

extern "C" {
#include "shapes.h"
}

#include <chrono>
#include <cstdio>
#include <functional>

using namespace zorv;

namespace {

double time_ns(const std::function<void(int)>& draw)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < bench_count; ++i)
        draw(i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / bench_count;
}

} // namespace

int main()
{
    WindowManager wm{bench_width, bench_height};
    Gdi& g = wm.gdi();
    const std::uint16_t dc = g.CreateCompatibleDC(0);
    const std::uint16_t bitmap = g.CreateCompatibleBitmap(dc, bench_width, bench_height);
    g.SelectObject(dc, bitmap);
    g.SelectObject(dc, g.CreatePen(pen_style::solid, 1, 0));
    g.SelectObject(dc, g.CreateSolidBrush(0x0000FF));
    LogFont f;
    f.face = "Arial";
    f.height = bench_text_height;
    g.SelectObject(dc, g.CreateFont(f));
    g.SetBkMode(dc, transparent_mode);
    std::printf("line %.1f\n", time_ns([&](int i) {
        const bench_box b = bench_shape(i);
        g.MoveTo(dc, b.x, b.y);
        g.LineTo(dc, b.x + b.w, b.y + b.h);
    }));
    std::printf("rectangle %.1f\n", time_ns([&](int i) {
        const bench_box b = bench_shape(i);
        g.Rectangle(dc, b.x, b.y, b.x + b.w, b.y + b.h);
    }));
    std::printf("ellipse %.1f\n", time_ns([&](int i) {
        const bench_box b = bench_shape(i);
        g.Ellipse(dc, b.x, b.y, b.x + b.w, b.y + b.h);
    }));
    std::printf("text %.1f\n", time_ns([&](int i) {
        const bench_box b = bench_shape(i);
        g.TextOut(dc, b.x, b.y, bench_text);
    }));
    return 0;
}
