/*
 * Joins a runtime executable and a compiled program into one string; nothing here touches files.
 * bind_program checks both inputs, cuts off a program bound earlier with the help of unbound_size,
 * writes the new program's size into the runtime's mark, then appends program and trailer. The
 * trailer's offset is where a later bind cuts, so binding again replaces the program instead of
 * stacking a second one.
 */
#include "listing/bind.h"

#include "core/loader.h"

#include <cstring>
#include <string_view>

namespace zorv::tools {

namespace {

// The size of the runtime without a program bound to it earlier.
std::size_t unbound_size(const std::string& runtime)
{
    if (runtime.size() < bind_trailer_size)
        return runtime.size();
    const char* trailer = runtime.data() + runtime.size() - bind_trailer_size;
    if (std::memcmp(trailer, bind_trailer_magic, sizeof bind_trailer_magic) != 0)
        return runtime.size();
    // Stored lowest byte first, hence read from index 3 down: 00 10 02 00 gives 0x21000.
    std::uint32_t offset = 0;
    for (int i = 3; i >= 0; --i)
        offset = (offset << 8) | static_cast<unsigned char>(trailer[8 + i]);
    if (offset == 0 || offset > runtime.size() - bind_trailer_size)
        return runtime.size();
    return offset;
}

} // namespace

std::optional<std::string> bind_program(const std::string& runtime, const std::string& program,
    std::string& error)
{
    if (runtime.size() < 4 || runtime.compare(0, 4, "\x7F" "ELF") != 0) {
        error = "the runtime is not an executable";
        return std::nullopt;
    }
    if (program.size() < header_size || program.compare(1, 11, program_magic) != 0) {
        error = "the program is not a compiled program (no QXT-ZORVAN3 header)";
        return std::nullopt;
    }
    std::size_t offset = unbound_size(runtime);
    if (offset == 0 || offset > 0xFFFFFFFFu - program.size()) {
        error = "the runtime is too large to bind a program to";
        return std::nullopt;
    }
    std::string out = runtime.substr(0, offset);
    // The runtime's bind mark gets the program's size, so that a program cut off later is
    // told from none.
    const std::string_view mark(bind_mark_magic, sizeof bind_mark_magic);
    // The mark must occur exactly once, or the size could land in unrelated bytes. The search runs
    // on the cut copy, so a mark inside a program bound earlier does not count.
    const std::size_t at = out.find(mark);
    if (at == std::string::npos || out.find(mark, at + 1) != std::string::npos
        || out.size() - at < bind_mark_size) {
        error = "the runtime has no bind mark (not a zorvrun executable)";
        return std::nullopt;
    }
    for (int i = 0; i < 4; ++i)
        out[at + 8 + i] = static_cast<char>((program.size() >> (8 * i)) & 0xFF);
    out += program;
    out.append(bind_trailer_magic, sizeof bind_trailer_magic);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((offset >> (8 * i)) & 0xFF));
    return out;
}

} // namespace zorv::tools
