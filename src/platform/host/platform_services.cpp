// The platform's kernel and user services that reach the host: program start and help
// viewers, the Windows directory's drive, beeps and the program manager's DDE server.

#include "platform/dos/host_drive.h"
#include "platform/dos/host_names.h"
#include "platform/host/backend.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "platform/user/dde_server.h"

#include <climits>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

// Answers the Windows calls that need the host system, translating between DOS paths in the
// program's character set and host paths in UTF-8. The Windows directory is worked out on the
// first request and kept for the life of the platform; if no DOS drive covers it, a temporary
// folder is mounted as one, which the destructor removes again. Program starts and beeps also go
// to the automation log, so a headless run can be checked from it.
extern char** environ;

namespace zorv {

namespace {

constexpr std::string_view windows_folder_name = "WINDOWS";

// Resolves symbolic links too; a path that cannot be resolved comes back unchanged.
std::string absolute(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A free drive letter for the Windows directory: W: and the letters after it first.
int free_drive(const dos::DosFileSystem& dos)
{
    // Drive numbers count from A: as 0, so 22 is W: and 25 is Z:. The second loop goes down from
    // V: to D:; A:, B: and C: are never handed out, and -1 means that no letter is free.
    for (int d : {22, 23, 24, 25})
        if (!dos.drive_exists(d))
            return d;
    for (int d = 21; d >= 3; --d)
        if (!dos.drive_exists(d))
            return d;
    return -1;
}

} // namespace

std::uint16_t Platform::WinExec(std::string_view command_line, int show)
{
    std::uint16_t result = m_programs.WinExec(command_line, show);
    // Logged after the call, since the entry carries its result.
    m_automation.log("{\"event\":\"exec\",\"command\":" + json_string_from_ansi(command_line)
        + ",\"show\":" + std::to_string(show) + ",\"result\":" + std::to_string(result) + "}");
    return result;
}

std::uint32_t Platform::GetTickCount() const { return m_clock.milliseconds_since_start(); }

std::string Platform::GetWindowsDirectory()
{
    // An empty string means not yet determined. Later calls return the first answer, so the drive
    // is mounted at most once.
    if (!m_windows_dos_path.empty())
        return m_windows_dos_path;
    std::string host = m_profile.windows_dir();
    std::error_code ignored;
    std::filesystem::create_directories(host, ignored); // a Windows directory exists
    host = absolute(host);
    std::string oem = dos::dos_path_of_host(m_dos, host);
    if (oem.empty()) {
        // Outside every drive: a drive of its own whose root holds the folder "WINDOWS"
        // (a link to the host folder), so that "\WIN.INI" appended to it names a file.
        int drive = free_drive(m_dos);
        std::error_code ec;
        std::string folder_pattern = std::filesystem::temp_directory_path(ec).string() + "/zorvrun-windows-XXXXXX";
        // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated
        // copy.
        std::vector<char> buffer(folder_pattern.begin(), folder_pattern.end());
        buffer.push_back('\0');
        if (drive >= 0 && ::mkdtemp(buffer.data())) {
            // Stored before the link is made, so the folder is removed at the end even if symlink
            // fails.
            m_windows_link_folder = buffer.data();
            const std::string link = m_windows_link_folder + "/" + std::string(windows_folder_name);
            if (::symlink(host.c_str(), link.c_str()) == 0) {
                m_dos.mount(drive, std::make_unique<dos::HostDrive>(m_windows_link_folder, m_dos.oem()));
                // Drive 22, for example, gives "W:\WINDOWS".
                oem = std::string(1, static_cast<char>('A' + drive)) + ":\\" + std::string(windows_folder_name);
            }
        }
        if (oem.empty())
            oem = "C:\\" + std::string(windows_folder_name);
    }
    m_windows_dos_path = m_oem.OemToAnsi(oem).substr(0, 150);
    return m_windows_dos_path;
}

std::string Platform::GetSystemDirectory()
{
    return (GetWindowsDirectory() + "\\SYSTEM").substr(0, 150);
}

void Platform::remove_windows_drive_folder()
{
    if (m_windows_link_folder.empty())
        return;
    ::unlink((m_windows_link_folder + "/" + std::string(windows_folder_name)).c_str());
    ::rmdir(m_windows_link_folder.c_str());
}

bool Platform::WinHelp(std::string_view file, int command, std::string_view key)
{
    if (m_options.help_viewer.empty()) {
        std::fprintf(stderr, "zorvrun: no help viewer is set (--help-viewer): %s is not shown\n",
            ansi_to_utf8(file).c_str());
        return false;
    }
    std::vector<std::string> words;
    for (const std::string& w : split_command_tail(m_options.help_viewer))
        words.push_back(w);
    if (words.empty())
        return false;
    constexpr int help_on_help = 4;
    constexpr int partial_key = 0x0105;
    // Command 4 starts the viewer without a file; every other command needs one that exists on a
    // DOS drive.
    if (command != help_on_help) {
        std::uint16_t error = 0;
        std::string host = dos::existing_host_path(m_dos, m_oem.AnsiToOem(file), error);
        if (host.empty())
            return false;
        words.push_back(host);
        if (command == partial_key && !key.empty())
            words.push_back(ansi_to_utf8(key));
    }
    // These pointers refer into `words`, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The viewer gets an empty standard input, because WaitMessage may be reading the terminal's
    // for the program.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // True says that the viewer was started, not that it displayed the file.
    return rc == 0;
}

void Platform::MessageBeep(int type)
{
    m_automation.log("{\"event\":\"beep\",\"type\":" + std::to_string(type) + "}");
    host().beep();
}

std::uint16_t Platform::program_manager_window()
{
    return ensure_program_manager(*m_user, m_memory, m_atoms, m_automation);
}

} // namespace zorv
