// Fuzz target of the BMP reader: any bytes as a BMP file. The reader refuses or decodes; it
// never reads past the input, and a picture it takes has the size its header gave.

#include "platform/gdi/dib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorv;
    auto image = read_bmp_file({data, size});
    if (!image)
        return 0;
    const DibImage& i = *image;
    if (i.pixels.width() != i.info.width || i.pixels.height() != i.info.height
        || static_cast<long long>(i.info.width) * i.info.height > dib::max_pixels)
        std::abort();
    // Every pixel is read once: a decoded picture is a whole one.
    std::uint32_t all = 0;
    for (std::uint32_t p : i.pixels.pixels())
        all |= p;
    if (all > 0xFFFFFF)
        std::abort();
    return 0;
}
