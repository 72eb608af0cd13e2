// zorvbind: a stand-alone executable: the runtime with a compiled program bound to it.
//   zorvbind PROGRAM.ZVC -o APP [--runtime PATH] [--no-strip]
// The runtime is the zorvrun next to zorvbind unless --runtime names another. It is bound
// stripped (a copy stripped with strip(1) when it still carries symbols), because stripping the
// bound executable afterwards would cut the program off.

#include "listing/bind.h"
#include "listing/tool_files.h"

#include <climits>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it is passed on so that strip runs with the same
// environment, PATH included.
extern char** environ;

namespace {

constexpr char usage[] =
    "usage: zorvbind PROGRAM.ZVC -o APP [--runtime PATH] [--no-strip]\n"
    "Writes APP: the runtime with the compiled program bound to it, a stand-alone executable.\n"
    "  -o APP          the executable to write\n"
    "  --runtime PATH  the runtime to bind (default: the zorvrun beside zorvbind)\n"
    "  --no-strip      bind the runtime as it is, symbols included\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "The runtime is stripped before binding; do not strip APP afterwards (that cuts the\n"
    "program off, and APP then says so and exits with 1).\n"
    "Exit codes: 0 written, 1 a file cannot be read, bound or written, 2 a bad command line.\n";

// The path comes from the running executable's link, not from argv[0], so it holds however the
// tool was started: /opt/bin/zorvbind gives /opt/bin/zorvrun. If the link cannot be read, the bare
// name is used, which read_file then resolves against the current directory.
std::string runtime_next_to_self()
{
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "zorvrun";
    std::string self(buf, static_cast<std::size_t>(n));
    std::size_t slash = self.find_last_of('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "zorvrun";
}

// True when an ELF64 little-endian image still has a symbol table (a section of type 2).
bool has_symbol_table(const std::string& elf)
{
    // Assembles a little-endian number from its highest byte down: the bytes 40 00 give 0x00, then
    // 0x0040, which is 64. It checks no bounds itself; callers must have done so.
    auto read = [&](std::size_t at, int bytes) -> std::uint64_t {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(elf[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (elf.size() < 64 || elf[4] != 2 || elf[5] != 1)
        return false; // not ELF64 LE: leave it to strip's judgement elsewhere
    // Offset, entry size and entry count of the section header table, at their fixed places in the
    // 64-byte ELF64 header that the size check above guarantees.
    const std::uint64_t table = read(0x28, 8);
    const std::uint64_t entry = read(0x3A, 2);
    const std::uint64_t count = read(0x3C, 2);
    // An entry must hold at least 8 bytes because the loop reads its bytes 4 to 7; this also rules
    // out dividing by zero. Dividing the remaining size, instead of multiplying count by entry,
    // cannot overflow: with 640 bytes left and entries of 64, a count of 10 passes and 11 does
    // not.
    if (entry < 8 || table > elf.size() || count > (elf.size() - table) / entry)
        return false;
    for (std::uint64_t i = 0; i < count; ++i)
        if (read(static_cast<std::size_t>(table + i * entry + 4), 4) == 2)
            return true;
    return false;
}

// The runtime stripped by strip(1) into a temporary file; nothing (and `error`) when it fails.
std::optional<std::string> stripped_copy(const std::string& runtime, std::string& error)
{
    // mkstemp reserves a unique name by creating an empty file. Only the name is needed, so the
    // descriptor is closed and strip fills the file by path. From then on each outcome passes the
    // unlink at the end.
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvbind-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = std::string("no temporary file: ") + std::strerror(errno);
        return std::nullopt;
    }
    ::close(fd);
    const std::string out = pattern;
    std::string strip = "strip";
    // STRIP names another strip program, such as one for a different target. The value is used
    // whole as the program name, with no shell to split off options; an empty value counts as
    // unset.
    if (const char* s = std::getenv("STRIP"); s && *s)
        strip = s;
    std::string out_arg = "-o" + out;
    char* args[] = {strip.data(), const_cast<char*>("--strip-all"), out_arg.data(),
        const_cast<char*>(runtime.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    // posix_spawnp returns the error number itself, so the message below uses rc and not errno.
    int rc = ::posix_spawnp(&pid, strip.c_str(), nullptr, nullptr, args, environ);
    std::optional<std::string> bytes;
    if (rc != 0) {
        error = strip + " cannot be started: " + std::strerror(rc);
    } else if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = strip + " failed on " + runtime;
    } else {
        // If this read fails, bytes stays empty and read_file has already set the error.
        bytes = zorv::tools::read_file(out, error);
    }
    ::unlink(out.c_str());
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    std::string program, out, runtime;
    bool bad = false, strip = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("zorvbind %s\n", ZORV_VERSION);
            return 0;
        }
        // A repeated -o or --runtime replaces the earlier value, while a second program name is
        // refused.
        if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--runtime" && i + 1 < argc)
            runtime = argv[++i];
        else if (a == "--no-strip")
            strip = false;
        else if (program.empty() && !a.empty() && a[0] != '-')
            program = a;
        else {
            std::fprintf(stderr, "zorvbind: unexpected argument %s\n", a.c_str());
            bad = true;
        }
    }
    if (bad || program.empty() || out.empty()) {
        std::fprintf(stderr, "usage: zorvbind PROGRAM.ZVC -o APP [--runtime PATH] [--no-strip]"
                             " (zorvbind --help for more)\n");
        return 2;
    }
    if (runtime.empty())
        runtime = runtime_next_to_self();
    std::string error;
    auto runtime_bytes = zorv::tools::read_file(runtime, error);
    if (!runtime_bytes) {
        std::fprintf(stderr, "zorvbind: the runtime: %s\n", error.c_str());
        return 1;
    }
    // strip(1) is needed only when symbols are found, so an already stripped runtime binds on a
    // system without it. Whatever has_symbol_table answers false for is bound as read.
    if (strip && has_symbol_table(*runtime_bytes)) {
        auto stripped = stripped_copy(runtime, error);
        if (!stripped) {
            std::fprintf(stderr, "zorvbind: %s (--no-strip binds the runtime as it is)\n",
                error.c_str());
            return 1;
        }
        // Only the bytes in memory are replaced; strip wrote to a separate file, so the runtime on
        // disk keeps its symbols.
        runtime_bytes = std::move(stripped);
    }
    auto program_bytes = zorv::tools::read_file(program, error);
    if (!program_bytes) {
        std::fprintf(stderr, "zorvbind: %s\n", error.c_str());
        return 1;
    }
    auto app = zorv::tools::bind_program(*runtime_bytes, *program_bytes, error);
    if (!app) {
        std::fprintf(stderr, "zorvbind: %s: %s\n", program.c_str(), error.c_str());
        return 1;
    }
    // true sets the execute bits, since the result is to be started directly.
    if (!zorv::tools::write_file_atomically(out, *app, true, error)) {
        std::fprintf(stderr, "zorvbind: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
