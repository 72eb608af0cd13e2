#pragma once
// Pictures compared with reference PNGs in tests/unit/golden/: a missing reference is written
// as a candidate (to be looked at before it is committed), a differing picture beside it as
// NAME-ACTUAL.

#include "platform/gdi/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zorv {

inline const std::string golden_dir = std::string(ZORV_SOURCE_DIR) + "/tests/unit/golden/";

inline void expect_picture(const Bitmap& shown, const std::string& name)
{
    const std::string path = golden_dir + name;
    if (!std::filesystem::exists(path)) {
        write_png(shown, path.c_str());
        ADD_FAILURE() << "no reference " << path << ": a candidate was written, look at it";
        return;
    }
    const Bitmap want = read_png(path.c_str());
    ASSERT_EQ(want.width(), shown.width());
    ASSERT_EQ(want.height(), shown.height());
    int differing = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            differing += (want.pixel(x, y) & 0xFFFFFF) != (shown.pixel(x, y) & 0xFFFFFF);
    if (differing) {
        write_png(shown, (path + "-ACTUAL").c_str());
        ADD_FAILURE() << differing << " pixels differ from " << path;
    }
}

// The part `area` of a bigger picture (the screen), compared as above.
inline void expect_picture(const Bitmap& screen, const Rect& area, const std::string& name)
{
    Bitmap shown(area.width(), area.height());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            shown.set_pixel(x, y, screen.pixel(area.left + x, area.top + y));
    expect_picture(shown, name);
}

} // namespace zorv
