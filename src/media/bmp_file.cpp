/*
 * Moves pictures between BMP files and bitmaps in memory through the DOS layer. Loading reads the
 * whole file, lets read_bmp_file check it, and only then stores the size and colour count for the
 * system variables. Saving checks the size first, writes the header and the pixel rows to a
 * temporary file beside the target, and then puts that file in the target's place.
 */
#include "media/bmp_file.h"

#include "data/long_names.h"
#include "platform/platform.h"

#include <algorithm>

namespace zorv {

namespace {

// No picture the reader takes needs more: 16M pixels of 32 bits and a 64 KB header.
constexpr std::uint64_t max_file_bytes = 80ull << 20;
constexpr std::size_t piece = 32768;

// Low byte first, the order BMP files use: 58 is stored as 3A 00. The vector must already reach to
// at + 1.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// A name beside `name` in the same directory, for writing the new file first.
std::string beside(std::string_view name)
{
    // "C:\PICS\A.BMP" gives "C:\PICS\BMP$$$.$$$" and "A.BMP" just "BMP$$$.$$$", so the later
    // rename stays within one directory.
    const std::size_t cut = name.find_last_of("\\:");
    std::string dir = cut == std::string_view::npos ? std::string() : std::string(name.substr(0, cut + 1));
    return dir + "BMP$$$.$$$";
}

} // namespace

std::optional<DibImage> LoadBitmapFile(Interpreter& in, std::string_view name)
{
    const Text short_name = ShortName(in, name);
    if (short_name.view().empty())
        return std::nullopt;
    auto f = in.platform.dos().open(in.platform.oem().AnsiToOem(short_name.view()), dos::Access::read,
        CurrentNameMode(in));
    if (!f)
        return std::nullopt;
    auto size = f.value->size();
    if (!size || size.value > max_file_bytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.value));
    std::size_t have = 0;
    while (have < bytes.size()) {
        // A read may bring fewer bytes than asked for. An error or an early end stops the loop,
        // and read_bmp_file judges what has arrived.
        auto n = f.value->read(bytes.data() + have, std::min(piece, bytes.size() - have));
        if (!n || n.value == 0)
            break;
        have += n.value;
    }
    bytes.resize(have);
    auto image = read_bmp_file(bytes);
    if (!image)
        return std::nullopt;
    BitmapFileState& s = in.module<BitmapFileState>();
    s.width = static_cast<std::int16_t>(image->info.width);
    s.height = static_cast<std::int16_t>(image->info.height);
    // Up to 8 bits the count is a power of two: 4 bits give 16 and 8 bits give 256, while 24 bits
    // give 0.
    s.colours = image->info.bits_per_pixel <= 8 ? 1 << image->info.bits_per_pixel : 0;
    return image;
}

std::vector<std::uint8_t> bmp_file_header(int width, int height)
{
    // Rows are padded to a multiple of four bytes: a picture of 10 x 2 has rows of 32 bytes, 64
    // bytes of pixels and a file of 122 bytes.
    const std::uint64_t image_size = dib_row_bytes(static_cast<std::uint64_t>(width), 24) * static_cast<std::uint64_t>(height);
    std::vector<std::uint8_t> h(58, 0);
    h[0] = 'B';
    h[1] = 'M';
    put32(h, 2, static_cast<std::uint32_t>(image_size + 58));
    // The pixels start after 14 bytes of file header, 40 of info header and the four filler bytes.
    // The positive height written below means bottom-up rows.
    put32(h, 10, 58);
    put32(h, 14, 40);
    put32(h, 18, static_cast<std::uint32_t>(width));
    put32(h, 22, static_cast<std::uint32_t>(height));
    put16(h, 26, 1);
    put16(h, 28, 24);
    put32(h, 34, static_cast<std::uint32_t>(image_size));
    return h;
}

bool SaveBitmapFile(Interpreter& in, std::string_view name, const Bitmap& surface, const Rect& area)
{
    if (area.width() <= 0 || area.height() <= 0)
        return false;
    const std::uint64_t image_size = dib_row_bytes(static_cast<std::uint64_t>(area.width()), 24) * static_cast<std::uint64_t>(area.height());
    if (image_size + 58 > 0x7FFFFFFFull)
        return false;
    dos::DosFileSystem& dos = in.platform.dos();
    const dos::NameMode mode = CurrentNameMode(in);
    const std::string target = in.platform.oem().AnsiToOem(name);
    const std::string temporary = beside(target);
    bool written = false;
    {
        // The inner block ends the life of the file object before the file is renamed.
        auto f = dos.create(temporary, mode);
        if (!f)
            return false;
        auto write_all = [&](const std::uint8_t* data, std::size_t count) {
            for (std::size_t at = 0; at < count;) {
                const std::size_t n = std::min(piece, count - at);
                auto w = f.value->write(data + at, n);
                // A short write, as on a full disk, counts as a failure.
                if (!w || w.value != n)
                    return false;
                at += n;
            }
            return true;
        };
        const std::vector<std::uint8_t> header = bmp_file_header(area.width(), area.height());
        written = write_all(header.data(), header.size());
        // Bottom row first, a few rows at a time: a large area needs no buffer of its size.
        const int row_bytes = static_cast<int>(dib_row_bytes(static_cast<std::uint64_t>(area.width()), 24));
        // At least one row a step, even when a row is longer than piece. An area of 100 x 250 has
        // rows of 300 bytes, so 109 go at once: rows 141 to 250, then 32 to 141, then 0 to 32.
        const int rows_per_piece = std::max(1, static_cast<int>(piece) / row_bytes);
        for (int bottom = area.bottom; written && bottom > area.top; bottom -= rows_per_piece) {
            const Rect rows{area.left, std::max(area.top, bottom - rows_per_piece), area.right, bottom};
            const std::vector<std::uint8_t> bits = dib_bits_24(surface, rows);
            written = write_all(bits.data(), bits.size());
        }
    }
    if (written) {
        // The old file goes only now that the new one is complete.
        if (dos.stat(target, mode))
            written = dos.remove(target, mode) == dos::error::none;
        written = written && dos.rename(temporary, target, mode) == dos::error::none;
    }
    if (!written)
        dos.remove(temporary, mode);
    return written;
}

} // namespace zorv
