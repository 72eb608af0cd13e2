// The printing back end's module: cairo's PDF surface and libcups.

#include "platform/gdi/print_backend/print_backend.h"

#include <cairo-pdf.h>
#include <cairo.h>
#if ZORV_HAVE_CUPS
#include <cups/cups.h>
#endif

#include <cstdio>

namespace zorv {

namespace {

void* pdf_open(const char* path, double width_pt, double height_pt)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path, width_pt, height_pt);
    // cairo hands back an error surface rather than null, so the status has to be tested here.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

bool pdf_add_page(void* pdf, const std::uint32_t* pixels, int width, int height, int dpi, int left, int top,
    int right, int bottom)
{
    auto* surface = static_cast<cairo_surface_t*>(pdf);
    // The size counts for the current page only if set before anything is drawn on it: 2480 pixels
    // at 300 dpi become 595.2 points.
    cairo_pdf_surface_set_size(surface, width * 72.0 / dpi, height * 72.0 / dpi);
    bool drawn = true;
    // An empty rectangle skips the picture, but show_page below still emits a white page.
    if (right > left && bottom > top) {
        // The page bitmap's pixels are 0x00RRGGBB words: cairo's RGB24 layout.
        auto* data = reinterpret_cast<unsigned char*>(
            const_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(top) * width + left));
        // The image wraps the caller's pixels without a copy; the stride stays that of the full
        // page row, so each step down lands on the same column.
        cairo_surface_t* image = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24,
            right - left, bottom - top, width * 4);
        cairo_t* cr = cairo_create(surface);
        // After this scale one user unit is one page pixel, so left and top are used as they are.
        cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
        cairo_set_source_surface(cr, image, left, top);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_fill(cr);
        // Read before cairo_destroy, which frees the context and its status.
        drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_destroy(image);
    }
    cairo_surface_show_page(surface);
    return drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
}

bool pdf_finish(void* pdf)
{
    auto* surface = static_cast<cairo_surface_t*>(pdf);
    // Finishing before the status is read lets errors of the last writes show up in the result.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Destroying also closes the file, which stays on disk; PdfWriter::abort removes it.
void pdf_discard(void* pdf) { cairo_surface_destroy(static_cast<cairo_surface_t*>(pdf)); }

int cups_print_file(const char* queue, const char* file, const char* title, char* error, int error_size)
{
#if ZORV_HAVE_CUPS
    const int job = cupsPrintFile(queue, file, title, 0, nullptr);
    if (job <= 0 && error && error_size > 0)
        std::snprintf(error, static_cast<std::size_t>(error_size), "%s", cupsLastErrorString());
    return job > 0 ? job : 0;
#else
    (void)queue, (void)file, (void)title;
    if (error && error_size > 0)
        std::snprintf(error, static_cast<std::size_t>(error_size), "built without CUPS");
    return 0;
#endif
}

// Filled by position, so the order must match the fields of PrintBackend.
constexpr PrintBackend backend{pdf_open, pdf_add_page, pdf_finish, pdf_discard, cups_print_file};

} // namespace

} // namespace zorv

// C linkage keeps the name unmangled, as the runtime looks it up by string.
extern "C" __attribute__((visibility("default"))) int zorv_print_backend_interface()
{
    return zorv::print_backend_interface;
}

extern "C" __attribute__((visibility("default"))) const zorv::PrintBackend* zorv_print_backend()
{
    return &zorv::backend;
}
