// The block cache against a plain copy of the file: random reads, writes (inside, at the end,
// beyond it) and cuts, with one buffer and with several lines, must always read what the file
// holds.

#include "data/block_cache.h"
#include "dbase_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zorv {
namespace {

using test::ScratchDir;

struct Shape {
    std::size_t buffer_size;
    std::size_t lines;
    std::size_t record_size;
};

class BlockCacheModel : public ::testing::TestWithParam<Shape> {};

TEST_P(BlockCacheModel, ReadsWhatTheFileHolds)
{
    const Shape shape = GetParam();
    ScratchDir dir;
    DbError error;
    BlockCache cache(host_file_system(), error);
    cache.bind(dir / "F.DAT", shape.buffer_size, shape.lines);
    ASSERT_TRUE(cache.open(OpenMode::create, shape.record_size));

    const std::size_t rs = shape.record_size;
    std::vector<std::uint8_t> model; // the file's bytes
    std::mt19937 rng(1234);
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::size_t records = model.size() / rs;
        const int what = static_cast<int>(rng() % 10);
        if (what < 4) {
            // A write inside the file, at its end or a little beyond it (a hole of zeros).
            std::size_t at = rng() % (records + 3);
            std::size_t count = 1 + rng() % (what == 0 ? 3 * shape.buffer_size / rs + 1 : 3);
            std::vector<std::uint8_t> bytes(count * rs);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(rng());
            ASSERT_EQ(cache.write(static_cast<std::int64_t>(at), bytes.data(), count), count);
            if (model.size() < (at + count) * rs)
                model.resize((at + count) * rs, 0);
            std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<std::ptrdiff_t>(at * rs));
        } else if (what < 9) {
            // A read anywhere, past the end too; -1 continues where the last one stopped.
            bool next = what == 8 && cache.position() >= 0;
            std::size_t at = next ? static_cast<std::size_t>(cache.position()) : rng() % (records + 2);
            std::size_t count = 1 + rng() % (what == 4 ? 2 * shape.buffer_size / rs + 1 : 4);
            std::vector<std::uint8_t> got(count * rs, 0xEE);
            std::size_t n = cache.read(next ? -1 : static_cast<std::int64_t>(at), got.data(), count);
            std::size_t available = at < records ? std::min(count, records - at) : 0;
            ASSERT_EQ(n, available);
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n * rs),
                model.begin() + static_cast<std::ptrdiff_t>(at * rs)));
        } else {
            // A cut, shorter or (rarely) longer than the file.
            std::size_t at = rng() % (records + 2);
            ASSERT_TRUE(cache.truncate(static_cast<std::int64_t>(at)));
            model.resize(at * rs, 0);
        }
        ASSERT_FALSE(error.is_set()) << error.detail;
    }
    cache.close();
    EXPECT_EQ(test::file_bytes(dir / "F.DAT"), model);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BlockCacheModel,
    ::testing::Values(Shape{64, 1, 1}, Shape{64, 1, 7}, Shape{64, 4, 1}, Shape{64, 4, 7}, Shape{48, 3, 16}),
    [](const auto& info) {
        return "buffer" + std::to_string(info.param.buffer_size) + "_lines" + std::to_string(info.param.lines)
            + "_record" + std::to_string(info.param.record_size);
    });

} // namespace
} // namespace zorv
