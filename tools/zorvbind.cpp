// zorvbind: a stand-alone executable: the runtime with a compiled program bound to it.
//   zorvbind PROGRAM.ZVC -o APP [--runtime PATH]
// The runtime is the zorvrun next to zorvbind unless --runtime names another.

#include "listing/bind.h"
#include "listing/tool_files.h"

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string runtime_next_to_self()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "zorvrun";
    std::string self(buf, static_cast<std::size_t>(n));
    std::size_t slash = self.find_last_of('/');
    return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "zorvrun";
}

} // namespace

int main(int argc, char** argv)
{
    std::string program, out, runtime;
    bool bad = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--runtime" && i + 1 < argc)
            runtime = argv[++i];
        else if (program.empty() && a[0] != '-')
            program = a;
        else
            bad = true;
    }
    if (bad || program.empty() || out.empty()) {
        std::fprintf(stderr, "usage: zorvbind PROGRAM.ZVC -o APP [--runtime PATH]\n");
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
    if (!zorv::tools::write_file_atomically(out, *app, true, error)) {
        std::fprintf(stderr, "zorvbind: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
