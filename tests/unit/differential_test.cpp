// Differential runs: generated programs run with the interpreter's speed paths and without
// them must leave the same exit code, console and log. ZORV_DIFF_SEEDS sets how many seeds
// run and ZORV_DIFF_FIRST_SEED the first (the fuzz script runs many more than CI, from a seed
// of its own); a program whose runs differ is written to the current folder as
// differential-seed-N.zvs.

#include "listing/listing.h"
#include "support/program_generator.h"
#include "support/test_interpreter.h"
#include "ui/console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>

namespace zorv {
namespace {

struct Outcome {
    int exit_code = 0;
    std::vector<std::string> console;
    std::vector<std::string> log;
    bool operator==(const Outcome&) const = default;
};

Outcome run_both_ways(const std::vector<std::uint8_t>& program, bool caches)
{
    test::TestInterpreter t;
    t.in.use_caches = caches;
    t.in.statement_limit = 5000; // a generated loop ends at the latest here
    Outcome o;
    o.exit_code = t.run(program);
    o.console = console_rows(t.in);
    o.log = t.log();
    return o;
}

std::string first_difference(const Outcome& a, const Outcome& b)
{
    if (a.exit_code != b.exit_code)
        return "exit code " + std::to_string(a.exit_code) + " / " + std::to_string(b.exit_code);
    for (std::size_t i = 0; i < std::max(a.console.size(), b.console.size()); ++i) {
        const std::string x = i < a.console.size() ? a.console[i] : "<none>";
        const std::string y = i < b.console.size() ? b.console[i] : "<none>";
        if (x != y)
            return "console row " + std::to_string(i) + ":\n  " + x + "\n  " + y;
    }
    for (std::size_t i = 0; i < std::max(a.log.size(), b.log.size()); ++i) {
        const std::string x = i < a.log.size() ? a.log[i] : "<none>";
        const std::string y = i < b.log.size() ? b.log[i] : "<none>";
        if (x != y)
            return "log line " + std::to_string(i) + ":\n  " + x + "\n  " + y;
    }
    return {};
}

TEST(Differential, GeneratedProgramsRunAlikeWithAndWithoutTheSpeedPaths)
{
    int seeds = 300;
    if (const char* n = std::getenv("ZORV_DIFF_SEEDS"))
        seeds = std::max(1, std::atoi(n));
    int first = 1;
    if (const char* n = std::getenv("ZORV_DIFF_FIRST_SEED"))
        first = std::max(1, std::atoi(n));
    int assembled = 0;
    std::map<int, int> exit_codes;
    for (int seed = first; seed < first + seeds; ++seed) {
        const std::string listing = test::ProgramGenerator(static_cast<unsigned>(seed)).listing();
        auto program = listing::assemble(listing);
        if (!program)
            continue;
        ++assembled;
        const Outcome fast = run_both_ways(*program, true);
        const Outcome plain = run_both_ways(*program, false);
        exit_codes[fast.exit_code]++;
        if (std::getenv("ZORV_DIFF_VERBOSE") && fast.exit_code == 3 && !fast.log.empty())
            std::printf("%d: %s\n", seed, fast.log.front().substr(0, 110).c_str());
        if (fast == plain)
            continue;
        const std::string file = "differential-seed-" + std::to_string(seed) + ".zvs";
        std::ofstream(file) << listing;
        ADD_FAILURE() << "seed " << seed << " runs differently (written to " << file << "): "
                      << first_difference(fast, plain);
    }
    for (const auto& [code, count] : exit_codes)
        std::printf("exit code %d: %d programs\n", code, count);
    // Nearly every generated program is a valid listing; otherwise the generator is broken.
    EXPECT_GE(assembled, seeds * 9 / 10);
}

} // namespace
} // namespace zorv
