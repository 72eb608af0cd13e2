// PNG reading and writing through libpng (screenshots and their golden references).

#include "platform/gdi/bitmap.h"

#include <cstdio>
#include <png.h>
#include <vector>

namespace zorv {

bool write_png(const Bitmap& bitmap, const char* path)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in any later call jumps back to this setjmp and leaves through the cleanup
    // below. The order of the tests matters, since png_jmpbuf needs a valid png. The destroy call
    // accepts null pointers, so one path serves all failures.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()),
        static_cast<png_uint_32>(bitmap.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> line(static_cast<std::size_t>(bitmap.width()) * 3);
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* src = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            // Pixels are 0xRRGGBB, so 0x123456 is written as 12, 34, 56; the top byte is dropped.
            line[x * 3] = static_cast<png_byte>(src[x] >> 16);
            line[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            line[x * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may only show up here and must count as
    // failure.
    return std::fclose(f) == 0;
}

Bitmap read_png(const char* path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return {};
    image.format = PNG_FORMAT_RGB;
    // The format has to be set before this, because the buffer size depends on it: three bytes a
    // pixel. The stride of 0 below means tightly packed rows, which the index (y * width + x) * 3
    // relies on.
    std::vector<png_byte> data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    Bitmap b(static_cast<int>(image.width), static_cast<int>(image.height));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const png_byte* p = &data[(static_cast<std::size_t>(y) * b.width() + x) * 3];
            b.row(y)[x] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    return b;
}

} // namespace zorv
