// The platform services behind the system functions and statements: the communications driver
// on a pseudo-terminal pair, the clipboard, DDE acknowledgements, program start and the
// splitting of command tails.

#include "dbase_test_support.h"
#include "listing/listing.h"
#include "platform/dos/host_drive.h"
#include "platform/kernel/comm_ports.h"
#include "platform/kernel/program_start.h"
#include "platform/platform.h"
#include "platform/user/clipboard.h"
#include "platform/user/dde_server.h"
#include "support/test_interpreter.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zorv {
namespace {

// Both ends of a pseudo-terminal: the driver opens the terminal side by its name, the test
// talks on the other side.
struct PtyPair {
    // Both descriptors start at -1 and the name empty; the name is filled only when openpty
    // succeeds, so an empty name tells a test that there is no pair.
    int far_end = -1;
    // Held open for the whole test, so the line's settings can be read back through it and the far
    // end does not see a hang-up when the driver closes its own descriptor.
    int terminal = -1;
    std::string name;
    PtyPair()
    {
        // Raw from the start: in its default mode a terminal echoes input, holds it until a line
        // end and translates line ends, so bytes would not arrive as sent.
        termios raw{};
        ::cfmakeraw(&raw);
        char buffer[128] = {};
        if (::openpty(&far_end, &terminal, buffer, &raw, nullptr) == 0)
            name = buffer;
        ::fcntl(far_end, F_SETFL, ::fcntl(far_end, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair()
    {
        ::close(far_end);
        ::close(terminal);
    }
    // A short write counts as a failure. The assertion only leaves this function, so the calling
    // test still runs on.
    void send(std::string_view bytes) { ASSERT_EQ(::write(far_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Waits up to about 100 ms (50 tries of 2 ms) for the first bytes and returns what has arrived
    // by then; an empty string means nothing came.
    std::string receive()
    {
        std::string out;
        char b[256];
        for (int tries = 0; tries < 50 && out.empty(); ++tries) {
            // Drains until read gives 0 or -1. This ends only because the far end is non-blocking;
            // a blocking descriptor would hang here once it is empty.
            for (ssize_t n; (n = ::read(far_end, b, sizeof b)) > 0;)
                out.append(b, static_cast<std::size_t>(n));
            if (out.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return out;
    }
};

// Polls the driver until a read after some data brings nothing more, or the tries run out. A
// negative count is handled like an empty read, so bytes delivered along with a pending error are
// not collected.
std::string read_all(CommDriver& comm, int id)
{
    std::uint8_t buffer[256];
    std::string out;
    for (int tries = 0; tries < 50; ++tries) {
        int n = comm.ReadComm(id, buffer, sizeof buffer);
        if (n > 0)
            out.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
        else if (!out.empty())
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return out;
}

TEST(CommDriver, BothDirectionsOverAPseudoTerminal)
{
    PtyPair pty;
    ASSERT_FALSE(pty.name.empty());
    // The map's key is the port number as in the name, while the id the driver hands out is one
    // less: COM2 gets id 1.
    CommDriver comm({{2, pty.name}});
    EXPECT_EQ(comm.OpenComm("COM1", 64, 64), comm_error::bad_id) << "not mapped";
    // Lower case and the trailing colon are both accepted; the second open below names the same
    // port differently and is refused because it is already open.
    const int id = comm.OpenComm("com2:", 64, 64);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(comm.OpenComm("COM2", 64, 64), comm_error::open);

    // Zero and 0xFF must pass like other bytes. The expected strings give their length of 4, since
    // a plain literal would end at the zero.
    const std::uint8_t out[] = {'A', 0, 'B', 0xFF};
    EXPECT_EQ(comm.WriteComm(id, out, 4), 4);
    EXPECT_EQ(pty.receive(), std::string("A\0B\xFF", 4));

    pty.send(std::string("x\0yz", 4));
    EXPECT_EQ(read_all(comm, id), std::string("x\0yz", 4));
    EXPECT_EQ(comm.GetCommError(id, nullptr), 0);
    EXPECT_EQ(comm.CloseComm(id), 0);
    // A closed id is an error for both calls, but each reports it in its own way: a second close
    // as not open, the status query as a mode error.
    EXPECT_EQ(comm.CloseComm(id), comm_error::not_open);
    EXPECT_EQ(comm.GetCommError(id, nullptr), comm_status::mode);
}

TEST(CommDriver, AFullInputQueueIsReportedAndNothingIsInventedSinceThen)
{
    PtyPair pty;
    CommDriver comm({{1, pty.name}});
    // An input queue of 4 against ten bytes sent forces the overflow; the output queue is 4 as
    // well.
    const int id = comm.OpenComm("COM1", 4, 4);
    ASSERT_EQ(id, 0);
    pty.send("0123456789");
    // Gives the bytes time to cross the pseudo-terminal, so that the single read below meets a
    // queue that has already overflowed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::uint8_t buffer[16];
    // With an error pending the count comes back negated: -4 means four valid bytes in the buffer,
    // not a failed read.
    EXPECT_EQ(comm.ReadComm(id, buffer, 16), -4) << "four bytes fit, and the overflow is pending";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "0123");
    EXPECT_EQ(comm.GetCommError(id, nullptr), comm_status::rx_overflow);
    EXPECT_EQ(comm.GetCommError(id, nullptr), 0) << "reading the error clears it";
    const std::uint8_t many[6] = {1, 2, 3, 4, 5, 6};
    // Six bytes for a queue of four: the sign may go either way, so only the size of the count is
    // checked, which must not exceed what was offered.
    EXPECT_LE(std::abs(comm.WriteComm(id, many, 6)), 6);
}

TEST(CommDriver, ModeTextsSetOnlyTheFieldsTheyName)
{
    CommDriver comm;
    struct Case {
        const char* mode;
        int result;
        std::uint16_t baud;
        std::uint8_t parity, byte_size, stop_bits, id;
    };
    // Two-digit rates are short forms (96 is 9600, 12 is 1200), parity n, o, e, m gives 0 to 3,
    // and stop bits 1, 1.5, 2 give 0, 1, 2. The id is the port number less one. In the -1 rows the
    // good 9600 before the bad field must not be stored either: the rate stays 300.
    const Case cases[] = {
        {"COM1:9600,n,8,1", 0, 9600, 0, 8, 0, 0},
        {"COM2:96,e,7,2", 0, 9600, 2, 7, 2, 1},
        {"com3:12,o", 0, 1200, 1, 5, 1, 2},  // data and stop bits as before
        {"COM4: 19200 , m , 6 , 1.5", 0, 19200, 3, 6, 1, 3},
        {"COM1", 0, 300, 4, 5, 1, 0},          // nothing named: only the port
        {"COM1:9600,x,8,1", -1, 300, 4, 5, 1, 0},
        {"COM1:9600,n,9,1", -1, 300, 4, 5, 1, 0},
        {"COM1:9600,n,8,3", -1, 300, 4, 5, 1, 0},
        {"LPT1:9600", -1, 300, 4, 5, 1, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the same preset, with parity 4 and byte size 5 that no text here
        // names, so a field that was left alone can be told from one that was set.
        Dcb dcb;
        dcb.baud_rate = 300;
        dcb.parity = 4;
        dcb.byte_size = 5;
        dcb.stop_bits = 1;
        // No mode text can name this limit, so it must come through each case unchanged, whether
        // the text is accepted or not.
        dcb.xon_lim = 77;
        EXPECT_EQ(comm.BuildCommDCB(c.mode, dcb), c.result) << c.mode;
        EXPECT_EQ(dcb.baud_rate, c.baud) << c.mode;
        EXPECT_EQ(dcb.parity, c.parity) << c.mode;
        EXPECT_EQ(dcb.byte_size, c.byte_size) << c.mode;
        EXPECT_EQ(dcb.stop_bits, c.stop_bits) << c.mode;
        EXPECT_EQ(dcb.id, c.id) << c.mode;
        EXPECT_EQ(dcb.xon_lim, 77) << c.mode;
    }
}

TEST(CommDriver, TheLineFollowsTheSettings)
{
    PtyPair pty;
    CommDriver comm({{1, pty.name}});
    const int id = comm.OpenComm("COM1", 64, 64);
    Dcb dcb;
    // SetCommState takes no id of its own; the block carries it, so it is filled from the open
    // port first and then changed.
    ASSERT_EQ(comm.GetCommState(id, dcb), 0);
    ASSERT_EQ(comm.BuildCommDCB("COM1:2400,n,8,2", dcb), 0);
    dcb.flags |= dcb_flag::out_x;
    ASSERT_EQ(comm.SetCommState(dcb), 0);
    // Settings belong to the terminal, not to a descriptor, so the test's own end shows what the
    // driver set through its own.
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.terminal, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B2400));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & IXON);
    dcb.baud_rate = 12345;
    EXPECT_EQ(comm.SetCommState(dcb), comm_error::baud_rate);
    // The rate is made valid again, so the byte size is the only thing left to refuse.
    dcb.baud_rate = 9600;
    dcb.byte_size = 9;
    EXPECT_EQ(comm.SetCommState(dcb), comm_error::byte_size);
}

// ---- through the functions ----------------------------------------------------------------

int run_listing(test::TestInterpreter& t, const std::string& listing)
{
    auto assembled = listing::assemble(listing);
    EXPECT_TRUE(assembled) << listing::describe(assembled.error());
    // -1 also comes from a run that returns without a program exit, so a result of 0 proves that
    // the listing assembled and the program ended normally.
    return assembled ? t.run(*assembled) : -1;
}

TEST(SystemFunctions, CommModeKeepsTheSettingsItsTextDoesNotName)
{
    PtyPair pty;
    // Entry 1 is COM1, which opens as id 0; that is the id queried after the run.
    test::TestInterpreter t({}, [&](PlatformOptions& o) { o.com_ports[1] = pty.name; });
    ASSERT_EQ(run_listing(t, R"(DECLARE p%,r%
ASSIGN p%=@COMMOPEN("COM1",256,256)
ASSIGN r%=@COMMSETUP(p%,100,200,300,-1,40,50)
ASSIGN r%=@COMMMODE("COM1:4800,n,8,1")
)"), 0);
    Dcb dcb;
    ASSERT_EQ(t.platform.comm().GetCommState(0, dcb), 0);
    // The last assignment is the one seen here, so this is the result of COMMMODE. The variable is
    // declared as r% but found under its upper-case name.
    EXPECT_EQ(*t.in.variables.integers.find("R%"), 0);
    EXPECT_EQ(dcb.baud_rate, 4800);
    EXPECT_EQ(dcb.rls_timeout, 100);
    EXPECT_EQ(dcb.cts_timeout, 200);
    EXPECT_EQ(dcb.dsr_timeout, 300);
    EXPECT_EQ(dcb.xon_lim, 40);
    EXPECT_EQ(dcb.xoff_lim, 50);
}

// ---- clipboard ----------------------------------------------------------------------------

TEST(Clipboard, HeldOpenByAnotherWindowOrWithoutTextGivesNothing)
{
    GlobalMemory memory;
    Clipboard clipboard(memory);
    ASSERT_TRUE(clipboard.OpenClipboard(0x1001));
    EXPECT_FALSE(clipboard.OpenClipboard(0x1002));
    EXPECT_FALSE(clipboard.IsClipboardFormatAvailable(clipboard_format::oem_text));
    EXPECT_EQ(clipboard.GetClipboardData(clipboard_format::text), 0);
    std::uint16_t block = memory.GlobalAlloc(0, 4);
    // Four bytes: the three letters and the terminating zero that the string comparison at the end
    // relies on.
    std::memcpy(memory.resolve(memory.GlobalLock(block), 4), "abc", 4);
    EXPECT_EQ(clipboard.SetClipboardData(clipboard_format::text, block), block);
    EXPECT_TRUE(clipboard.CloseClipboard());
    EXPECT_EQ(clipboard.GetClipboardData(clipboard_format::text), 0) << "only while open";
    ASSERT_TRUE(clipboard.OpenClipboard(0x1002));
    // Only the text format was set, yet the OEM text format is now offered too.
    EXPECT_TRUE(clipboard.IsClipboardFormatAvailable(clipboard_format::oem_text));
    std::uint16_t data = clipboard.GetClipboardData(clipboard_format::text);
    ASSERT_NE(data, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(memory.resolve(memory.GlobalLock(data), 4)), "abc");
}

TEST(Clipboard, AScriptSeesTheEmptyTextWhenTheClipboardIsHeldElsewhere)
{
    test::TestInterpreter t;
    t.platform.clipboard().OpenClipboard(0x1234); // another window holds it open
    ASSERT_EQ(run_listing(t, R"(DECLARE s$
PUTCLIP "lost"
ASSIGN s$=@JOIN$("[",@JOIN$(@CLIPTEXT$,"]"))
)"), 0);
    // The brackets show that the function gave an empty text: "[" and "]" joined around nothing.
    EXPECT_EQ(t.in.variables.texts.find("S$")->view(), "[]");
    t.platform.clipboard().CloseClipboard();
    // Checked after the holder has closed, so a refusal because it is open cannot hide text that
    // PUTCLIP stored after all.
    EXPECT_FALSE(t.platform.clipboard().IsClipboardFormatAvailable(clipboard_format::text));
    EXPECT_EQ(t.platform.memory().bytes_in_use(), 0u) << "the block was freed";
}

// ---- DDE ----------------------------------------------------------------------------------

TEST(Dde, OutsideTheInitiateOnlyThePartnersAcknowledgementsCount)
{
    test::TestInterpreter t;
    t.set_args("\"PROGMAN\",\"PROGMAN\"");
    t.in.handlers.statements[89](t.in); // DDEINITIATE, the run going on
    UiState& u = t.in.module<UiState>();
    const std::uint16_t partner = u.events.dde_partner;
    ASSERT_NE(partner, 0);
    // Cleared after the initiate, so that a later 255 can only come from the acknowledgements sent
    // below.
    u.events.last_character = 0;
    WindowManager& w = t.platform.user();
    // One above the partner's handle stands for a different window: its acknowledgement must
    // change neither the partner nor the last character.
    w.SendMessage(u.main_window, wm::dde_ack, static_cast<std::uint16_t>(partner + 1), 0);
    EXPECT_EQ(u.events.dde_partner, partner);
    EXPECT_EQ(u.events.last_character, 0);
    w.SendMessage(u.main_window, wm::dde_ack, partner, 0);
    EXPECT_EQ(u.events.last_character, 255);
    const auto& keys = u.console.key_buffer;
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 255), 0) << "no typed key";
}

TEST(Dde, ExecuteStringsAreBracketedCommands)
{
    using V = std::vector<std::string>;
    // The "]" in "x]y" lies inside quotes and so does not end the command.
    EXPECT_EQ(bracketed_commands("[A(1)][B(\"x]y\")]"), (V{"[A(1)]", "[B(\"x]y\")]"}));
    EXPECT_EQ(bracketed_commands(" [A] \r\n [B] "), (V{"[A]", "[B]"}));
    // Text without brackets, or with a bracket that is never closed, gives no commands at all.
    EXPECT_EQ(bracketed_commands("CreateGroup(A)"), V{});
    EXPECT_EQ(bracketed_commands("[A"), V{});
    EXPECT_EQ(bracketed_commands(""), V{});
}

// ---- program start ------------------------------------------------------------------------

TEST(ProgramStart, CommandTailsSplitAsDosProgramsSplitThem)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* tail;
        V words;
    };
    const Case cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"two words\" x", {"two words", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\\\"q\\\"", {"\"q\""}},
        {"C:\\DIR\\ \"x\\\\\"", {"C:\\DIR\\", "x\\"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_command_tail(c.tail), c.words) << c.tail;
}

TEST(ProgramStart, ExecendClosesTheFilesBeforeTheNextProgramStarts)
{
    test::ScratchDir dir;
    test::TestInterpreter t;
    // Drives count from zero, so 3 is D:. It is made the current drive because the copy command
    // uses names without a path.
    t.platform.dos().mount(3, std::make_unique<dos::HostDrive>(dir / "", t.platform.oem()));
    ASSERT_EQ(t.platform.dos().select_drive(3), 0);
    ASSERT_EQ(run_listing(t, R"(ASSIGNFILE #1,"D:\LOG.TXT"
CREATETEXT #1
PRINT #1,"line 1"
PRINT #1,"line 2"
EXECEND "cp LOG.TXT COPY.TXT"
)"), 0);
    // The copy is the chained program's: wait for it before the run's own end could help.
    bool ended = false;
    // Gives up after about four seconds, so a program that never ends fails the test and does not
    // hang it.
    for (int tries = 0; tries < 2000 && !ended; ++tries) {
        ended = t.platform.programs().GetModuleUsage(0x0800) == 0;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(ended);
    std::ifstream copy(dir / "COPY.TXT", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    // Both lines must be there in full, each with CR LF; text still held in a buffer when the copy
    // ran would be missing.
    EXPECT_EQ(text, "line 1\r\nline 2\r\n");
}

TEST(ProgramStart, HandlesAndUsageStayInTheSignedRange)
{
    test::TestInterpreter t;
    ProgramStarter& p = t.platform.programs();
    EXPECT_EQ(p.GetModuleUsage(0x0400), 1) << "the runtime itself";
    std::uint16_t h = p.WinExec("true", 1);
    // A handle with the top bit set would turn negative in a signed 16-bit integer: 0x8000 reads
    // as -32768.
    EXPECT_GE(h, 0x0040);
    EXPECT_LE(h, 0x7FFF);
    std::uint16_t error = 0;
    EXPECT_EQ(p.find_program("", error), "");
    EXPECT_EQ(error, exec_error::file_not_found);
    // The same command that started above is refused by a starter built with true, and the refusal
    // looks like a missing file.
    ProgramStarter refusing(t.platform.dos(), true);
    EXPECT_EQ(refusing.WinExec("true", 1), exec_error::file_not_found);
}

TEST(PlatformHandles, LieWhereSignAndZeroExtensionAgree)
{
    GlobalMemory memory;
    std::uint16_t lowest = 0xFFFF, highest = 0;
    // Allocates without freeing until no handle is left, so the bounds are checked over the whole
    // range given out and not just the first few.
    for (std::uint16_t h; (h = memory.GlobalAlloc(0, 16)) != 0;) {
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    EXPECT_GE(lowest, 0x0040);
    EXPECT_LE(highest, 0x7FFF);
    test::TestInterpreter t;
    WindowManager& w = t.platform.user();
    // The same bounds for handles from other sources: windows, menus, icons, stock objects and the
    // program manager. 0x7FFF widens to the same 32-bit value with or without sign; 0x8000 would
    // not.
    for (std::uint16_t h : {w.GetDesktopWindow(), w.CreateMenu(), w.LoadIcon(0, 32512),
             t.platform.gdi().GetStockObject(0), t.platform.program_manager_window()}) {
        EXPECT_GE(h, 0x0040);
        EXPECT_LE(h, 0x7FFF);
    }
}

} // namespace
} // namespace zorv
