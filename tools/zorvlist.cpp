// zorvlist: a compiled program back into its listing.
//   zorvlist IN.ZVC [-o OUT.zvs]      (standard output without -o)

#include "listing/listing.h"
#include "listing/tool_files.h"

#include <cstdio>
#include <string>

namespace {

constexpr char usage[] =
    "usage: zorvlist IN.ZVC [-o OUT.zvs]\n"
    "Lists a compiled program as its listing; zorvasm gives back the same bytes.\n"
    "  -o OUT.zvs    the listing to write (default: standard output)\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "Exit codes: 0 listed, 1 the program cannot be read or the listing written, 2 a bad\n"
    "command line.\n";

} // namespace

// Only the input is required; without -o the listing goes to standard output. Messages go to
// standard error, so they never mix with a listing that is piped onwards.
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
            std::printf("zorvlist %s\n", ZORV_VERSION);
            return 0;
        }
        // The value after -o is taken as it stands, even when it begins with a dash. An empty
        // value leaves out empty and so still selects standard output.
        if (a == "-o" && i + 1 < argc && out.empty())
            out = argv[++i];
        else if (in.empty() && !a.empty() && a[0] != '-')
            in = a;
        else {
            std::fprintf(stderr, "zorvlist: unexpected argument %s\n", a.c_str());
            bad = true;
        }
    }
    if (in.empty() || bad) {
        std::fprintf(stderr, "usage: zorvlist IN.ZVC [-o OUT.zvs] (zorvlist --help for more)\n");
        return 2;
    }
    std::string error;
    auto bytes = zorv::tools::read_file(in, error);
    if (!bytes) {
        std::fprintf(stderr, "zorvlist: %s\n", error.c_str());
        return 1;
    }
    // The span only views the buffer held by bytes, which therefore has to stay alive and
    // unchanged during the call. The cast lets the lister see the chars as unsigned values from 0
    // to 255.
    std::string listing = zorv::listing::list(std::span(
        reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (out.empty()) {
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        // Flushing here, before the process exits, lets the result of the flush choose the exit
        // code.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!zorv::tools::write_file_atomically(out, listing, false, error)) {
        std::fprintf(stderr, "zorvlist: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
