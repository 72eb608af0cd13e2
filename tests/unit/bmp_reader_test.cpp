// The BMP reader against the BMP Suite: the good pictures decode to the pixels an independent
// decoder sees, the bad ones are refused without a crash, and each questionable one has its
// recorded outcome.

#include "platform/gdi/dib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zorv {
namespace {

const std::string suite = std::string(ZORV_SOURCE_DIR) + "/tests/fixtures/bmp/";

std::vector<std::uint8_t> read_all(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::optional<DibImage> decode(const std::string& name, std::string* why = nullptr)
{
    const auto bytes = read_all(suite + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return read_bmp_file(bytes, why);
}

// The picture as Pillow decodes it, as 0x00RRGGBB rows; empty when Pillow is not there.
std::vector<std::uint32_t> pillow_pixels(const std::string& path, int& width, int& height)
{
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                "im = Image.open(sys.argv[1]).convert('RGB'); "
                                "sys.stdout.write('%d %d\\n' % im.size); sys.stdout.flush(); "
                                "sys.stdout.buffer.write(im.tobytes())\" '"
        + path + "' 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    std::vector<std::uint32_t> out;
    if (!p)
        return out;
    if (std::fscanf(p, "%d %d", &width, &height) == 2 && std::fgetc(p) == '\n') {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), p) == rgb.size())
            for (std::size_t i = 0; i < rgb.size(); i += 3)
                out.push_back(static_cast<std::uint32_t>(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    }
    pclose(p);
    return out;
}

bool pillow_available()
{
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

std::vector<std::string> files_of(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(suite + folder))
        names.push_back(folder + "/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BmpSuite, GoodPicturesDecodeAsPillowDecodesThem)
{
    if (!pillow_available())
        GTEST_SKIP() << "python3-pil is not installed";
    for (const std::string& name : files_of("g")) {
        SCOPED_TRACE(name);
        std::string why;
        const auto image = decode(name, &why);
        if (name == "g/pal8os2.bmp") {
            // The OS/2 header of 12 bytes is no Windows info header: refused like any other.
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image) << why;
        // Pillow of Debian 12 takes neither 5-6-5 nor reordered 32-bit masks, and reads RLE4
        // other than as the picture it stands for (pal4rle is pal4): the groups below check them.
        if (name == "g/rgb16-565.bmp" || name == "g/rgb16-565pal.bmp" || name == "g/rgb32bf.bmp"
            || name == "g/pal4rle.bmp")
            continue;
        int w = 0, h = 0;
        const auto expected = pillow_pixels(suite + name, w, h);
        ASSERT_EQ(w, image->pixels.width());
        ASSERT_EQ(h, image->pixels.height());
        ASSERT_EQ(expected.size(), image->pixels.pixels().size());
        int differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            differing += expected[i] != image->pixels.pixels()[i];
        EXPECT_EQ(differing, 0);
    }
}

TEST(BmpSuite, OneReferenceForEachGroupOfTheSamePicture)
{
    const std::vector<std::vector<std::string>> groups = {
        {"g/pal8.bmp", "g/pal8-0.bmp", "g/pal8rle.bmp", "g/pal8topdown.bmp", "g/pal8v4.bmp",
            "g/pal8v5.bmp", "q/pal8offs.bmp", "q/pal8os2v2-40sz.bmp"},
        {"g/rgb24.bmp", "g/rgb24pal.bmp", "g/rgb32.bmp", "g/rgb32bf.bmp", "g/rgb32bfdef.bmp",
            "q/rgb32-xbgr.bmp", "q/rgb24largepal.bmp", "q/rgb24lprof.bmp"},
        {"g/pal1.bmp", "g/pal1wb.bmp"},
        {"g/pal4.bmp", "g/pal4rle.bmp"},
        {"g/rgb16.bmp", "g/rgb16bfdef.bmp"},
        {"g/rgb16-565.bmp", "g/rgb16-565pal.bmp"},
    };
    for (const auto& group : groups) {
        const auto first = decode(group[0]);
        ASSERT_TRUE(first) << group[0];
        for (std::size_t i = 1; i < group.size(); ++i) {
            const auto other = decode(group[i]);
            ASSERT_TRUE(other) << group[i];
            EXPECT_EQ(first->pixels.pixels(), other->pixels.pixels()) << group[0] << " vs " << group[i];
        }
    }
}

TEST(BmpSuite, BadFilesAreRefused)
{
    for (const std::string& name : files_of("b")) {
        std::string why;
        EXPECT_FALSE(decode(name, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
}

TEST(BmpSuite, QuestionableFilesHaveTheirRecordedOutcome)
{
    // Refused: headers other than 40, 108 and 124 bytes, depths other than 1, 4, 8, 16, 24
    // and 32, compressions other than RLE and colour masks, more colours than the depth has,
    // and pixels that name a colour the table lacks.
    const std::vector<std::string> refused = {"q/pal1huffmsb.bmp", "q/pal2.bmp",
        "q/pal2color.bmp", "q/pal8os2-hs.bmp", "q/pal8os2-sz.bmp", "q/pal8os2sp.bmp",
        "q/pal8os2v2-16.bmp", "q/pal8os2v2-sz.bmp", "q/pal8os2v2.bmp", "q/pal8oversizepal.bmp",
        "q/rgb24jpeg.bmp", "q/rgb24png.bmp", "q/rgb24rle24.bmp", "q/rgb32h52.bmp",
        "q/rgba32abf.bmp", "q/rgba32h56.bmp", "q/rgba64.bmp"};
    for (const std::string& name : files_of("q")) {
        const bool refuse = std::find(refused.begin(), refused.end(), name) != refused.end();
        std::string why;
        EXPECT_EQ(!decode(name, &why), refuse) << name << ": " << why;
    }
}

TEST(BmpSuite, ColourCountsAndDepths)
{
    struct Case {
        const char* name;
        int bits;
        int colours;
        std::size_t palette;
    };
    const Case cases[] = {
        {"g/pal1.bmp", 1, 2, 2},
        {"g/pal4.bmp", 4, 12, 12},
        {"g/pal8-0.bmp", 8, 256, 256},
        {"g/rgb16.bmp", 16, 0, 0},
        {"g/rgb24pal.bmp", 24, 0, 0},
        {"g/rgb32.bmp", 32, 0, 0},
    };
    for (const Case& c : cases) {
        const auto image = decode(c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->info.bits_per_pixel, c.bits) << c.name;
        EXPECT_EQ(image->info.colour_count, c.colours) << c.name;
        EXPECT_EQ(image->palette.size(), c.palette) << c.name;
    }
}

// A 4x2 RLE8 picture: the stream is appended to a header with a two-colour table.
std::vector<std::uint8_t> rle8_file(std::vector<std::uint8_t> stream)
{
    std::vector<std::uint8_t> f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 4, 0,
        0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0};
    f.resize(62, 0);
    f[46] = 2;                                      // colours used
    f[58] = f[59] = f[60] = 0xFF;                   // colour 1 white
    const auto size = static_cast<std::uint32_t>(stream.size());
    f[34] = static_cast<std::uint8_t>(size);
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
}

TEST(BmpReader, RleRunsAndDeltasStayInside)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stream;
        bool ok;
    };
    const Case cases[] = {
        {"runs, line end, end mark", {4, 1, 0, 0, 2, 0, 2, 1, 0, 1}, true},
        {"a delta then a literal run", {0, 2, 1, 1, 0, 3, 1, 1, 1, 0, 0, 1}, true},
        {"a run past the row", {5, 1, 0, 1}, false},
        {"a delta past the right edge", {0, 2, 5, 0, 0, 1}, false},
        {"a delta below the picture", {0, 2, 0, 3, 0, 1}, false},
        {"a run after the last row", {0, 0, 0, 0, 1, 1, 0, 1}, false},
        {"a literal run cut short", {0, 4, 1, 1}, false},
        {"a colour the table lacks", {2, 7, 0, 1}, false},
    };
    for (const Case& c : cases) {
        const auto image = read_bmp_file(rle8_file(c.stream));
        EXPECT_EQ(image.has_value(), c.ok) << c.what;
    }
    const auto image = read_bmp_file(rle8_file({0, 2, 1, 1, 0, 3, 1, 1, 1, 0, 0, 1}));
    ASSERT_TRUE(image);
    // Bottom-up: the delta skips to (1, 1), the top row; what it skipped is colour 0.
    EXPECT_EQ(image->pixels.pixel(0, 0), 0u);
    EXPECT_EQ(image->pixels.pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(image->pixels.pixel(3, 0), 0xFFFFFFu);
    EXPECT_EQ(image->pixels.pixel(1, 1), 0u);
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

// One field of g/pal8.bmp changed at a time: each lie is refused, each harmless change taken.
TEST(BmpReader, EveryHeaderFieldIsChecked)
{
    const auto original = read_all(suite + "g/pal8.bmp");
    auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool ok;
    };
    const Case cases[] = {
        {"file size 0", 2, 0, true},
        {"bits offset at 65536", 10, 65536, false},
        {"bits offset inside the colour table", 10, 1000, false},
        {"bits offset past the end", 10, 9254, false},
        {"height 32768", 22, 32768, false},
        {"width 0", 18, 0, false},
        {"colours used 257", 46, 257, false},
        {"colours used 2 (a pixel names colour 2 or more)", 46, 2, false},
        {"image size past the end", 34, 8193, false},
        {"image size 0", 34, 0, true},
        {"RLE8 over bits that are no RLE stream", 30, 1, false},
        {"RLE4 with 8 bits", 30, 2, false},
        {"bit fields with 8 bits", 30, 3, false},
        {"compression 4", 30, 4, false},
    };
    for (const Case& c : cases) {
        auto bytes = original;
        put32(bytes, c.at, c.value);
        EXPECT_EQ(read_bmp_file(bytes).has_value(), c.ok) << c.what;
    }
    // Cut anywhere, the file is refused and nothing past its end is read.
    for (std::size_t n : {0, 13, 14, 53, 54, 1061, 1062, 9253})
        EXPECT_FALSE(read_bmp_file(std::span(original.data(), n))) << n << " bytes";
}

} // namespace
} // namespace zorv
