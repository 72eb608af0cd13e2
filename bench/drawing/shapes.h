/* The shapes both sides of the drawing benchmark draw: the same pseudo-random positions on a
   640 x 480 surface, so the rasterizer and the peer do the same work. */
#ifndef ZORV_BENCH_SHAPES_H
#define ZORV_BENCH_SHAPES_H

enum { bench_width = 640, bench_height = 480, bench_count = 100000 };

struct bench_box {
    int x, y, w, h;
};

/* Shape i: a box inside the surface, 20..119 wide and 10..89 high. */
static inline struct bench_box bench_shape(int i)
{
    unsigned s = 2166136261u ^ (unsigned)i * 16777619u;
    s ^= s >> 13;
    s *= 2654435761u;
    s ^= s >> 16;
    struct bench_box b;
    b.w = 20 + (int)(s % 100);
    b.h = 10 + (int)((s >> 8) % 80);
    b.x = (int)((s >> 4) % (bench_width - b.w));
    b.y = (int)((s >> 12) % (bench_height - b.h));
    return b;
}

static const char bench_text[] = "Hallo Welt 1234";
enum { bench_text_height = 16 };

#endif
