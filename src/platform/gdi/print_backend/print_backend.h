#pragma once
// The printing back end: PDF documents through cairo and print jobs for CUPS, in a module of
// its own ("libzorvprint.so", loaded with the first document) so that a run that prints
// nothing loads none of their libraries. The runtime and the module share only this table.

#include <cstdint>

namespace zorv {

// The revision of this table; a module of another revision is not used.
constexpr int print_backend_interface = 1;

struct PrintBackend {
    // A PDF document at `path` whose pages start `width_pt` x `height_pt` points; null when
    // the file cannot be made.
    void* (*pdf_open)(const char* path, double width_pt, double height_pt);
    // One page of `width` x `height` pixels at `dpi` (0x00RRGGBB words, `width` per row): the
    // page is white but for the rectangle [left, right) x [top, bottom), drawn as one picture.
    // False when the document cannot take it.
    bool (*pdf_add_page)(void* pdf, const std::uint32_t* pixels, int width, int height, int dpi,
        int left, int top, int right, int bottom);
    // Writes the rest and closes the document; false when any write failed.
    bool (*pdf_finish)(void* pdf);
    // Closes the document without finishing it.
    void (*pdf_discard)(void* pdf);
    // Hands the file to the CUPS queue: the job id, or 0 and the reason in `error`.
    int (*cups_print_file)(const char* queue, const char* file, const char* title, char* error,
        int error_size);
};

} // namespace zorv
