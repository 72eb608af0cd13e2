// The runtime itself, as a child process: killed (SIGKILL) at random moments while a program
// appends to a table with an index, and run on a small tmpfs that fills up. What it leaves is
// checked as another reader would find it.

#include "data/dbase_table.h"
#include "data/ndx_index.h"
#include "dbase_test_support.h"
#include "listing/listing.h"
#include "support/full_disk.h"
#include "table_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

#ifdef ZORV_RUNTIME

using test::appended_key;
using test::SmallDisk;

// The script's appends: record n gets NR n and KEY "K" and n modulo 7, for ever.
const char* const appending_program = R"(DECLARE n&
DECLARE k&
DECLARE m&
ASSIGN n&=@DBOPEN(#1,"T")
ASSIGN n&=@DBINDEX("TKEY")
WHILE 1
  ASSIGN k&=@PLUS(&RECCOUNT,1)
  ASSIGN m&=@REMAINDER(k&,7)
  ASSIGN n&=@DBPUT("NR",@NUMTEXT$(k&))
  ASSIGN n&=@DBPUT("KEY",@JOIN$("K",@NUMTEXT$(m&)))
  ASSIGN n&=@DBAPPEND
WEND
)";

// Starts the runtime headless in `dir` with the program PROGRAM.ZVC there.
pid_t start_runtime(const fs::path& dir, const std::vector<std::string>& options, const fs::path& log)
{
    std::vector<std::string> argv{ZORV_RUNTIME, "--headless", "--log", log.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("PROGRAM.ZVC");
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for the child; its exit code, or 128 + the signal that ended it (-1 after 60 s).
int wait_for(pid_t pid)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string read_text(const fs::path& p)
{
    auto b = test::file_bytes(p.string());
    return std::string(b.begin(), b.end());
}

bool write_program(const fs::path& dir, const std::string& listing)
{
    auto program = listing::assemble(listing);
    EXPECT_TRUE(program) << listing::describe(program.error());
    if (!program)
        return false;
    test::write_file((dir / "PROGRAM.ZVC").string(), *program);
    return true;
}

void make_indexed_table(const ScratchDir& dir, const std::string& structure)
{
    DbContext ctx;
    std::string dbf = test::make_table(ctx, dir, "T", structure);
    Table t(ctx);
    ASSERT_TRUE(t.init(dbf) && t.use());
    t.create_index(dir / "TKEY", "KEY");
    t.close();
}

// 30 kills, each at a random moment after the child's appends have begun. After each, the
// table and its index must read back consistent with every finished append counted, and the
// next run must go on from there.
TEST(TableKill, AKilledRuntimeLeavesTableAndIndexConsistent)
{
    ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(make_indexed_table(dir, "NR;N;8;0\nKEY;C;40;0\n"));
    fs::path root = fs::path(dir / "T.DBF").parent_path();
    ASSERT_TRUE(write_program(root, appending_program));
    const std::string dbf = dir / "T.DBF";
    const std::string ndx = dir / "TKEY.NDX";
    std::mt19937 rng(20261220);
    const int kills = 30;
    int survived = 0;
    std::int32_t count = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1));
        const auto size_before = fs::file_size(dbf);
        pid_t pid = start_runtime(root, {}, root / "log.jsonl");
        ASSERT_GT(pid, 0);
        // Once the table grows, the appends run: the kill comes somewhere among them.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fs::file_size(dbf) <= size_before + 200 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(wait_for(pid), 128 + SIGKILL) << "the runtime ended by itself: " << read_text(root / "stderr.txt");
        std::int32_t before = count;
        std::string problems = test::check_table_on_disk(dbf, ndx, appended_key, count);
        EXPECT_EQ(problems, "");
        EXPECT_GT(count, before);
        std::vector<std::int32_t> order = test::records_in_key_order(dbf, dir / "TKEY");
        bool complete = order.size() == static_cast<std::size_t>(count);
        for (std::size_t i = 1; complete && i < order.size(); ++i)
            complete = appended_key(order[i - 1]) < appended_key(order[i])
                || (appended_key(order[i - 1]) == appended_key(order[i]) && order[i - 1] < order[i]);
        EXPECT_TRUE(complete) << order.size() << " of " << count << " records in key order";
        if (problems.empty() && complete)
            ++survived;
    }
    std::printf("kills survived: %d of %d, %d records appended\n", survived, kills, count);
    RecordProperty("kills_survived", survived);
    EXPECT_EQ(survived, kills);
}

// On a real disk that fills: the appends stop at the first write the disk refuses, which is
// shown once as the file's write fault; table and index stay consistent.
TEST(TableTmpfs, AppendsStopAtTheFullDiskWithTheFilesConsistent)
{
    ScratchDir dir;
    fs::path root = fs::path(dir / "x").parent_path();
    SmallDisk disk(root / "disk", "64k");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    test::write_text((root / "disk" / "T.STR").string(), "NR;N;8;0\nKEY;C;40;0\n");
    ASSERT_TRUE(write_program(root, test::append_until_full_program));
    pid_t pid = start_runtime(root, {"--drive", "D=" + (root / "disk").string()}, root / "log.jsonl");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_for(pid), 0) << read_text(root / "stderr.txt");
    std::string log = read_text(root / "log.jsonl");
    std::size_t first = log.find("\"messagebox\"");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("\"messagebox\"", first + 1), std::string::npos) << log;
    EXPECT_TRUE(log.find("dB-Fehler: D:\\\\TKEY.NDX") != std::string::npos
        || log.find("dB-Fehler: D:\\\\T.DBF") != std::string::npos) << log;
    std::int32_t count = 0;
    EXPECT_EQ(test::check_table_on_disk((root / "disk" / "T.DBF").string(), (root / "disk" / "TKEY.NDX").string(),
                  appended_key, count), "");
    EXPECT_GT(count, 100);
}

// COPYFILE onto an existing file replaces it with a complete copy; a copy that does not fit
// fails (runtime error 303) and leaves the old file as it was, with no temporary file beside it.
TEST(TableTmpfs, CopyfileKeepsTheOldFileWhenTheCopyDoesNotFit)
{
    ScratchDir dir;
    fs::path root = fs::path(dir / "x").parent_path();
    SmallDisk disk(root / "disk", "64k");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    test::write_text((root / "disk" / "OLD.TXT").string(), "alt");
    test::write_text((root / "disk" / "SMALL.TXT").string(), "vorher");
    test::write_text((root / "NEW.TXT").string(), "neu");
    test::write_text((root / "BIG.BIN").string(), std::string(200000, 'x'));
    ASSERT_TRUE(write_program(root, R"(COPYFILE "C:\NEW.TXT">"D:\SMALL.TXT"
COPYFILE "C:\BIG.BIN">"D:\OLD.TXT"
)"));
    pid_t pid = start_runtime(root, {"--drive", "C=" + root.string(), "--drive", "D=" + (root / "disk").string()},
        root / "log.jsonl");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_for(pid), 3);
    std::string log = read_text(root / "log.jsonl");
    EXPECT_NE(log.find("D:\\\\OLD.TXT"), std::string::npos) << log;
    EXPECT_EQ(read_text(root / "disk" / "SMALL.TXT"), "neu");
    EXPECT_EQ(read_text(root / "disk" / "OLD.TXT"), "alt");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root / "disk"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"OLD.TXT", "SMALL.TXT"}));
}

#endif

} // namespace
} // namespace zorv
