// Program tests: one test per case folder tests/programs/<feature>/<case>/. The listing is
// assembled here, the runtime runs it headless in a fresh folder, and what it leaves (exit
// code, log, console, standard output, files) is compared with the references in expected/.
// The layout is described in tests/programs/README.md.

#include "listing/bind.h"
#include "listing/listing.h"
#include "listing/tool_files.h"
#include "platform/gdi/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr auto run_timeout = std::chrono::seconds(30);

std::optional<std::string> read(const fs::path& p)
{
    std::string error;
    return zorv::tools::read_file(p.string(), error);
}

void write(const fs::path& p, const std::string& contents)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// The lines of a case file (options, args, command), without empty lines and line ends.
std::vector<std::string> lines_of(const fs::path& p)
{
    std::vector<std::string> out;
    auto text = read(p);
    if (!text)
        return out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    if (from.empty())
        return s;
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}

// A short readable difference: the first differing line with some context.
std::string diff(const std::string& expected, const std::string& actual)
{
    auto split = [](const std::string& s) {
        std::vector<std::string> v;
        std::istringstream in(s);
        std::string l;
        while (std::getline(in, l))
            v.push_back(l);
        return v;
    };
    auto e = split(expected), a = split(actual);
    std::size_t i = 0;
    while (i < e.size() && i < a.size() && e[i] == a[i])
        ++i;
    std::ostringstream out;
    std::size_t from = i >= 2 ? i - 2 : 0;
    out << "first difference at line " << i + 1 << "\n";
    for (std::size_t k = from; k < std::max(e.size(), a.size()) && k < i + 4; ++k) {
        if (k < i) {
            out << "  " << e[k] << "\n";
            continue;
        }
        if (k < e.size())
            out << "- " << e[k] << "\n";
        if (k < a.size())
            out << "+ " << a[k] << "\n";
    }
    if (expected.size() != actual.size() && i >= e.size() && i >= a.size())
        out << "(the texts differ in their line ends or bytes: " << expected.size() << " vs "
            << actual.size() << " bytes)\n";
    return out.str();
}

// Compares an output with its reference. A missing reference is written as a candidate, a
// mismatch is written beside the reference as REF-ACTUAL; both fail.
void check_reference(const fs::path& reference, const std::optional<std::string>& actual,
    bool required)
{
    fs::path actual_path = reference.string() + "-ACTUAL";
    auto expected = read(reference);
    if (!expected) {
        if (!required)
            return;
        if (actual)
            write(reference, *actual);
        ADD_FAILURE() << "no reference " << reference
                      << (actual ? ": a candidate was written, review it" : " and no output");
        return;
    }
    if (!actual) {
        ADD_FAILURE() << "the run left no output for " << reference;
        return;
    }
    if (*expected == *actual) {
        fs::remove(actual_path);
        return;
    }
    write(actual_path, *actual);
    ADD_FAILURE() << "mismatch with " << reference << " (actual output in " << actual_path
                  << ")\n"
                  << diff(*expected, *actual);
}

// Compares the screenshot of a run with its reference pixel by pixel (the PNG bytes may differ
// between library versions, the pixels may not). A missing reference gets the run's screenshot
// as a candidate; a mismatch is kept beside it as screenshot.png-ACTUAL; both fail.
void check_screenshot(const fs::path& reference, const fs::path& actual)
{
    const fs::path actual_copy = reference.string() + "-ACTUAL";
    const zorv::Bitmap shot = zorv::read_png(actual.c_str());
    if (shot.width() == 0) {
        ADD_FAILURE() << "the run left no screenshot for " << reference;
        return;
    }
    if (!fs::exists(reference)) {
        fs::copy_file(actual, reference, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << "no reference " << reference << ": a candidate was written, look at it";
        return;
    }
    const zorv::Bitmap expected = zorv::read_png(reference.c_str());
    std::ostringstream problem;
    if (expected.width() != shot.width() || expected.height() != shot.height()) {
        problem << "size " << shot.width() << "x" << shot.height() << ", expected "
                << expected.width() << "x" << expected.height();
    } else {
        long differing = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != expected.pixel(x, y)) {
                    if (differing++ == 0)
                        problem << "first differing pixel at " << x << "," << y << ": " << std::hex
                                << shot.pixel(x, y) << ", expected " << expected.pixel(x, y) << std::dec;
                }
        if (differing)
            problem << "; " << differing << " pixels differ";
    }
    if (problem.str().empty()) {
        fs::remove(actual_copy);
        return;
    }
    fs::copy_file(actual, actual_copy, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << "screenshot differs from " << reference << " (" << problem.str()
                  << "; the run's screenshot is " << actual_copy << ")";
}

void copy_tree(const fs::path& from, const fs::path& to)
{
    if (fs::exists(from))
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct RunResult {
    int exit_code = -1;
    bool timed_out = false;
    std::string spawn_error;
};

// The far end of the serial port COM1 of a case with a `serial` file: a pseudo-terminal pair
// in raw mode. The runtime gets the terminal side; the test writes the case's bytes into the
// other side before the run and collects what the program sends.
class SerialPeer {
public:
    SerialPeer()
    {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[128] = {};
        if (::openpty(&m_master, &m_terminal, name, &raw, nullptr) != 0)
            return;
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        ::fcntl(m_terminal, F_SETFD, FD_CLOEXEC);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_name = name;
    }
    ~SerialPeer()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_terminal >= 0)
            ::close(m_terminal);
    }
    const std::string& device() const { return m_name; }
    void send(const std::string& bytes) { (void)!::write(m_master, bytes.data(), bytes.size()); }
    void collect()
    {
        char buffer[512];
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            m_received.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string& received() const { return m_received; }

private:
    int m_master = -1;
    int m_terminal = -1; // kept open, so that what the program sent stays readable
    std::string m_name;
    std::string m_received;
};

RunResult run(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& stdin_file,
    const fs::path& stdout_file, const fs::path& stderr_file, const fs::path& config_home,
    const std::function<void()>& while_running = {}, const std::vector<std::string>& extra_env = {})
{
    RunResult result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdin_file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The tests run headless whatever the desktop has.
    std::vector<std::string> env_strings;
    bool odbc_sources_given = false;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0
            || v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("ZOR3D=", 0) == 0)
            continue;
        odbc_sources_given = odbc_sources_given || v.rfind("ODBCINI=", 0) == 0;
        env_strings.emplace_back(v);
    }
    // No settings file of the person running the tests: the config folder is the run's own.
    env_strings.push_back("XDG_CONFIG_HOME=" + config_home.string());
    // The ODBC tests reach their database as the data source ZORVTEST: an SQLite file in the
    // working folder unless the run names other data sources (the PostgreSQL pass does).
    if (!odbc_sources_given)
        env_strings.emplace_back("ODBCINI=" ZORV_PROGRAMS_DIR "/odbc/odbc.ini");
    // The case's own variables (`env`) come first: the first entry of a name counts.
    env_strings.insert(env_strings.begin(), extra_env.begin(), extra_env.end());
    std::vector<char*> env;
    for (auto& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.spawn_error = std::string("cannot start ") + args[0] + ": " + std::strerror(rc);
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + run_timeout;
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (while_running)
            while_running();
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR) {
            result.spawn_error = std::string("waitpid: ") + std::strerror(errno);
            return result;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timed_out = true;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exit_code = 128 + WTERMSIG(status);
    return result;
}

class ProgramTest : public testing::Test {
public:
    explicit ProgramTest(fs::path dir)
        : m_dir(std::move(dir))
    {
    }

    void TestBody() override
    {
        char pattern[] = "/tmp/zorv-program-XXXXXX";
        const char* tmp = ::mkdtemp(pattern);
        ASSERT_NE(tmp, nullptr) << std::strerror(errno);
        const fs::path root = tmp;
        const fs::path work = root / "work";
        fs::create_directories(work);
        copy_tree(m_dir / "setup", work);

        const fs::path expected = m_dir / "expected";
        std::string program_name = "PROGRAM.ZVC";
        if (auto names = lines_of(m_dir / "program_name"); !names.empty())
            program_name = names.front();

        std::string runtime = ZORV_RUNTIME;
        // `listing` names a listing of the project (an example) to run in place of program.zvs.
        std::optional<std::string> listing = read(m_dir / "program.zvs");
        if (auto named = lines_of(m_dir / "listing"); !named.empty())
            listing = read(fs::path(ZORV_SOURCE_DIR) / named.front());
        if (listing) {
            auto program = zorv::listing::assemble(*listing);
            ASSERT_TRUE(program.has_value())
                << (m_dir / "program.zvs").string() << ": " << zorv::listing::describe(program.error());
            std::string bytes(program.value().begin(), program.value().end());
            if (fs::exists(m_dir / "bound")) {
                // A bound program: the runtime with the program appended, run as `APP`.
                auto runtime_bytes = read(runtime);
                ASSERT_TRUE(runtime_bytes) << "cannot read " << runtime;
                std::string error;
                auto app = zorv::tools::bind_program(*runtime_bytes, bytes, error);
                ASSERT_TRUE(app) << error;
                std::string app_name = "APP";
                if (auto names = lines_of(m_dir / "bound"); !names.empty())
                    app_name = names.front();
                ASSERT_TRUE(zorv::tools::write_file_atomically((work / app_name).string(), *app,
                    true, error))
                    << error;
                runtime = (work / app_name).string();
            } else {
                write(work / program_name, bytes);
            }
        }

        fs::path cwd = work;
        if (auto dirs = lines_of(m_dir / "cwd"); !dirs.empty()) {
            cwd = work / dirs.front();
            fs::create_directories(cwd);
        }

        std::vector<std::string> argv = {runtime, "--headless", "--log",
            (root / "log.jsonl").string(), "--console-dump", (root / "console.txt").string(),
            "--windows-dir", (root / "windows").string()};
        // A screenshot is compared when the case has one or asks for one.
        const bool screenshot = fs::exists(expected / "screenshot.png") || fs::exists(m_dir / "screenshot");
        if (screenshot) {
            argv.push_back("--screenshot");
            argv.push_back((root / "screenshot.png").string());
        }
        for (const auto& option : lines_of(m_dir / "options")) {
            std::size_t blank = option.find(' ');
            argv.push_back(option.substr(0, blank));
            if (blank != std::string::npos)
                argv.push_back(option.substr(blank + 1));
        }
        // `command` replaces the program name and its arguments: one word per line.
        if (fs::exists(m_dir / "command")) {
            for (const auto& word : lines_of(m_dir / "command"))
                argv.push_back(word);
        } else {
            if (!fs::exists(m_dir / "bound"))
                argv.push_back(program_name);
            for (const auto& a : lines_of(m_dir / "args"))
                argv.push_back(a);
        }

        // `serial`: COM1 is a pseudo-terminal whose far end sends the file's bytes.
        std::optional<SerialPeer> serial;
        if (auto bytes = read(m_dir / "serial")) {
            serial.emplace();
            ASSERT_FALSE(serial->device().empty()) << "no pseudo-terminal: " << std::strerror(errno);
            argv.insert(argv.begin() + 1, {"--com", "1=" + serial->device()});
            serial->send(*bytes);
        }

        fs::path stdin_file = fs::exists(m_dir / "stdin") ? m_dir / "stdin" : fs::path("/dev/null");
        copy_tree(m_dir / "config", root / "config");
        RunResult r = run(argv, cwd, stdin_file, root / "stdout", root / "stderr", root / "config", [&] {
            if (serial)
                serial->collect();
        }, lines_of(m_dir / "env"));
        ASSERT_TRUE(r.spawn_error.empty()) << r.spawn_error;
        auto stderr_text = read(root / "stderr").value_or("");
        EXPECT_FALSE(r.timed_out) << "the run did not end within 30 s and was killed";

        // The temporary folder differs from run to run: outputs name it <WORK>.
        auto normalised = [&](const fs::path& p) -> std::optional<std::string> {
            auto text = read(p);
            if (!text)
                return std::nullopt;
            return replace_all(*text, work.string(), "<WORK>");
        };
        check_reference(expected / "exit_code", std::to_string(r.exit_code) + "\n", true);
        // A run stopped by its command line opens no log: that compares as an empty one.
        check_reference(expected / "log.jsonl", normalised(root / "log.jsonl").value_or(""), true);
        check_reference(expected / "console.txt", normalised(root / "console.txt"), false);
        check_reference(expected / "stdout", normalised(root / "stdout"), false);
        check_reference(expected / "stderr", normalised(root / "stderr"), false);
        if (serial)
            check_reference(expected / "serial", serial->received(), true);
        if (screenshot)
            check_screenshot(expected / "screenshot.png", root / "screenshot.png");
        const fs::path files = expected / "files";
        if (fs::exists(files)) {
            for (const auto& e : fs::recursive_directory_iterator(files)) {
                if (!e.is_regular_file() || e.path().string().ends_with("-ACTUAL"))
                    continue;
                fs::path rel = fs::relative(e.path(), files);
                check_reference(e.path(), read(work / rel), true);
            }
        }
        if (HasFailure() && !stderr_text.empty())
            ADD_FAILURE() << "standard error of the run:\n" << stderr_text.substr(0, 4000);
        if (!HasFailure())
            fs::remove_all(root);
        else
            std::cerr << "the run's folder is kept: " << root << "\n";
    }

private:
    fs::path m_dir;
};

std::string test_name(const std::string& s)
{
    std::string out;
    for (char c : s)
        out.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return out;
}

// One test per case folder, registered before the tests run.
const bool registered = [] {
    const fs::path root = ZORV_PROGRAMS_DIR;
    if (!fs::exists(root))
        return false;
    std::vector<fs::path> cases;
    for (const auto& feature : fs::directory_iterator(root)) {
        if (!feature.is_directory())
            continue;
        for (const auto& c : fs::directory_iterator(feature.path()))
            if (c.is_directory())
                cases.push_back(c.path());
    }
    std::sort(cases.begin(), cases.end());
    for (const auto& c : cases) {
        std::string suite = test_name(c.parent_path().filename().string());
        std::string name = test_name(c.filename().string());
        testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
            [c]() -> testing::Test* { return new ProgramTest(c); });
    }
    return true;
}();

} // namespace
