#pragma once
// Our stand-in for the 16-bit Windows platform. The runtime reaches every platform service
// through this object, so a test can hand the interpreter a headless platform of its own.
// Services carry the names of the 16-bit Windows calls they stand in for, so that the
// runtime's code reads like the calls it makes.

#include "platform/dos/dos_file_system.h"
#include "platform/host/automation.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/comm_ports.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/oem_codepage.h"
#include "platform/kernel/port_space.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/program_start.h"
#include "platform/user/clipboard.h"
#include "platform/sound/sound_driver.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zorv {

// Message box styles and button ids of the 16-bit API.
namespace mb {
inline constexpr unsigned ok = 0x0;
inline constexpr unsigned ok_cancel = 0x1;
inline constexpr unsigned abort_retry_ignore = 0x2;
inline constexpr unsigned yes_no_cancel = 0x3;
inline constexpr unsigned yes_no = 0x4;
inline constexpr unsigned retry_cancel = 0x5;
inline constexpr unsigned type_mask = 0xF;
inline constexpr unsigned icon_error = 0x10;
inline constexpr unsigned icon_question = 0x20;
inline constexpr unsigned icon_exclamation = 0x30;
inline constexpr unsigned icon_information = 0x40;
inline constexpr unsigned default_button_2 = 0x100;
inline constexpr unsigned default_button_3 = 0x200;
} // namespace mb

namespace button {
inline constexpr int ok = 1;
inline constexpr int cancel = 2;
inline constexpr int abort = 3;
inline constexpr int retry = 4;
inline constexpr int ignore = 5;
inline constexpr int yes = 6;
inline constexpr int no = 7;
} // namespace button

// What GetVersion reports: Windows 3.95 on DOS 7.0 (long names in use) unless the run asks
// for Windows 3.10 on DOS 6.22.
struct WindowsVersion {
    std::uint8_t major = 3;
    std::uint8_t minor = 95;
    std::uint8_t dos_major = 7;
    std::uint8_t dos_minor = 0;
};

struct PlatformOptions {
    bool headless = true;
    int screen_width = 1024;
    int screen_height = 768;
    bool stdin_input = false; // typed input also comes from standard input (--stdio)
    bool terminal_keys = false; // ... as the keys of a terminal in raw mode (--stdio=ansi)
    std::string windows_dir;  // empty: the per-user default (ProfileService)
    int oem_code_page = 850;  // the OEM character set of AnsiToOem / OemToAnsi
    std::string printer_dir;  // where the PDF printer writes (empty: the current directory)
    bool no_printer = false;  // --printer none: no default printer, whatever WIN.INI says
    std::map<int, std::string> com_ports; // COM number -> host device (--com N=DEVICE)
    bool no_exec = false;     // every program start fails as "file not found"
    std::string help_viewer;  // the host program that shows help files; empty: none
    bool odbc_module = true;  // "ODBC.DLL" over the host's driver manager when it is installed
    bool echo_module = false; // the test module ZVECHO, whose export hands back its parameters
    bool sculpted_look_module = true; // "CTL3DV2.DLL" / "CTL3D.DLL", the three-dimensional look (--no-3d)
    std::map<std::string, std::string> dll_mappings; // DLL name -> host shared library (--dll)
};

class WindowManager;
class Gdi;
class HostBackend;
class ScriptedInput;
class PrintSpooler;
class TerminalKeys;

class Platform {
public:
    Platform(PlatformOptions options, Automation& automation);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    const PlatformOptions& options() const { return m_options; }
    Automation& automation() { return m_automation; }

    // KERNEL: global memory blocks in the far-pointer space (selector table).
    GlobalMemory& memory() { return m_memory; }
    // KERNEL: WIN.INI and private INI files.
    ProfileService& profile() { return m_profile; }
    // KERNEL: the built-in modules (LoadLibrary, GetProcAddress, FreeLibrary).
    ModuleTable& modules() { return m_modules; }
    // KERNEL: AnsiToOem / OemToAnsi.
    const OemCodePage& oem() const { return m_oem; }
    // DOS: the local date and time.
    Clock& clock() { return m_clock; }

    // USER: a modal message box. Texts are Windows-1252. Returns the id of the button chosen.
    // Headless: the next scripted answer when it names one of the box's buttons, otherwise
    // the box's default button; every box is logged.
    int MessageBox(std::uint16_t owner, std::string_view text, std::string_view caption,
        unsigned style);
    // USER: the cursor's display counter, raised or lowered by one; returns the new count.
    int ShowCursor(bool show);

    // The window system (USER), its drawing (GDI), the host backend and scripted input.
    WindowManager& user() { return *m_user; }
    Gdi& gdi();
    // GDI: printer DCs and their drivers (PDF files, CUPS queues).
    PrintSpooler& printing();
    // The host backend; a window still to be opened (see set_window_opener) is opened first.
    HostBackend& host()
    {
        if (m_window_opener)
            open_pending_window();
        return *m_host;
    }
    ScriptedInput& scripted() { return *m_scripted; }
    // Puts a host backend in place of the headless one (the window backend when a display
    // is reachable).
    void set_host(std::unique_ptr<HostBackend> host);
    // The window is opened on first need: when a window of the program is shown, the program
    // waits for input, a message box comes, or sound or the host's clipboard is used. Until
    // then the headless screen stands in; an opener that gives nothing leaves it in place.
    void set_window_opener(std::function<std::unique_ptr<HostBackend>()> opener);
    // USER: waits until a message is queued. Scripted input is delivered here, one event per
    // wait, before the host's input; then standard input (--stdio), then the host window.
    // False when no input can come any more (headless with everything used up).
    // Also false once the process is interrupted (see set_interrupt_flag), so that modal
    // loops of the window system end and the program can end.
    bool WaitMessage(std::uint16_t main_window);
    // The flag that a signal handler sets when the user interrupts the process (Ctrl+C in a
    // terminal, SIGTERM); nothing by default.
    void set_interrupt_flag(const volatile std::sig_atomic_t* flag) { m_interrupt_flag = flag; }
    // Moves the host's waiting input into the queue and shows the screen's changes.
    void poll_host();
    // The DOS file system: drives, directories, files, long names.
    dos::DosFileSystem& dos() { return m_dos; }
    // KERNEL: Windows major version in the low byte, minor in the next; DOS major and minor
    // in the high word's high and low byte.
    std::uint32_t GetVersion() const
    {
        return static_cast<std::uint32_t>(m_version.major | (m_version.minor << 8)
            | (m_version.dos_minor << 16) | (m_version.dos_major << 24));
    }
    void set_windows_version(WindowsVersion v) { m_version = v; }
    // KERNEL: the handle of the one task (the runtime's program).
    std::uint16_t GetCurrentTask() const { return 0x0330; }
    // KERNEL: the error mode of library loads (SEM_ bits); returns the previous one. The
    // loader shows no boxes of its own, so it is only kept.
    unsigned SetErrorMode(unsigned mode)
    {
        const unsigned old = m_error_mode;
        m_error_mode = mode;
        return old;
    }
    // SOUND: the voice driver, and the mixer the wave sounds play through.
    SoundDriver& sound() { return m_sound; }

    // KERNEL: the global atoms.
    AtomTable& atoms() { return m_atoms; }
    // USER: the communications driver (serial ports).
    CommDriver& comm() { return m_comm; }
    // The processor's I/O ports: a space of our own, never the host's hardware.
    PortSpace& ports() { return m_ports; }
    // USER: the clipboard.
    Clipboard& clipboard() { return m_clipboard; }
    // KERNEL: started programs.
    ProgramStarter& programs() { return m_programs; }
    // KERNEL: WinExec, logged as {"event":"exec",...}: the instance handle or an error below 32.
    std::uint16_t WinExec(std::string_view command_line, int show);
    // KERNEL: milliseconds since the platform started.
    std::uint32_t GetTickCount() const;
    // KERNEL: the Windows directory and the system directory below it, as DOS paths (short
    // form, Windows-1252). A Windows directory outside every drive is shown on a drive of
    // its own (the first free letter from W:) as "W:\WINDOWS".
    std::string GetWindowsDirectory();
    std::string GetSystemDirectory();
    // USER: the help viewer shows the file (a DOS path) for a command (3 index, 4 help on
    // help, 0x0105 keyword search with `key`). False when no viewer is set or it cannot start.
    bool WinHelp(std::string_view file, int command, std::string_view key);
    // USER: MessageBeep: logged headless as {"event":"beep",...}; heard in the window.
    void MessageBeep(int type);
    // USER: ExitWindows: ends the runtime through its common end (set by the runtime while a
    // program calls a library); never the host's session.
    std::function<void(bool restart)> end_session;
    // The interpreter whose program is calling a library right now (null otherwise), for the
    // exports the runtime above the platform provides.
    void* calling_program = nullptr;
    // USER: the built-in program manager's DDE server window (made on first need).
    std::uint16_t program_manager_window();

private:
    PlatformOptions m_options;
    Automation& m_automation;
    std::unique_ptr<WindowManager> m_user;
    std::unique_ptr<HostBackend> m_host;
    std::function<std::unique_ptr<HostBackend>()> m_window_opener;
    void open_pending_window();
    bool program_window_shown();
    std::unique_ptr<ScriptedInput> m_scripted;
    std::unique_ptr<PrintSpooler> m_printing;
    std::unique_ptr<TerminalKeys> m_terminal_keys;
    bool m_stdin_open = true;
    bool m_stdin_after_cr = false;
    std::uint16_t m_main_window_hint = 0;
    std::string m_host_title;
    int m_cursor_count = 0;
    const volatile std::sig_atomic_t* m_interrupt_flag = nullptr;
    GlobalMemory m_memory;
    ProfileService m_profile{m_options.windows_dir};
    OemCodePage m_oem{m_options.oem_code_page};
    Clock m_clock;
    dos::DosFileSystem m_dos{m_oem};
    ModuleTable m_modules;
    WindowsVersion m_version;
    unsigned m_error_mode = 0;
    AtomTable m_atoms;
    CommDriver m_comm{m_options.com_ports};
    PortSpace m_ports;
    Clipboard m_clipboard{m_memory};
    ProgramStarter m_programs{m_dos, m_options.no_exec};
    void remove_windows_drive_folder();
    std::string m_windows_dos_path;  // once known
    std::string m_windows_link_folder; // the folder of the Windows directory's own drive
    // Last: it closes the audio device while the host backend is still there.
    SoundDriver m_sound{*this};
};

} // namespace zorv
