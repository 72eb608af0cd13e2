// libpng, opened when the first PNG file is written or read (a screenshot, a golden picture):
// a run without one does not load it. The functions called, forwarded by name.

#include "platform/host/runtime_module.h"

#include <png.h>

#ifndef ZORV_PNG_SONAME
// A build can define another name beforehand. That library must have the same interface as the
// png.h used here, because the callers compile in its version string and the layout of png_image.
#define ZORV_PNG_SONAME "libpng16.so.16"
#endif

namespace {

// The library object is created on the first call of this function, and the forwarders below share
// that one instance.
zorv::DeferredLibrary& libpng()
{
    static zorv::DeferredLibrary library(ZORV_PNG_SONAME);
    return library;
}

} // namespace

// The entries match the libpng functions that png_file.cpp uses, with the parameter list first and
// the same names again as arguments. png_set_longjmp_fn is not visible there by name: the
// png_jmpbuf macro expands to it. A new libpng call in that file needs an entry here to go through
// the deferred library.
ZORV_FORWARD(libpng, png_create_info_struct, (png_const_structrp png), (png))
ZORV_FORWARD(libpng, png_create_write_struct,
    (png_const_charp version, png_voidp error, png_error_ptr error_fn, png_error_ptr warn_fn),
    (version, error, error_fn, warn_fn))
ZORV_FORWARD(libpng, png_destroy_write_struct, (png_structpp png, png_infopp info), (png, info))
ZORV_FORWARD(libpng, png_image_begin_read_from_file, (png_imagep image, const char* file), (image, file))
ZORV_FORWARD(libpng, png_image_finish_read,
    (png_imagep image, png_const_colorp background, void* buffer, png_int_32 stride, void* colormap),
    (image, background, buffer, stride, colormap))
ZORV_FORWARD(libpng, png_image_free, (png_imagep image), (image))
ZORV_FORWARD(libpng, png_init_io, (png_structrp png, png_FILE_p file), (png, file))
ZORV_FORWARD(libpng, png_set_IHDR,
    (png_const_structrp png, png_inforp info, png_uint_32 width, png_uint_32 height, int depth, int colour,
        int interlace, int compression, int filter),
    (png, info, width, height, depth, colour, interlace, compression, filter))
ZORV_FORWARD(libpng, png_set_longjmp_fn, (png_structrp png, png_longjmp_ptr jump, size_t size), (png, jump, size))
ZORV_FORWARD(libpng, png_write_end, (png_structrp png, png_inforp info), (png, info))
ZORV_FORWARD(libpng, png_write_info, (png_structrp png, png_const_inforp info), (png, info))
ZORV_FORWARD(libpng, png_write_row, (png_structrp png, png_const_bytep row), (png, row))
