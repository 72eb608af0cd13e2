/*
 * Turns a Windows command line into a running host process and keeps a table from instance handles
 * to process ids. WinExec cuts off the program name, has find_program map it to a host file,
 * splits the rest into arguments and spawns the process in the DOS current folder. Ended processes
 * are collected without blocking, by the next successful WinExec or by GetModuleUsage, and that
 * frees their handles. The environment functions at the end stand apart from this and share no
 * state with it.
 */
#include "platform/kernel/program_start.h"

#include "platform/dos/host_drive.h"
#include "platform/dos/host_names.h"
#include "platform/kernel/codepage.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zorv {

namespace {

// Instance handles of started programs: above the runtime's own, below 0x8000.
constexpr std::uint16_t first_instance = 0x0800;
constexpr std::uint16_t instance_step = 0x10;
// From 0x0800 to 0x7FF0 in steps of 0x10 there are 1920 handles.
constexpr std::uint16_t last_instance = 0x7FF0;
// Lies below first_instance, so no started program can be given it.
constexpr std::uint16_t own_instance = 0x0400;

// A folder usually has execute permission too, so the test for a regular file is what keeps
// folders out.
bool is_program(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lower_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The spellings a DOS program name may have on the host: as written, in lower case, and
// both without a DOS program extension.
std::vector<std::string> host_spellings(const std::string& name)
{
    std::vector<std::string> out{name, lower_ascii(name)};
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = lower_ascii(name.substr(dot));
        if (ext == ".exe" || ext == ".com") {
            out.push_back(name.substr(0, dot));
            out.push_back(lower_ascii(name.substr(0, dot)));
        }
    }
    return out;
}

// Errors without a case, such as E2BIG, end in the default; the results stay below 32, so
// WinExec's caller can tell them from a handle.
std::uint16_t error_of_spawn(int e)
{
    switch (e) {
    case ENOENT: return exec_error::file_not_found;
    case ENOTDIR: return exec_error::path_not_found;
    case EACCES:
    case EPERM: return exec_error::access_denied;
    case ENOEXEC: return exec_error::not_a_program;
    default: return exec_error::out_of_memory;
    }
}

} // namespace

// A word ends at a blank outside quotes. For example, the tail  /a "b c" d\e  gives the three
// words /a, b c and d\e. An unclosed quote runs to the end of the tail.
std::vector<std::string> split_command_tail(std::string_view tail)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    for (;;) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t'))
            ++i;
        if (i >= tail.size())
            return words;
        std::string word;
        bool quoted = false;
        while (i < tail.size() && (quoted || (tail[i] != ' ' && tail[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < tail.size() && tail[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < tail.size() && tail[i] == '"') {
                // Before a quote, two backslashes make one, and an odd one left over makes the
                // quote a plain character: \\" gives one backslash and opens or closes quoting, \"
                // gives a quote in the word.
                word.append(backslashes / 2, '\\');
                if (backslashes % 2) {
                    word.push_back('"');
                } else if (quoted && i + 1 < tail.size() && tail[i + 1] == '"') {
                    word.push_back('"'); // "" inside quotes is one quote
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                // Backslashes that no quote follows are kept as they are, so C:\DIR\A.TXT passes
                // unchanged.
                word.append(backslashes, '\\');
                if (i < tail.size() && (quoted || (tail[i] != ' ' && tail[i] != '\t')))
                    word.push_back(tail[i++]);
            }
        }
        // Pushed even when empty, so that "" on the command line arrives as an empty argument.
        words.push_back(word);
    }
}

ProgramStarter::ProgramStarter(dos::DosFileSystem& dos, bool refuse_all)
    : m_dos(dos)
    , m_refuse_all(refuse_all)
{
}

// With drive 2 current this asks for "C:.". The error is dropped: callers take an empty result as
// having no folder.
std::string ProgramStarter::current_host_folder() const
{
    std::uint16_t error = 0;
    std::string path = dos::existing_host_path(m_dos,
        std::string(1, static_cast<char>('A' + m_dos.current_drive())) + ":.", error);
    return path;
}

// Success shows in the returned path alone; `error` is preset to file_not_found and is not cleared
// when a program is found.
std::string ProgramStarter::find_program(std::string_view ansi_name, std::uint16_t& error) const
{
    error = exec_error::file_not_found;
    if (ansi_name.empty())
        return {};
    const std::string oem = m_dos.oem().AnsiToOem(ansi_name);
    const bool has_folder = oem.find_first_of(":\\/") != std::string::npos;
    if (has_folder) {
        // A DOS path: found through its drive, with ".EXE" or ".COM" when it names none.
        const std::size_t last = oem.find_last_of(":\\/");
        // The dot is looked for after the last separator, so C:\TOOLS.V2\EDIT counts as having no
        // extension and is also tried as EDIT.EXE and EDIT.COM.
        const bool has_extension = oem.find('.', last == std::string::npos ? 0 : last + 1) != std::string::npos;
        // Host programs have no DOS extension: "TOUCH.EXE" is also found as "TOUCH".
        std::vector<std::string> candidates{oem};
        if (!has_extension) {
            candidates.push_back(oem + ".EXE");
            candidates.push_back(oem + ".COM");
        } else if (oem.size() > 4) {
            std::string ext = lower_ascii(oem.substr(oem.size() - 4));
            if (ext == ".exe" || ext == ".com")
                candidates.push_back(oem.substr(0, oem.size() - 4));
        }
        // The first candidate that exists decides. If it is a folder or not executable the search
        // stops with access_denied; if none exists, the error of the last candidate is reported.
        for (const std::string& c : candidates) {
            std::uint16_t e = 0;
            std::string host = dos::existing_host_path(m_dos, c, e);
            if (!host.empty()) {
                if (is_program(host))
                    return host;
                error = exec_error::access_denied;
                return {};
            }
            error = e == dos::error::path_not_found ? exec_error::path_not_found : exec_error::file_not_found;
        }
        return {};
    }
    // A bare name: the current folder of the current drive, then the folders of PATH.
    std::string host_name = ansi_to_utf8(ansi_name);
    std::vector<std::string> folders;
    if (std::string here = current_host_folder(); !here.empty())
        folders.push_back(here);
    if (const char* path = std::getenv("PATH")) {
        std::string_view p(path);
        while (!p.empty()) {
            std::size_t colon = p.find(':');
            std::string folder(p.substr(0, colon));
            // Empty PATH entries, as in "/bin::/usr/bin", are skipped.
            if (!folder.empty())
                folders.push_back(folder);
            if (colon == std::string_view::npos)
                break;
            p.remove_prefix(colon + 1);
        }
    }
    for (const std::string& folder : folders)
        for (const std::string& spelling : host_spellings(host_name)) {
            std::string candidate = folder + "/" + spelling;
            if (is_program(candidate))
                return candidate;
        }
    return {};
}

// The show value is not used. The result is a new handle or an exec_error value.
std::uint16_t ProgramStarter::WinExec(std::string_view command_line, int)
{
    if (m_refuse_all)
        return exec_error::file_not_found;
    std::size_t start = command_line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return exec_error::file_not_found;
    std::size_t end = command_line.find_first_of(" \t", start);
    std::string_view name = command_line.substr(start, end == std::string_view::npos ? end : end - start);
    std::string_view tail = end == std::string_view::npos ? std::string_view{} : command_line.substr(end);

    std::uint16_t error = 0;
    std::string program = find_program(name, error);
    if (program.empty())
        return error;

    std::vector<std::string> words{program};
    for (const std::string& w : split_command_tail(tail))
        words.push_back(ansi_to_utf8(w));
    // argv points into the strings of `words`, so that vector must be complete first: a later
    // push_back could move the strings and leave dangling pointers.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads from /dev/null and so cannot take input meant for the runtime.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string folder = current_host_folder();
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself; errno is not consulted.
    if (rc != 0)
        return error_of_spawn(rc);

    // Programs that have ended are reaped (no zombie waits for a question about its usage);
    // their handles come back into use.
    for (auto it = m_running.begin(); it != m_running.end();) {
        int status = 0;
        // waitpid gives 0 while the child still runs. Its process id or -1 means there is nothing
        // left to wait for, so the entry goes.
        it = ::waitpid(it->second, &status, WNOHANG) == 0 ? std::next(it) : m_running.erase(it);
    }
    // Tries each handle once, going on from the last one given. After 0x7FF0 the counter reaches
    // 0x8000 and wraps to 0x0800, as does its starting value 0, so a freed handle is not given
    // again at once.
    for (int tries = 0; tries < (last_instance - first_instance) / instance_step + 1; ++tries) {
        if (m_next_instance < first_instance || m_next_instance > last_instance)
            m_next_instance = first_instance;
        std::uint16_t h = m_next_instance;
        m_next_instance = static_cast<std::uint16_t>(m_next_instance + instance_step);
        if (!m_running.count(h)) {
            m_running[h] = pid;
            return h;
        }
    }
    return exec_error::out_of_memory;
}

int ProgramStarter::GetModuleUsage(std::uint16_t instance)
{
    if (instance == own_instance)
        return 1;
    auto it = m_running.find(instance);
    if (it == m_running.end())
        return 0;
    int status = 0;
    pid_t r = ::waitpid(it->second, &status, WNOHANG);
    if (r == 0)
        return 1;
    // This waitpid has collected the process, and the host may give its id to another one, so the
    // entry must not be asked about again.
    m_running.erase(it);
    return 0;
}

std::vector<std::string> dos_environment()
{
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        out.push_back(utf8_to_ansi(*e));
    return out;
}

std::string environment_value(const std::vector<std::string>& environment, std::string_view name)
{
    for (const std::string& entry : environment) {
        // Makes the index below valid and demands the "=" right after the name: "PATH" matches
        // "Path=C:\" but not "PATHEXT=.COM", which has an E there.
        if (entry.size() <= name.size() || entry[name.size()] != '=')
            continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = ascii_upper(entry[i]) == ascii_upper(name[i]);
        if (same)
            return entry.substr(name.size() + 1, 255);
    }
    return {};
}

} // namespace zorv
