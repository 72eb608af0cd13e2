// zorvlist: a compiled program back into its listing.
//   zorvlist IN.ZVC [-o OUT.zvs]      (standard output without -o)

#include "listing/listing.h"
#include "listing/tool_files.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string in, out;
    bool bad = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else if (in.empty() && a != "-o")
            in = a;
        else
            bad = true;
    }
    if (in.empty() || bad) {
        std::fprintf(stderr, "usage: zorvlist IN.ZVC [-o OUT.zvs]\n");
        return 2;
    }
    std::string error;
    auto bytes = zorv::tools::read_file(in, error);
    if (!bytes) {
        std::fprintf(stderr, "zorvlist: %s\n", error.c_str());
        return 1;
    }
    std::string listing = zorv::listing::list(std::span(
        reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (out.empty()) {
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!zorv::tools::write_file_atomically(out, listing, false, error)) {
        std::fprintf(stderr, "zorvlist: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
