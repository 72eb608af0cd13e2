// zorvasm: a listing (".zvs") into a compiled program.
//   zorvasm IN.zvs -o OUT.ZVC

#include "listing/listing.h"
#include "listing/tool_files.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string in, out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else if (in.empty() && a != "-o")
            in = a;
        else {
            std::fprintf(stderr, "zorvasm: unexpected argument %s\n", a.c_str());
            in.clear();
            break;
        }
    }
    if (in.empty() || out.empty()) {
        std::fprintf(stderr, "usage: zorvasm IN.zvs -o OUT.ZVC\n");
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
        std::fprintf(stderr, "zorvasm: %s:%s\n", in.c_str(),
            (program.error().line > 0 ? std::to_string(program.error().line) + ": " : std::string(" "))
                .append(program.error().message)
                .c_str());
        return 1;
    }
    const auto& bytes = program.value();
    if (!zorv::tools::write_file_atomically(out, std::string(bytes.begin(), bytes.end()), false, error)) {
        std::fprintf(stderr, "zorvasm: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
