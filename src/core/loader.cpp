/*
 * Turns a compiled program into the interpreter's line table. LoadProgram settles on a file and a
 * byte range in it, either the part appended to an executable or a whole program file; read_range
 * fetches those bytes, and load_program_bytes checks and decodes them. in.program.file_name has to
 * be set before decoding, because the new image and the failure text both take it from there. A
 * refusal never returns to the caller: loader_failure reports it and throws ProgramExit.
 */
#include "core/loader.h"

#include "core/messages.h"
#include "core/program_exit.h"
#include "platform/dos/host_names.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "values/conversions.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv {

namespace {

constexpr char loader_caption[] = "Z O R V A N \xB2";

// The bind mark of this executable (see loader.h). Volatile, so that its size is read from the
// image at run time and the record itself is kept whole.
const volatile unsigned char zorv_bind_mark[bind_mark_size] = {
    'Z', 'V', 'B', 'M', 'A', 'R', 'K', '1', 0, 0, 0, 0};

// The running executable's path: its program may be bound to it whatever argv[0] says.
std::string own_executable(const std::string& argument0)
{
    char buf[4096];
    // readlink writes no terminating NUL, so the string is built from the returned length. A
    // failure (-1) or an empty result falls back to the argument.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : argument0;
}

// Reports on two channels, then throws, so code after a call may rely on its check. Only the
// automation line carries the program's name and the note: message 906 for DEMO.ZVC is told as
// "DEMO.ZVC: Programmdatei fehlerhaft!", while the box shows the message alone.
[[noreturn]] void loader_failure(Interpreter& in, int message, const std::string& detail, int code,
    const std::string& note = "")
{
    std::string text(MessageText(message));
    text += detail;
    // "Datei nicht gefunden: " names the file itself (as given, a host name); the other
    // failures name the program.
    std::string line = detail.empty() && !in.program.file_name.empty()
        ? in.program.file_name + ": " : std::string();
    in.platform.automation().tell(line + ansi_to_utf8(MessageText(message)) + detail + note);
    in.platform.MessageBox(0, text, loader_caption, mb::icon_error);
    throw ProgramExit{code, EndKind::loader};
}

// Reads the half-open range from begin to end. The buffer is sized before reading, so the caller
// has to cap end at the file size; a short read trims the result to the bytes that arrived.
std::vector<std::uint8_t> read_range(const std::string& path, std::uint64_t begin, std::uint64_t end)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (!f || end <= begin)
        return bytes;
    f.seekg(static_cast<std::streamoff>(begin));
    bytes.resize(static_cast<std::size_t>(end - begin));
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(f.gcount()));
    return bytes;
}

void reset_state(Interpreter& in)
{
    in.line_index = 0;
    in.stop = false;
    in.statement_counter = 0;
    in.error = ErrorState{};
    in.variables = VariableStore{};
    in.control = ControlState{};
    in.decimals = 6;
}

} // namespace

std::optional<BoundProgram> find_bound_program(const std::string& executable_path)
{
    std::ifstream f(executable_path, std::ios::binary | std::ios::ate);
    if (!f)
        return std::nullopt;
    auto size = static_cast<std::uint64_t>(f.tellg());
    // Keeps the unsigned subtraction below from wrapping.
    if (size < bind_trailer_size)
        return std::nullopt;
    f.seekg(static_cast<std::streamoff>(size - bind_trailer_size));
    char trailer[bind_trailer_size];
    if (!f.read(trailer, bind_trailer_size))
        return std::nullopt;
    if (std::memcmp(trailer, bind_trailer_magic, sizeof bind_trailer_magic) != 0)
        return std::nullopt;
    // The lowest byte is stored first, so the loop starts at the highest; the cast keeps a
    // negative char from setting the upper bits. In a file of 100000 bytes, offset bytes 00 40 01
    // 00 (hex) give 81920, and the program ends at 99988.
    std::uint32_t offset = 0;
    for (int i = 3; i >= 0; --i)
        offset = (offset << 8) | static_cast<std::uint8_t>(trailer[8 + i]);
    if (offset == 0 || offset > size - bind_trailer_size)
        return std::nullopt;
    return BoundProgram{offset, size - bind_trailer_size};
}

std::uint32_t bound_program_size_of_self()
{
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | zorv_bind_mark[8 + i];
    return size;
}

std::string program_name_for_argument(const std::string& argument)
{
    // Only a dot after the last separator counts: C:\WORK.OLD\DEMO still gets ".ZVC".
    std::size_t last_separator = argument.find_last_of("\\/:");
    std::size_t start = last_separator == std::string::npos ? 0 : last_separator + 1;
    if (argument.find('.', start) == std::string::npos)
        return argument + ".ZVC";
    return argument;
}

std::uint8_t scramble_key(const std::uint8_t* header)
{
    if (header[20] == ' ' && header[21] == ' ')
        return 0;
    return static_cast<std::uint8_t>(header[20] | header[21]);
}

void load_program_bytes(Interpreter& in, const std::vector<std::uint8_t>& bytes)
{
    in.stop = false;
    if (bytes.size() < header_size)
        loader_failure(in, 905, "", exit_bad_program);
    // The header text: its length byte L, then the header bytes up to L-2; characters beyond
    // that (and beyond the 32 header bytes) count as 0.
    std::uint8_t header[header_size] = {};
    // A length byte of 13 takes 11 characters, just enough for the magic. Below 2 the subtraction
    // would wrap, so nothing is taken.
    std::size_t taken = bytes[0] >= 2 ? std::min<std::size_t>(bytes[0] - 2u, header_size - 1) : 0;
    for (std::size_t i = 1; i <= taken; ++i)
        header[i] = bytes[i];
    if (std::memcmp(header + 1, program_magic, 11) != 0)
        loader_failure(in, 905, "", exit_bad_program);
    const std::uint8_t key = scramble_key(header);

    ProgramImage image;
    image.file_name = in.program.file_name;
    std::size_t pos = header_size;
    // Each record is a plain length byte and that many scrambled bytes. A length of 0 still adds a
    // line, which keeps the numbers of the following lines right.
    while (pos < bytes.size()) {
        if (image.line_count() + 1 > max_program_lines)
            loader_failure(in, 901, "", exit_bad_program);
        std::size_t n = bytes[pos++];
        if (bytes.size() - pos < n)
            loader_failure(in, 906, "", exit_bad_program);
        if (n == 255)
            loader_failure(in, 902, "", exit_bad_program);
        Text line;
        line.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            line.data()[i] = static_cast<char>(bytes[pos + i] ^ key);
        pos += n;
        image.lines.push_back(line);
    }
    // Reached only when every record was accepted; until then the previous image stays in place.
    in.program = std::move(image);
    reset_state(in);
}

void LoadProgram(Interpreter& in)
{
    const std::string self = in.arguments.empty() ? std::string() : in.arguments[0];
    const bool has_argument = in.arguments.size() > 1;
    const std::string argument = has_argument ? in.arguments[1] : std::string();

    std::string file_name;
    std::uint64_t begin = 0;
    std::uint64_t end = UINT64_MAX;
    bool bound = false;
    // A first argument that begins with a character from '1' upwards names a program and passes
    // over a bound one. With "/x" the bound program is tried first, and the argument serves as a
    // file name only if none is found.
    if (!has_argument || argument.empty() || static_cast<unsigned char>(argument[0]) < '1') {
        auto b = find_bound_program(self);
        std::string holder = self;
        if (!b && bound_program_size_of_self() != 0) {
            holder = own_executable(self);
            b = find_bound_program(holder);
        }
        if (b) {
            file_name = holder;
            begin = b->offset;
            end = b->end;
            bound = true;
        }
    }
    if (const std::uint32_t size = bound_program_size_of_self(); size != 0) {
        // This executable had a program bound to it: it must still be there, whole.
        const std::string holder = own_executable(self);
        auto b = find_bound_program(holder);
        if (!b || b->end - b->offset != size) {
            in.program.file_name = holder;
            loader_failure(in, 906, "", exit_bad_program,
                " (the program bound to this executable is cut off: was it stripped after "
                "binding? Strip the runtime first, then bind)");
        }
    }
    if (!bound) {
        if (!has_argument) {
            std::string title = "ZORVAN\xB2-";
            title += MessageText(800);
            std::optional<std::string> chosen;
            if (in.open_file_dialog)
                chosen = in.open_file_dialog(in, title, "*.ZVC");
            if (!chosen)
                loader_failure(in, 803, "", exit_program_not_found);
            file_name = std::string(trim_blanks_view(*chosen));
        } else {
            file_name = program_name_for_argument(argument);
        }
    }

    const std::optional<std::string> found = dos::program_host_path(in.platform.dos(), file_name);
    if (!found)
        loader_failure(in, 209, file_name, exit_program_not_found);
    const std::string& host_path = *found;
    std::ifstream probe(host_path, std::ios::binary | std::ios::ate);
    struct stat st;
    if (!probe || ::stat(host_path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        loader_failure(in, 209, file_name, exit_program_not_found);
    auto size = static_cast<std::uint64_t>(probe.tellg());
    probe.close();
    in.program.file_name = file_name;
    // An unbound program has end at UINT64_MAX, which the minimum turns into the file size; a
    // bound one stops before its trailer.
    load_program_bytes(in, read_range(host_path, begin, std::min(end, size)));
}

} // namespace zorv
