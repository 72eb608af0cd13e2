#pragma once
// An interpreter for unit tests: headless platform, log kept in memory, the runtime's handlers.

#include "app/handler_registry.h"
#include "core/interpreter.h"
#include "core/loader.h"
#include "core/program_exit.h"
#include "core/run_loop.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zorv::test {

// A compiled program with the plain header and the given lines (token byte first).
inline std::vector<std::uint8_t> compiled(std::initializer_list<std::string> lines)
{
    std::vector<std::uint8_t> bytes(32, 0);
    bytes[0] = 31;
    const char magic[] = "QXT-ZORVAN3";
    for (int i = 0; i < 11; ++i)
        bytes[1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(magic[i]);
    bytes[20] = bytes[21] = ' ';
    for (const std::string& line : lines) {
        bytes.push_back(static_cast<std::uint8_t>(line.size()));
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

struct TestInterpreter {
    Automation automation;
    Platform platform;
    Interpreter in;

    explicit TestInterpreter(std::vector<std::string> answers = {})
        : TestInterpreter(std::move(answers), [](PlatformOptions&) {})
    {
    }

    // With platform options of the test's own (set on top of the test defaults).
    template <typename Customize>
    TestInterpreter(std::vector<std::string> answers, Customize customize)
        : platform(customized(test_platform_options(), customize), automation_with(answers))
        , in(platform, runtime_handler_tables())
    {
    }

    ~TestInterpreter()
    {
        std::error_code ignored;
        if (!platform.options().windows_dir.empty())
            std::filesystem::remove_all(platform.options().windows_dir, ignored);
    }

    // Loads and runs a program; returns the exit code.
    int run(const std::vector<std::uint8_t>& program)
    {
        try {
            load_program_bytes(in, program);
            Run(in);
        } catch (const ProgramExit& end) {
            return end.code;
        }
        return -1;
    }

    // Sets the argument text, as a statement would see it.
    void set_args(std::string_view args) { in.args = Text(args); }

    const std::vector<std::string>& log() const { return automation.captured_log(); }

private:
    // A Windows directory of the test's own, so no test reads or writes the user's WIN.INI.
    static PlatformOptions test_platform_options()
    {
        PlatformOptions o;
        char pattern[] = "/tmp/zorv-windows-XXXXXX";
        if (const char* dir = ::mkdtemp(pattern))
            o.windows_dir = dir;
        return o;
    }

    template <typename Customize> static PlatformOptions customized(PlatformOptions o, Customize customize)
    {
        customize(o);
        return o;
    }

    Automation& automation_with(const std::vector<std::string>& answers)
    {
        automation.capture_log();
        automation.set_answers(answers);
        return automation;
    }
};

} // namespace zorv::test
