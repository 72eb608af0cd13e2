// zorvasm: a listing (".zvs") into a compiled program.
//   zorvasm IN.zvs -o OUT.ZVC

#include "listing/listing.h"
#include "listing/tool_files.h"

#include <cstdio>
#include <string>

namespace {

constexpr char usage[] =
    "usage: zorvasm IN.zvs -o OUT.ZVC\n"
    "Assembles a listing into a compiled program (the listing format: zorvasm(1)).\n"
    "  -o OUT.ZVC    the compiled program to write\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "Exit codes: 0 written, 1 the listing cannot be read or assembled, 2 a bad command line.\n";

} // namespace

// Arguments are handled strictly left to right, so --help or --version ends the run with 0 even
// after an unexpected argument was reported. Nothing is written until the whole listing has
// assembled, so a failed run leaves an existing output file as it was.
int main(int argc, char** argv)
{
    std::string in, out;
    bool bad = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("zorvasm %s\n", ZORV_VERSION);
            return 0;
        }
        // A second -o, or one without a value, falls through to the error branch, because the
        // input name may not start with a dash.
        if (a == "-o" && i + 1 < argc && out.empty())
            out = argv[++i];
        else if (in.empty() && !a.empty() && a[0] != '-')
            in = a;
        else {
            std::fprintf(stderr, "zorvasm: unexpected argument %s\n", a.c_str());
            bad = true;
        }
    }
    if (bad || in.empty() || out.empty()) {
        std::fprintf(stderr, "usage: zorvasm IN.zvs -o OUT.ZVC (zorvasm --help for more)\n");
        return 2;
    }
    std::string error;
    auto text = zorv::tools::read_file(in, error);
    if (!text) {
        std::fprintf(stderr, "zorvasm: %s\n", error.c_str());
        return 1;
    }
    auto program = zorv::listing::assemble(*text);
    if (!program) {
        // A positive line number gives "in.zvs:12: message"; an error tied to no line gives
        // "in.zvs: message".
        std::fprintf(stderr, "zorvasm: %s:%s\n", in.c_str(),
            (program.error().line > 0 ? std::to_string(program.error().line) + ": " : std::string(" "))
                .append(program.error().message)
                .c_str());
        return 1;
    }
    const auto& bytes = program.value();
    // The assembled bytes are copied into a string because the writer takes one; false leaves the
    // execute bits off.
    if (!zorv::tools::write_file_atomically(out, std::string(bytes.begin(), bytes.end()), false, error)) {
        std::fprintf(stderr, "zorvasm: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
