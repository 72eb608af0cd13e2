// The console on a terminal (--stdio=ansi): a program run under a pseudo-terminal draws with
// cursor moves, colours and frames, reads its keys in raw mode, and leaves the terminal's
// settings as it found them; the terminal's key sequences read back as keys.

#include "app/runtime.h"
#include "platform/host/terminal_input.h"
#include "platform/user/messages.h"
#include "support/test_interpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace zorv {
namespace {

TEST(TerminalConsole, ProgramDrawsOnAPseudoTerminalAndRestoresIt)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zorv-pty-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto program = test::compiled({
        "\xCC" "a$",                 // DECLARE a$
        "\xDA" "15,1",               // COLOR 15,1
        "\xA2" "\"Blau\"",           // PRINT "Blau"
        "\xDA" "0,15",               // COLOR 0,15
        "\xE2" "3,2-5,12;1",         // TBOX 3,2-5,12;1
        "\xBE" "8,1",                // CURSORPOS 8,1
        "\xA2" "\"Name? \";",        // PRINT "Name? ";
        "\xCD" "a$",                 // INPUT a$
        "\xA2" "\"Hallo \";a$",      // PRINT "Hallo ";a$
    });
    const std::string file = (dir / "PROGRAM.ZVC").string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));

    // Runs the program on a new pseudo-terminal, typing `keys` once it asks; what it drew.
    auto run = [&](const std::string& keys, int exit_code, unsigned short rows = 40, unsigned short columns = 100) {
        int master = -1, slave = -1;
        winsize size{rows, columns, 0, 0};
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        termios before{};
        ::tcgetattr(slave, &before);
        EXPECT_TRUE(before.c_lflag & ICANON);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(master);
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            const char* argv[] = {"zorvrun", "--headless", "--stdio=ansi", file.c_str()};
            ::_exit(run_runtime(4, argv));
        }
        // Typed once the program asks: the keys go through raw mode (no echo by the terminal,
        // Backspace as DEL, Enter as CR).
        std::string out;
        bool typed = false;
        for (int waited = 0; waited < 200; ++waited) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                out.append(buffer, static_cast<std::size_t>(n));
            }
            if (!typed && out.find("Name? ") != std::string::npos) {
                typed = true;
                EXPECT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
            }
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), exit_code);
                // What is still buffered.
                for (pollfd q{master, POLLIN, 0}; ::poll(&q, 1, 50) > 0;) {
                    char buffer[4096];
                    const ssize_t n = ::read(master, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    out.append(buffer, static_cast<std::size_t>(n));
                }
                break;
            }
        }
        EXPECT_TRUE(typed);
        // The terminal's settings are back, whichever way the program ended.
        termios after{};
        ::tcgetattr(slave, &after);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        ::close(master);
        ::close(slave);
        return out;
    };
    const std::string out = run("Ottx\x7fo\r", 0);
    struct Seen {
        const char* what;
        const char* text;
    } const seen[] = {
        {"the console's rows scroll among themselves", "\x1b[1;32r"},
        {"white on blue", "\x1b[0;97;44mBlau"},
        {"the double frame's corner in black on white, in UTF-8", "\x1b[3;2H\x1b[0;30;107m\xE2\x95\x94"},
        {"the cursor put where CURSORPOS says", "\x1b[8;1HName? "},
        {"the typed line echoed by the console, the slip rubbed out", "Ottx\x1b[8;10H \x1b[8;10Ho"},
        {"the answer", "Hallo Otto"},
        {"the colours and scroll rows reset at the end", "\x1b[0m\x1b[r\x1b[32;1H"},
    };
    for (const Seen& s : seen)
        EXPECT_NE(out.find(s.text), std::string::npos) << s.what;
    // A terminal smaller than the console shows its top left part, and nothing wraps.
    const std::string small = run("Otto\r", 0, 10, 8);
    EXPECT_NE(small.find("\x1b[1;10r"), std::string::npos);
    EXPECT_NE(small.find("Hallo Ot"), std::string::npos);
    EXPECT_EQ(small.find("Hallo Ott"), std::string::npos);
    // Ctrl+C ends the program (its character, as the terminal is raw).
    EXPECT_NE(run("\x03", 255).find("Name? "), std::string::npos);
    fs::remove_all(dir);
}

TEST(TerminalConsole, KeySequencesReadBackAsKeys)
{
    struct Case {
        const char* bytes;
        ScriptEvent::Kind kind;
        std::uint8_t code;
    } const cases[] = {
        {"a", ScriptEvent::Kind::character, 'a'},
        {"\xC3\xA4", ScriptEvent::Kind::character, 0xE4},
        {"\r", ScriptEvent::Kind::character, '\r'},
        {"\n", ScriptEvent::Kind::character, '\r'},
        {"\x7F", ScriptEvent::Kind::character, '\b'},
        {"\x03", ScriptEvent::Kind::character, 3},
        {"\x1B", ScriptEvent::Kind::character, 0x1B},
        {"\x1B[A", ScriptEvent::Kind::key, vk::up},
        {"\x1B[D", ScriptEvent::Kind::key, vk::left},
        {"\x1BOH", ScriptEvent::Kind::key, 0x24},
        {"\x1B[3~", ScriptEvent::Kind::key, 0x2E},
        {"\x1B[6~", ScriptEvent::Kind::key, 0x22},
        {"\x1BOP", ScriptEvent::Kind::key, 0x70},
        {"\x1B[15~", ScriptEvent::Kind::key, 0x74},
        {"\x1B[1;5C", ScriptEvent::Kind::key, vk::right},
    };
    for (const Case& c : cases) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::string bytes = c.bytes;
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        TerminalKeys keys;
        bool eof = false;
        const auto e = keys.read(fds[0], false, eof);
        ASSERT_TRUE(e) << c.bytes;
        EXPECT_EQ(e->kind, c.kind) << c.bytes;
        EXPECT_EQ(e->code, c.code) << c.bytes;
        EXPECT_FALSE(keys.read(fds[0], false, eof)) << "one key: " << c.bytes;
        ::close(fds[1]);
        EXPECT_FALSE(keys.read(fds[0], true, eof));
        EXPECT_TRUE(eof);
        ::close(fds[0]);
    }
    // CR LF is one Enter; an unknown sequence is no key.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string bytes = "\r\n\x1B[99~x";
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    TerminalKeys keys;
    bool eof = false;
    EXPECT_EQ(keys.read(fds[0], false, eof)->code, '\r');
    EXPECT_EQ(keys.read(fds[0], false, eof)->code, 'x');
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
} // namespace zorv
