/*
 * Turns the bytes of a bitmap file or packed DIB into a top-down pixel surface, and a surface area
 * back into 24-bit rows. Reading goes through fixed stages: read_bmp_file strips the file header,
 * check_header validates the fields and works out masks and table position, and read_packed_dib
 * checks the pixel range, loads the palette and picks the plain or run-length decoder. The
 * decoders index the input directly and rely on those earlier checks, so the order of the stages
 * matters. A failure at any stage gives no image and, if the caller asked, a reason.
 */
#include "platform/gdi/dib.h"

#include <bit>

namespace zorv {

namespace {

// Pixels per metre beyond this (25,400 dpi) are no real density.
constexpr std::int64_t max_density = 1'000'000;

// Little-endian read without a bounds check: the caller must know that at + 3 lies inside the
// span. Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
// not fit an int.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8
        | static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::int32_t i32_at(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::int32_t>(u32_at(b, at));
}

std::optional<DibImage> refuse(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

// The counterpart of refuse for helpers that return bool.
bool refused(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return false;
}

// One colour channel given by a mask: where it lies and how many bits it has.
struct Channel {
    // `shift` is the position of the mask's lowest set bit and `bits` the number of set bits;
    // channel_of fills all three together.
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // A 5-bit value of 16 becomes 16 * 255 / 31 = 131. Wider channels keep their top 8 bits, so
    // 1023 of 10 bits becomes 255.
    std::uint32_t expand(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return v >> (bits - 8);
        // Scaled to 8 bits as v * 255 / max, cut: the full value is 255, 0 stays 0.
        const std::uint32_t max = (1u << bits) - 1;
        return v * 255 / max;
    }
};

// A usable mask is one run of set bits within the pixel.
bool channel_of(std::uint32_t mask, int bits_per_pixel, Channel& c)
{
    // The depth is compared with 32 first because shifting a 32-bit value by 32 is undefined.
    if (mask == 0 || (bits_per_pixel < 32 && (mask >> bits_per_pixel) != 0))
        return false;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    // Shifted down, a single run equals 2^bits - 1: 0x03E0 gives 31 with 5 bits and passes, while
    // 0x0005 gives 5 where 2 bits need 3 and fails.
    return (mask >> c.shift) == (c.bits == 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1);
}

// What check_header hands on. `table_start` counts bytes from the start of the info header, and
// `table_entries` counts 4-byte entries, including those of a table that a deep picture carries
// but does not use.
struct Header {
    DibInfo info;
    Channel channels[3];
    std::uint64_t table_start = 0;
    std::uint64_t table_entries = 0;
};

// Checks run from the outside in, since each read relies on the size test before it. On false, `h`
// may be partly filled and must not be used.
bool check_header(std::span<const std::uint8_t> p, Header& h, std::string* why)
{
    if (p.size() < 4)
        return refused(why, "no info header");
    DibInfo& info = h.info;
    info.header_size = u32_at(p, 0);
    // The Windows info header, and its two later extensions that only add fields after it.
    if (info.header_size != 40 && info.header_size != 108 && info.header_size != 124)
        return refused(why, "not a Windows info header");
    // From here at least 40 bytes are present, which covers every fixed field read below.
    if (p.size() < info.header_size)
        return refused(why, "info header cut short");
    const std::int32_t width = i32_at(p, 4);
    const std::int32_t height = i32_at(p, 8);
    const std::uint16_t planes = u16_at(p, 12);
    const std::uint16_t bits = u16_at(p, 14);
    const std::uint32_t compression = u32_at(p, 16);
    const std::int32_t x_density = i32_at(p, 24);
    const std::int32_t y_density = i32_at(p, 28);
    const std::uint32_t colours_used = u32_at(p, 32);
    if (planes != 1)
        return refused(why, "planes not 1");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refused(why, "unsupported depth");
    // Each run-length form belongs to one depth, and masks make sense only for 16 and 32 bits, the
    // two depths decoded through channels.
    const bool compression_fits = compression == dib::bi_rgb
        || (compression == dib::bi_rle8 && bits == 8) || (compression == dib::bi_rle4 && bits == 4)
        || (compression == dib::bi_bitfields && (bits == 16 || bits == 32));
    if (!compression_fits)
        return refused(why, "compression does not fit the depth");
    if (width < 1 || width > 32767)
        return refused(why, "bad width");
    // A negative height means the top row comes first. Bounding it here also keeps std::abs away
    // from the smallest 32-bit value, which has no positive counterpart.
    if (height == 0 || height < -32767 || height > 32767)
        return refused(why, "bad height");
    const bool rle = compression == dib::bi_rle8 || compression == dib::bi_rle4;
    if (height < 0 && rle)
        return refused(why, "top-down picture compressed");
    // Both sides may be valid alone and still be too much: 32767 x 32767 is over a thousand
    // million pixels, against a limit of 16,777,216.
    if (static_cast<long long>(width) * std::abs(height) > dib::max_pixels)
        return refused(why, "too many pixels");
    if (x_density < 0 || y_density < 0 || x_density > max_density || y_density > max_density)
        return refused(why, "bad density");
    info.width = width;
    info.height = std::abs(height);
    info.top_down = height < 0;
    info.bits_per_pixel = bits;
    info.compression = compression;

    // Computed in 64 bits, as a depth of 32 gives 2^32.
    const std::uint64_t depth_colours = std::uint64_t{1} << bits;
    if (colours_used > depth_colours)
        return refused(why, "more colours than the depth has");
    if (bits <= 8) {
        // Zero stands for the full table, so 8 bits with no count means 256 entries. A smaller
        // count is kept, and pixels naming a colour beyond it are refused later.
        info.colour_count = static_cast<int>(colours_used ? colours_used : depth_colours);
        h.table_entries = static_cast<std::uint64_t>(info.colour_count);
    } else {
        // Deep pictures may still carry a table; its entries are counted only so that the pixel
        // bits are required to start after it.
        info.colour_count = 0;
        h.table_entries = colours_used;
    }

    // The colour masks follow a 40-byte header, and are the next fields of the longer ones.
    h.table_start = info.header_size;
    if (compression == dib::bi_bitfields) {
        // Three 4-byte masks sit between the short header and its table, which then starts at byte
        // 52.
        if (info.header_size == 40)
            h.table_start += 12;
        // The masks occupy bytes 40 to 51 in every header form, so a 40-byte header alone is not
        // enough here.
        if (p.size() < 52)
            return refused(why, "colour masks cut short");
        for (int i = 0; i < 3; ++i)
            if (!channel_of(u32_at(p, 40 + 4 * static_cast<std::size_t>(i)), bits, h.channels[i]))
                return refused(why, "bad colour mask");
        const std::uint32_t r = h.channels[0].mask, g = h.channels[1].mask, b = h.channels[2].mask;
        if ((r & g) || (r & b) || (g & b))
            return refused(why, "colour masks overlap");
    } else if (bits == 16) {
        // Without masks, 16-bit pixels hold 5 bits each of red, green and blue, with the top bit
        // unused.
        channel_of(0x7C00, 16, h.channels[0]);
        channel_of(0x03E0, 16, h.channels[1]);
        channel_of(0x001F, 16, h.channels[2]);
    } else if (bits == 32) {
        channel_of(0xFF0000, 32, h.channels[0]);
        channel_of(0x00FF00, 32, h.channels[1]);
        channel_of(0x0000FF, 32, h.channels[2]);
    }
    // In 64 bits even the largest colour count times 4 cannot wrap round and slip past the test. A
    // 40-byte header with 256 entries ends at 1064.
    const std::uint64_t table_end = h.table_start + h.table_entries * 4;
    if (table_end > p.size())
        return refused(why, "colour table past the end");
    return true;
}

// Gives the decoders rows in file order and palette lookups with a range check. It holds only a
// reference, so the image must outlive it and have its size, palette and pixels set before use.
class PixelWriter {
public:
    PixelWriter(DibImage& image)
        : m_image(image)
    {
    }
    // Row `r` counted in file order (bottom-up unless the picture is top-down).
    std::uint32_t* row(int r)
    {
        // In a bottom-up picture 10 rows high, file row 0 is surface row 9.
        const DibInfo& i = m_image.info;
        return m_image.pixels.row(i.top_down ? r : i.height - 1 - r);
    }
    bool index(std::uint32_t* out, int x, unsigned value)
    {
        if (value >= m_image.palette.size())
            return false;
        out[x] = m_image.palette[value];
        return true;
    }

private:
    DibImage& m_image;
};

// Needs `bits` to hold a full stride for every row, which read_packed_dib ensures. `ch` is used
// only for 16 and 32 bits; false comes only from an index outside the palette.
bool read_uncompressed(std::span<const std::uint8_t> bits, DibImage& image, const Channel* ch)
{
    const DibInfo& info = image.info;
    const std::size_t stride = static_cast<std::size_t>(dib_row_bytes(info.width, info.bits_per_pixel));
    PixelWriter w(image);
    for (int r = 0; r < info.height; ++r) {
        const std::uint8_t* src = bits.data() + stride * static_cast<std::size_t>(r);
        std::uint32_t* out = w.row(r);
        for (int x = 0; x < info.width; ++x) {
            switch (info.bits_per_pixel) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
                if (!w.index(out, x, (src[x >> 3] >> (7 - (x & 7))) & 1))
                    return false;
                break;
            case 4:
                // Even columns are in the high half of the byte, odd columns in the low half.
                if (!w.index(out, x, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15))
                    return false;
                break;
            case 8:
                if (!w.index(out, x, src[x]))
                    return false;
                break;
            case 24:
                // Bytes are stored blue, green, red, so the third one goes to the top of the
                // pixel.
                out[x] = static_cast<std::uint32_t>(src[3 * x + 2]) << 16
                    | static_cast<std::uint32_t>(src[3 * x + 1]) << 8 | src[3 * x];
                break;
            // Only 16 and 32 bits get here; the pixel is assembled little-endian and then split by
            // the channel masks.
            default: {
                const std::uint32_t v = info.bits_per_pixel == 16
                    ? static_cast<std::uint32_t>(src[2 * x] | src[2 * x + 1] << 8)
                    : static_cast<std::uint32_t>(src[4 * x]) | static_cast<std::uint32_t>(src[4 * x + 1]) << 8
                        | static_cast<std::uint32_t>(src[4 * x + 2]) << 16
                        | static_cast<std::uint32_t>(src[4 * x + 3]) << 24;
                out[x] = ch[0].expand(v) << 16 | ch[1].expand(v) << 8 | ch[2].expand(v);
                break;
            }
            }
        }
    }
    return true;
}

// RLE8 and RLE4: runs, literal runs, line ends, deltas and the end mark. Every run and delta
// must stay inside the image; data that ends between two commands ends the picture.
bool read_rle(std::span<const std::uint8_t> data, DibImage& image)
{
    const DibInfo& info = image.info;
    const bool four = info.compression == dib::bi_rle4;
    PixelWriter w(image);
    // The position of the next pixel, with y counted in file order. x may equal the width and y
    // the height between commands; only writing a pixel there fails.
    int x = 0, y = 0;
    std::size_t at = 0;
    auto put = [&](unsigned value) {
        // Tested before w.row() is called, because the row pointer itself is not range-checked.
        if (y >= info.height || x >= info.width)
            return false;
        return w.index(w.row(y), x++, value);
    };
    while (at + 2 <= data.size()) {
        const unsigned count = data[at];
        const unsigned value = data[at + 1];
        at += 2;
        if (count > 0) {
            // A run may fill the line to its end but does not wrap onto the next one.
            if (x + static_cast<int>(count) > info.width)
                return false;
            // In RLE4 one byte holds two alternating colours: count 3 with value 0x5A gives 5, 10,
            // 5.
            for (unsigned i = 0; i < count; ++i)
                if (!put(four ? ((i & 1) ? value & 15 : value >> 4) : value))
                    return false;
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            // The end mark finishes the picture even if bytes follow it or rows are still
            // unwritten.
            return true;
        } else if (value == 2) {
            if (at + 2 > data.size())
                return false;
            // Both steps are unsigned bytes, so a delta moves only forward; the pixels skipped
            // keep the background colour.
            x += data[at];
            y += data[at + 1];
            at += 2;
            if (x > info.width || y > info.height)
                return false;
        } else {
            // Literal data is padded to an even length: 5 pixels of RLE4 take 3 bytes and are
            // followed by 1 of padding.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (at + bytes > data.size() || x + static_cast<int>(value) > info.width)
                return false;
            for (unsigned i = 0; i < value; ++i) {
                const std::uint8_t b = data[at + (four ? i / 2 : i)];
                if (!put(four ? ((i & 1) ? b & 15 : b >> 4) : b))
                    return false;
            }
            // The padding byte may be absent at the very end of the data, so the step is cut to
            // what is left.
            at += std::min(padded, data.size() - at);
        }
    }
    // One leftover byte is half a command, and the picture is refused.
    return at == data.size();
}

} // namespace

std::optional<DibImage> read_packed_dib(std::span<const std::uint8_t> packed, std::size_t bits_offset,
    std::string* why)
{
    Header h;
    if (!check_header(packed, h, why))
        return std::nullopt;
    const DibInfo& info = h.info;
    const std::uint64_t table_end = h.table_start + h.table_entries * 4;
    // A gap between the table and the bits is accepted; an overlap is not.
    if (bits_offset < table_end)
        return refuse(why, "pixel bits overlap the colour table");
    if (bits_offset > packed.size())
        return refuse(why, "pixel bits past the end");
    // Cannot go below zero, as the offset was just checked against the size.
    const std::uint64_t available = packed.size() - bits_offset;
    const std::uint32_t image_size = u32_at(packed, 20);
    std::span<const std::uint8_t> bits;
    if (info.compression == dib::bi_rle8 || info.compression == dib::bi_rle4) {
        // The length of compressed data cannot be worked out from the dimensions, so a size field
        // of 0 means all the remaining bytes.
        const std::uint64_t size = image_size ? image_size : available;
        if (size > available)
            return refuse(why, "compressed size past the end");
        bits = packed.subspan(bits_offset, static_cast<std::size_t>(size));
    } else {
        // Here the length follows from the dimensions: 5 pixels of 24 bits take 15 bytes, padded
        // to 16 a row. The header's size field must fit the data too but is not used for reading.
        const std::uint64_t size = dib_row_bytes(info.width, info.bits_per_pixel) * info.height;
        if (size > available || image_size > available)
            return refuse(why, "pixel bits past the end");
        bits = packed.subspan(bits_offset, static_cast<std::size_t>(size));
    }

    DibImage image;
    image.info = info;
    if (info.bits_per_pixel <= 8) {
        image.palette.reserve(static_cast<std::size_t>(h.table_entries));
        for (std::uint64_t i = 0; i < h.table_entries; ++i) {
            const std::size_t at = static_cast<std::size_t>(h.table_start + 4 * i);
            // Table entries are 4 bytes: blue, green, red and one that is ignored.
            image.palette.push_back(static_cast<std::uint32_t>(packed[at + 2]) << 16
                | static_cast<std::uint32_t>(packed[at + 1]) << 8 | packed[at]);
        }
    }
    // What compressed data leaves out shows the first colour.
    image.pixels = Bitmap(info.width, info.height, image.palette.empty() ? 0 : image.palette[0]);
    const bool ok = info.compression == dib::bi_rle8 || info.compression == dib::bi_rle4
        ? read_rle(bits, image)
        : read_uncompressed(bits, image, h.channels);
    if (!ok)
        return refuse(why, info.bits_per_pixel <= 8 ? "bad run or colour index" : "bad pixel bits");
    // Hands the picture over with an empty dirty rectangle.
    image.pixels.take_dirty();
    return image;
}

std::optional<DibImage> read_bmp_file(std::span<const std::uint8_t> file, std::string* why)
{
    if (file.size() < dib::file_header_size || file[0] != 'B' || file[1] != 'M')
        return refuse(why, "not a BMP file");
    // Only a claim larger than the data is refused; bytes after the stated size are accepted.
    if (u32_at(file, 2) > file.size())
        return refuse(why, "file size field larger than the file");
    const std::uint32_t offset = u32_at(file, 10);
    // The lower bound also keeps the subtraction below from wrapping.
    if (offset > 0xFFFF || offset < dib::file_header_size)
        return refuse(why, "bits offset out of range");
    // The file counts the offset from its own start, the packed form from the info header: 1078
    // becomes 1064, right after a 256-entry table.
    return read_packed_dib(file.subspan(dib::file_header_size), offset - dib::file_header_size, why);
}

std::vector<std::uint8_t> dib_bits_24(const Bitmap& surface, const Rect& area)
{
    const std::size_t stride = static_cast<std::size_t>(dib_row_bytes(static_cast<std::uint64_t>(area.width()), 24));
    // Starting from zeros gives the padding at the end of each row a fixed value. The area must
    // not have a negative width or height.
    std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(area.height()), 0);
    for (int r = 0; r < area.height(); ++r) {
        std::uint8_t* out = bits.data() + stride * static_cast<std::size_t>(r);
        const int y = area.bottom - 1 - r;
        for (int x = 0; x < area.width(); ++x) {
            // pixel() returns 0 outside the surface, so parts of the area beyond its edge come out
            // black.
            const std::uint32_t p = surface.pixel(area.left + x, y);
            out[3 * x] = static_cast<std::uint8_t>(p);
            out[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            out[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    return bits;
}

} // namespace zorv
