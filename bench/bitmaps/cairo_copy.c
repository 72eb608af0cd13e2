/* The peer of the bitmap benchmark: a 64x64 picture copied N times onto a 1024x768 surface with
 * cairo's image surfaces (operator SOURCE, integer positions, as a blit is).
 *   cairo_copy N   prints the seconds taken */
#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv)
{
    long n = argc > 1 ? atol(argv[1]) : 100000;
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    unsigned char* p = cairo_image_surface_get_data(picture);
    for (int i = 0; i < 64 * 64 * 4; ++i)
        p[i] = (unsigned char)(i * 7);
    cairo_surface_mark_dirty(picture);
    cairo_t* cr = cairo_create(screen);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    for (long i = 0; i < n; ++i) {
        int x = (int)(i % 900), y = (int)((i / 900) % 640);
        cairo_set_source_surface(cr, picture, x, y);
        cairo_rectangle(cr, x, y, 64, 64);
        cairo_fill(cr);
    }
    cairo_surface_flush(screen);
    clock_gettime(CLOCK_MONOTONIC, &b);
    printf("%.3f\n", (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9);
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
    cairo_surface_destroy(screen);
    return 0;
}
