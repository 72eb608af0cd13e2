// The command line's options of the window and the terminal: --stdio and its modes, --scale,
// --fullscreen.

#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorv {
namespace {

TEST(WindowOptions, StdioModesScaleAndFullScreen)
{
    // Each row gives the arguments, whether they are accepted, and the values then expected. In a
    // refused row the last four columns only fill the struct, since the loop goes on before
    // comparing them. The scale rows try both sides of the range: 8 passes, while 0 and 9 do not.
    struct Case {
        std::vector<const char*> args;
        bool ok;
        bool stdio;
        const char* mode;
        int scale;
        bool fullscreen;
    } const cases[] = {
        {{"--stdio"}, true, true, "", 1, false},
        {{"--stdio=ansi"}, true, true, "ansi", 1, false},
        {{"--stdio=lines"}, true, true, "lines", 1, false},
        {{"--stdio=colour"}, false, false, "", 1, false},
        {{"--scale", "3"}, true, false, "", 3, false},
        {{"--scale", "8", "--fullscreen"}, true, false, "", 8, true},
        {{"--scale", "0"}, false, false, "", 1, false},
        {{"--scale", "9"}, false, false, "", 1, false},
        {{"--scale", "2x"}, false, false, "", 1, false},
        {{"--scale"}, false, false, "", 1, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"zorvrun"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The program name follows the options, so the row with a lone --scale puts PROGRAM where
        // the number would stand. It tests wrong text there, not a command line that ends too
        // early.
        argv.push_back("PROGRAM");
        std::string error;
        const auto o = parse_runtime_options(static_cast<int>(argv.size()), argv.data(), error);
        const std::string what = c.args[0] + std::string(c.args.size() > 1 ? c.args[1] : "");
        ASSERT_EQ(o.has_value(), c.ok) << what;
        // error is fresh for each row, so text found in it comes from this parse.
        if (!o) {
            EXPECT_FALSE(error.empty()) << what;
            continue;
        }
        EXPECT_EQ(o->stdio, c.stdio) << what;
        EXPECT_EQ(o->stdio_mode, c.mode) << what;
        EXPECT_EQ(o->scale, c.scale) << what;
        EXPECT_EQ(o->fullscreen, c.fullscreen) << what;
    }
}

} // namespace
} // namespace zorv
