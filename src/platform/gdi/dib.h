#pragma once
// Device-independent bitmaps: the packed form (info header, colour table, pixel bits) that BMP
// files carry, read into a GDI pixel surface and written back.
//
// The reader trusts no field of the header. Before anything is allocated it checks the header
// size, planes, depth, the compression against the depth, width and height, the colour count
// against the depth, the colour masks, the densities, and that the colour table and the pixel
// bits lie inside the bytes given (sizes computed in 64 bits). RLE runs and deltas must stay
// inside the image, and no pixel may name a colour the table does not have. Anything else is
// refused with a reason, never read past the end.

#include "platform/gdi/bitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zorv {

namespace dib {
inline constexpr std::uint32_t bi_rgb = 0;
inline constexpr std::uint32_t bi_rle8 = 1;
inline constexpr std::uint32_t bi_rle4 = 2;
inline constexpr std::uint32_t bi_bitfields = 3;
inline constexpr int file_header_size = 14;
inline constexpr int info_header_size = 40;
// Pictures above this many pixels are refused: the same bound a compatible bitmap has.
inline constexpr long long max_pixels = 4096LL * 4096LL;
} // namespace dib

// What the info header says, once checked.
struct DibInfo {
    int width = 0;
    int height = 0;          // always positive; `top_down` tells the row order
    bool top_down = false;
    int bits_per_pixel = 0;  // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = dib::bi_rgb;
    int colour_count = 0;    // entries of the colour table that are used
    std::uint32_t header_size = 0;
};

struct DibImage {
    DibInfo info;
    Bitmap pixels;                       // top row first, 0x00RRGGBB
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB, empty for 16, 24 and 32 bits
};

// Reads a packed DIB: `packed` starts with the info header; the pixel bits start at
// `bits_offset` bytes into it. Nothing (and the reason in `why`) when the DIB is refused.
std::optional<DibImage> read_packed_dib(std::span<const std::uint8_t> packed, std::size_t bits_offset,
    std::string* why = nullptr);

// Reads a whole BMP file: "BM", the 14-byte file header, then a packed DIB whose bits lie at the
// header's bits offset (below 65536, as only its low 16 bits were ever read).
std::optional<DibImage> read_bmp_file(std::span<const std::uint8_t> file, std::string* why = nullptr);

// The bytes of a row of `bits_per_pixel` bits, padded to 4 bytes.
inline std::uint64_t dib_row_bytes(std::uint64_t width, int bits_per_pixel)
{
    return (width * static_cast<std::uint64_t>(bits_per_pixel) + 31) / 32 * 4;
}

// The pixel bits of `area` of a surface as a bottom-up DIB of 24 bits per pixel (GetDIBits).
std::vector<std::uint8_t> dib_bits_24(const Bitmap& surface, const Rect& area);

} // namespace zorv
