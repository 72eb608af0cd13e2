// The tools' shared pieces: binding a program to the runtime, and writes that leave either
// the old file or the complete new one.

#include "core/loader.h"
#include "listing/bind.h"
#include "listing/tool_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A stand-in runtime: an ELF start and the bind mark amid other bytes.
const std::string unbound_mark = std::string(zorv::bind_mark_magic, 8) + std::string(4, '\0');
const std::string runtime = std::string("\x7F" "ELF", 4) + std::string(50, 'r') + unbound_mark
    + std::string(50, 'r');

// The size the bind mark of an executable's bytes holds.
std::uint32_t mark_size(const std::string& exe)
{
    std::size_t at = exe.find(std::string(zorv::bind_mark_magic, 8));
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | static_cast<unsigned char>(exe[at + 8 + i]);
    return size;
}

std::string program(char line_byte)
{
    std::string p(32, '\0');
    p[0] = 31;
    p.replace(1, 11, "QXT-ZORVAN3");
    p[20] = p[21] = ' ';
    p += '\x01';
    p += line_byte;
    return p;
}

struct TempDir {
    fs::path path;
    TempDir()
    {
        char pattern[] = "/tmp/zorv-tools-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
};

// The program the loader finds in a bound executable.
std::string bound_program_of(const fs::path& exe)
{
    auto b = zorv::find_bound_program(exe.string());
    if (!b)
        return "";
    std::string error;
    auto bytes = zorv::tools::read_file(exe.string(), error);
    return bytes->substr(b->offset, b->end - b->offset);
}

TEST(ListingTools, BoundProgramIsFoundByTheLoaderAndRebindingReplacesIt)
{
    TempDir dir;
    std::string error;
    auto once = zorv::tools::bind_program(runtime, program('\x27'), error);
    ASSERT_TRUE(once) << error;
    // The runtime's bytes stay, but for the size in its mark.
    EXPECT_EQ(once->substr(0, 54), runtime.substr(0, 54));
    EXPECT_EQ(once->substr(66, runtime.size() - 66), runtime.substr(66));
    EXPECT_EQ(mark_size(*once), program('\x27').size());
    ASSERT_TRUE(zorv::tools::write_file_atomically((dir.path / "APP").string(), *once, true, error));
    EXPECT_EQ(bound_program_of(dir.path / "APP"), program('\x27'));
    EXPECT_NE(fs::status(dir.path / "APP").permissions() & fs::perms::owner_exec, fs::perms::none);

    // Binding to an already bound runtime replaces the program instead of stacking a second.
    auto twice = zorv::tools::bind_program(*once, program('\x8A'), error);
    ASSERT_TRUE(twice) << error;
    EXPECT_EQ(twice->size(), once->size());
    ASSERT_TRUE(zorv::tools::write_file_atomically((dir.path / "APP").string(), *twice, true, error));
    EXPECT_EQ(bound_program_of(dir.path / "APP"), program('\x8A'));
}

TEST(ListingTools, BindRefusesWhatIsNoRuntimeOrNoProgram)
{
    std::string error;
    EXPECT_FALSE(zorv::tools::bind_program("#!/bin/sh\n", program('\x27'), error));
    EXPECT_NE(error.find("not an executable"), std::string::npos);
    EXPECT_FALSE(zorv::tools::bind_program(runtime, "hello", error));
    EXPECT_NE(error.find("not a compiled program"), std::string::npos);
    EXPECT_FALSE(zorv::tools::bind_program(std::string("\x7F" "ELF", 4) + "no mark", program('\x27'), error));
    EXPECT_NE(error.find("no bind mark"), std::string::npos);
}

TEST(ListingTools, FailedWriteLeavesNothingBehind)
{
    TempDir dir;
    std::string error;
    fs::create_directory(dir.path / "target");
    EXPECT_FALSE(zorv::tools::write_file_atomically((dir.path / "target").string(), "x", false, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir.path / "target"));
    EXPECT_FALSE(zorv::tools::write_file_atomically((dir.path / "missing" / "f").string(), "x", false, error));
    // Only the directory made above: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    ASSERT_TRUE(zorv::tools::write_file_atomically((dir.path / "f").string(), "new", false, error));
    EXPECT_EQ(*zorv::tools::read_file((dir.path / "f").string(), error), "new");
}

} // namespace
