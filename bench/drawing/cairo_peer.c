/* The peer of the drawing benchmark: the same shapes with cairo's image surface, one-pixel
   black outlines over a blue fill, and the text in Liberation Sans. With the argument "none"
   without antialiasing (as the rasterizer draws), else with cairo's default. Prints
   nanoseconds per shape, one line per kind. */
#include "shapes.h"

#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static double now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

static void outline_and_fill(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
}

int main(int argc, char** argv)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bench_width, bench_height);
    cairo_t* cr = cairo_create(surface);
    if (argc > 1 && strcmp(argv[1], "none") == 0)
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, bench_text_height);
    double start = now_ns();
    for (int i = 0; i < bench_count; ++i) {
        struct bench_box b = bench_shape(i);
        cairo_move_to(cr, b.x + 0.5, b.y + 0.5);
        cairo_line_to(cr, b.x + b.w + 0.5, b.y + b.h + 0.5);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    }
    printf("line %.1f\n", (now_ns() - start) / bench_count);
    start = now_ns();
    for (int i = 0; i < bench_count; ++i) {
        struct bench_box b = bench_shape(i);
        cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1);
        outline_and_fill(cr);
    }
    printf("rectangle %.1f\n", (now_ns() - start) / bench_count);
    start = now_ns();
    for (int i = 0; i < bench_count; ++i) {
        struct bench_box b = bench_shape(i);
        cairo_save(cr);
        cairo_translate(cr, b.x + b.w / 2.0, b.y + b.h / 2.0);
        cairo_scale(cr, (b.w - 1) / 2.0, (b.h - 1) / 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        outline_and_fill(cr);
    }
    printf("ellipse %.1f\n", (now_ns() - start) / bench_count);
    start = now_ns();
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int i = 0; i < bench_count; ++i) {
        struct bench_box b = bench_shape(i);
        cairo_move_to(cr, b.x, b.y + bench_text_height);
        cairo_show_text(cr, bench_text);
    }
    printf("text %.1f\n", (now_ns() - start) / bench_count);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
