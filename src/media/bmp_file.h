#pragma once
// BMP files through the DOS layer: read and checked into a picture, and written from a bitmap.

#include "core/interpreter.h"
#include "platform/gdi/dib.h"

#include <optional>
#include <string_view>

namespace zorv {

// The last picture read from a file, as the bitmap system variables show it.
struct BitmapFileState : Module {
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int32_t colours = 0;
};

// Reads and checks a BMP file named as the program wrote it; every successful read sets the
// bitmap system variables, a failed one leaves them. Nothing when the file is missing,
// unreadable or no picture this reader takes.
std::optional<DibImage> LoadBitmapFile(Interpreter& in, std::string_view name);

// Writes `area` of `surface` as a 24-bit BMP file. The file is written beside the old one and
// put in its place only when every byte is written, so a failure leaves the old file as it
// was. False on any failure, and for an empty area or a file above 2^31 - 1 bytes.
bool SaveBitmapFile(Interpreter& in, std::string_view name, const Bitmap& surface, const Rect& area);

// The bytes of the BMP file SaveBitmapFile writes (file header, info header, four filler
// bytes, bottom-up rows of 24 bits).
std::vector<std::uint8_t> bmp_file_header(int width, int height);

} // namespace zorv
