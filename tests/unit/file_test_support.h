#pragma once
// An interpreter with the runtime's handlers and drive C: in a fresh folder, for tests that
// drive the file statements and functions.

#include "app/handler_registry.h"
#include "core/program_exit.h"
#include "platform/dos/host_drive.h"
#include "platform/platform.h"
#include "values/scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace zorv::testing {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("zorv_files_" + std::to_string(::getpid()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        platform = std::make_unique<Platform>(PlatformOptions{}, automation);
        platform->dos().mount(dos::drive_c, std::make_unique<dos::HostDrive>(folder.string(), platform->oem()));
        in = std::make_unique<Interpreter>(*platform, runtime_handler_tables());
    }
    void TearDown() override
    {
        in.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Runs one statement with its argument text; the exit code when it ended the program,
    // -1 when it did not.
    int run(std::uint8_t token, std::string_view args)
    {
        in->token = token;
        in->args = Text(args);
        in->handled = false;
        try {
            Handler h = in->handlers.statements[token];
            EXPECT_NE(h, nullptr) << "token " << int(token);
            if (h)
                h(*in);
        } catch (const ProgramExit& end) {
            return end.code;
        }
        EXPECT_TRUE(in->handled) << "token " << int(token);
        return -1;
    }
    // Evaluates an argument text (a function call, a system variable) into the registers.
    Registers eval(std::string_view args)
    {
        in->args = Text(args);
        ScanArgument(*in, ' ', 0);
        return in->reg;
    }
    std::int16_t file_error() { return eval("%\x93").integer; }

    void write(const fs::path& name, const std::string& bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string read(const fs::path& name)
    {
        std::ifstream f(folder / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    fs::path folder;
    Automation automation;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Interpreter> in;
};

// Statement tokens of the file statements.
namespace tok {
inline constexpr std::uint8_t setattrib = 102, openbin = 112, closebin = 113, writebyte = 114,
                              seekbin = 115, filemode = 117, longnames = 90, copyfile = 212,
                              changedir = 223, makedir = 224, removedir = 225,
                              assignfile = 229, renamefile = 230, appendtext = 231,
                              closetext = 232, erasefile = 233, opentext = 234,
                              createtext = 235, errormode = 239;
} // namespace tok

} // namespace zorv::testing
