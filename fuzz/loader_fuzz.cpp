// The loader over any bytes: it either loads the program within the image's limits or
// refuses it with its message box and a loader exit code; it never crashes or hangs.

#include "app/handler_registry.h"
#include "core/interpreter.h"
#include "core/loader.h"
#include "core/program_exit.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static zorv::Automation automation;
    static zorv::PlatformOptions options = [] {
        zorv::PlatformOptions o;
        o.windows_dir = "/tmp/zorv-fuzz-windows";
        return o;
    }();
    static zorv::Platform platform(options, automation);

    zorv::Interpreter in(platform, zorv::runtime_handler_tables());
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        zorv::load_program_bytes(in, bytes);
    } catch (const zorv::ProgramExit& end) {
        if (end.kind != zorv::EndKind::loader || (end.code != 1 && end.code != 2))
            std::abort();
        return 0;
    }
    if (in.program.line_count() > zorv::max_program_lines || in.line_index != 0)
        std::abort();
    for (int i = 1; i <= in.program.line_count(); ++i)
        if (in.program.line(i).size() > 254)
            std::abort();
    return 0;
}
