#include "platform/host/terminal_input.h"

#include "platform/kernel/codepage.h"
#include "platform/user/messages.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace zorv {

namespace {

// The settings to put back; kept where a signal handler can reach them.
struct termios saved_settings;
volatile std::sig_atomic_t saved_fd = -1;

void restore_settings()
{
    if (saved_fd >= 0) {
        ::tcsetattr(saved_fd, TCSAFLUSH, &saved_settings);
        // The cursor shown, the colours and scroll rows as they were, the cursor left where
        // it is.
        static const char reset[] = "\x1b[0m\x1b" "7\x1b[r\x1b" "8\x1b[?25h";
        [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, reset, sizeof reset - 1);
    }
}

constexpr int fatal_signals[] = {SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE};
struct sigaction previous_actions[sizeof fatal_signals / sizeof fatal_signals[0]];

void on_fatal_signal(int signal)
{
    restore_settings();
    saved_fd = -1;
    for (std::size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i)
        if (fatal_signals[i] == signal)
            ::sigaction(signal, &previous_actions[i], nullptr);
    ::raise(signal);
}

bool wait_readable(int fd, int timeout_ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) > 0;
}

ScriptEvent key_event(std::uint8_t vk)
{
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::key;
    e.code = vk;
    return e;
}

ScriptEvent character(std::uint8_t code)
{
    ScriptEvent e;
    e.kind = ScriptEvent::Kind::character;
    e.code = code;
    return e;
}

// The key of an escape sequence after ESC ("[A", "OP", "[15~", ...); 0 for one we do not know.
std::uint8_t key_of_sequence(const std::string& s)
{
    if (s.size() < 2)
        return 0;
    const char final = s.back();
    if (s[0] == 'O' || (s[0] == '[' && final != '~')) {
        switch (final) {
        case 'A': return vk::up;
        case 'B': return vk::down;
        case 'C': return vk::right;
        case 'D': return vk::left;
        case 'H': return 0x24; // Home
        case 'F': return 0x23; // End
        case 'P': return 0x70; // F1 .. F4
        case 'Q': return 0x71;
        case 'R': return 0x72;
        case 'S': return 0x73;
        default: return 0;
        }
    }
    const int n = std::atoi(s.c_str() + 1);
    switch (n) {
    case 1: case 7: return 0x24;
    case 2: return 0x2D; // Insert
    case 3: return 0x2E; // Delete
    case 4: case 8: return 0x23;
    case 5: return 0x21; // Page Up
    case 6: return 0x22; // Page Down
    case 11: return 0x70; case 12: return 0x71; case 13: return 0x72; case 14: return 0x73;
    case 15: return 0x74; case 17: return 0x75; case 18: return 0x76; case 19: return 0x77;
    case 20: return 0x78; case 21: return 0x79; case 23: return 0x7A; case 24: return 0x7B;
    default: return 0;
    }
}

} // namespace

RawTerminal::RawTerminal(int fd)
{
    struct termios t;
    if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0)
        return;
    saved_settings = t;
    saved_fd = fd;
    m_active = true;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(restore_settings);
    }
    for (std::size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i) {
        struct sigaction a {};
        a.sa_handler = on_fatal_signal;
        sigemptyset(&a.sa_mask);
        ::sigaction(fatal_signals[i], &a, &previous_actions[i]);
    }
    // Keys one by one, without echo; Ctrl+C comes as its character, which ends the program
    // as it does in the window.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSAFLUSH, &t);
}

RawTerminal::~RawTerminal()
{
    if (!m_active)
        return;
    restore_settings();
    saved_fd = -1;
    for (std::size_t i = 0; i < sizeof fatal_signals / sizeof fatal_signals[0]; ++i)
        ::sigaction(fatal_signals[i], &previous_actions[i], nullptr);
}

std::optional<ScriptEvent> TerminalKeys::read(int fd, bool blocking, bool& eof)
{
    for (;;) {
        if (!blocking && !wait_readable(fd, 0))
            return std::nullopt;
        unsigned char c = 0;
        if (::read(fd, &c, 1) != 1) {
            eof = true;
            return std::nullopt;
        }
        const bool after_cr = m_after_cr;
        m_after_cr = c == '\r';
        if (c == '\n') {
            // CR LF is one Enter; a lone LF (a pipe's line end) is Enter too.
            if (after_cr)
                continue;
            return character('\r');
        }
        if (c == 0x7F)
            return character('\b');
        if (c == 0x1B) {
            // An escape sequence follows at once; Escape alone has nothing after it.
            if (!wait_readable(fd, 30))
                return character(0x1B);
            std::string seq;
            unsigned char b = 0;
            if (::read(fd, &b, 1) != 1)
                return character(0x1B);
            seq.push_back(static_cast<char>(b));
            if (b != '[' && b != 'O')
                return character(0x1B); // Alt and a key: the key is dropped with it
            while (seq.size() < 16 && wait_readable(fd, 30) && ::read(fd, &b, 1) == 1) {
                seq.push_back(static_cast<char>(b));
                if (b >= 0x40 && b <= 0x7E && !(seq.size() == 2 && b == '['))
                    break;
            }
            if (const std::uint8_t key = key_of_sequence(seq))
                return key_event(key);
            continue; // an unknown key is no input
        }
        if (c < 0x80)
            return character(c);
        // A UTF-8 sequence is read whole and typed as its Windows-1252 character.
        std::string bytes(1, static_cast<char>(c));
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        for (int i = 0; i < more && ::read(fd, &c, 1) == 1; ++i)
            bytes.push_back(static_cast<char>(c));
        const std::string ansi = utf8_to_ansi(bytes);
        return character(static_cast<std::uint8_t>(ansi.empty() ? '?' : ansi[0]));
    }
}

} // namespace zorv
