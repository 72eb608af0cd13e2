#pragma once
// KERNEL: starting other programs (WinExec) and their module usage. A program is started with
// posix_spawn, never through a shell: the command line is split as a DOS program's C runtime
// splits it, and the program is found through the drive mapping (a name with a drive or a
// folder) or in the current folder and along the host's PATH (a bare name). Started programs
// run beside the runtime; it does not wait for them.

#include "platform/dos/dos_file_system.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zorv {

// WinExec's error values (all below 32).
namespace exec_error {
inline constexpr std::uint16_t out_of_memory = 0;
inline constexpr std::uint16_t file_not_found = 2;
inline constexpr std::uint16_t path_not_found = 3;
inline constexpr std::uint16_t access_denied = 5;
inline constexpr std::uint16_t not_a_program = 11;
} // namespace exec_error

// The words of a command tail as a DOS program's C runtime reads them: blanks and tabs
// separate, double quotes group, backslashes escape a quote.
std::vector<std::string> split_command_tail(std::string_view tail);

class ProgramStarter {
public:
    // `refuse_all`: every start fails as "file not found" (--no-exec).
    ProgramStarter(dos::DosFileSystem& dos, bool refuse_all);

    // Starts the program of the command line (Windows-1252); the instance handle of the new
    // program (0x0040..0x7FFF), or an error value below 32.
    std::uint16_t WinExec(std::string_view command_line, int show);
    // 1 while the program of an instance handle runs (and for the runtime's own instance),
    // 0 once it has ended and for handles that name no module.
    int GetModuleUsage(std::uint16_t instance);
    // The host file a program name stands for; empty with `error` set when there is none.
    std::string find_program(std::string_view ansi_name, std::uint16_t& error) const;

private:
    std::string current_host_folder() const;

    dos::DosFileSystem& m_dos;
    bool m_refuse_all;
    std::map<std::uint16_t, pid_t> m_running;
    std::uint16_t m_next_instance = 0;
};

// GetDOSEnvironment: the host's environment as "NAME=value" entries in Windows-1252.
std::vector<std::string> dos_environment();
// The value of the first entry whose name is `name` (ASCII letters without regard to case),
// cut at 255 characters; empty when there is none.
std::string environment_value(const std::vector<std::string>& environment, std::string_view name);

} // namespace zorv
