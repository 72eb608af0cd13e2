/*
 * Implements the statements that allocate, free and fill named blocks of raw bytes. Each one
 * splits the area name off the argument text, scans what is left, and then looks the area up and
 * checks it, so argument errors come before area errors. A block of 0 marks an area as not
 * dimensioned: st_dim sets the block and st_dispose clears it again. Writers get their host
 * pointer from area_bytes and write nothing when it returns null.
 */
#include "values/memory_areas.h"

#include "core/errors.h"
#include "functions/function_families.h"
#include "data/long_names.h"
#include "platform/platform.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <string>

namespace zorv {

namespace {

constexpr int msg_area_expected = 121;
constexpr int msg_invalid_value = 200;
constexpr int msg_out_of_range = 207;
constexpr int msg_not_declared = 215;
constexpr int msg_no_memory = 240;
constexpr int msg_already_dimensioned = 241;
constexpr int msg_not_dimensioned = 243;
constexpr int msg_text_too_long = 244;
constexpr int msg_cannot_read = 300;
// Leaves room for the extra byte of a block: the largest one is 65521 bytes, and the size still
// fits the 16 bits it is stored in.
constexpr std::int32_t max_area_size = 65520;

// The area of a statement whose remaining arguments were scanned, with a block.
MemoryAreaRef* dimensioned_area(Interpreter& in, const Text& name)
{
    MemoryAreaRef* area = find_area(in, name);
    // A null area was already reported by find_area, so only the missing block needs a message
    // here.
    if (area && area->block == 0) {
        ReportError(in, msg_not_dimensioned, "");
        return nullptr;
    }
    return area;
}

// AREABYTE, AREAWORD, AREALONG: offset=value, then `width` bytes little-endian from the
// long register (the integer register's low byte for one byte, which is the same byte).
void write_number(Interpreter& in, int width)
{
    Text name = split_area_name(in);
    ScanArgument(in, '=', kind_any);
    // Saved before the next scan, which puts the value into the same registers.
    std::int32_t offset = in.reg.long_int;
    ScanArgument(in, ' ', kind_any);
    auto value = static_cast<std::uint32_t>(width == 1 ? in.reg.integer : in.reg.long_int);
    // Set before the checks, so a statement that fails them still counts as handled.
    in.handled = true;
    MemoryAreaRef* area = dimensioned_area(in, name);
    if (!area || !check_area_range(in, *area, offset, width))
        return;
    std::uint8_t* bytes = area_bytes(in, *area, static_cast<std::uint32_t>(offset),
        static_cast<std::uint32_t>(width));
    // The low byte goes first: the word 513 (0x0201) is stored as 1, then 2. A null pointer ends
    // the loop before the first write.
    for (int i = 0; bytes && i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

Text split_area_name(Interpreter& in)
{
    std::string_view rest = in.args.view();
    std::size_t comma = rest.find(',');
    Text name = UpperText(trim_blanks_view(rest.substr(0, comma)));
    // A name cut here loses its closing "#", unless the cut falls on one, and find_area then
    // answers with message 121.
    name.resize(std::min(name.size(), max_variable_name));
    if (comma == std::string_view::npos)
        in.args.clear();
    else
        in.args = TrimBlanks(rest.substr(comma + 1));
    return name;
}

MemoryAreaRef* find_area(Interpreter& in, const Text& name)
{
    // The empty test must come first, since an empty name has no last character to look at.
    if (name.empty() || name.back() != '#') {
        ReportError(in, msg_area_expected, "");
        return nullptr;
    }
    MemoryAreaRef* area = in.variables.areas.find(name.view());
    if (!area)
        ReportError(in, msg_not_declared, name.view());
    return area;
}

std::uint8_t* area_bytes(Interpreter& in, const MemoryAreaRef& area, std::uint32_t offset,
    std::uint32_t length)
{
    // From offset to the end of the block there are size + 1 - offset bytes: with size 10 and
    // offset 4, seven bytes (4 to 10). Testing offset against size first keeps the unsigned
    // subtraction from wrapping round.
    if (area.block == 0 || offset > area.size || length > std::uint32_t{area.size} + 1 - offset)
        return nullptr;
    return in.platform.memory().resolve(area.block + offset, length);
}

// With size 10, a word at offset 9 covers bytes 9 and 10 and passes, while one at 10 would need
// byte 11 and is refused. The test of offset alone comes before the sum, so a huge offset cannot
// overflow the addition.
bool check_area_range(Interpreter& in, const MemoryAreaRef& area, std::int32_t offset, int width)
{
    // The last byte read or written is offset + width - 1; the block ends at offset size.
    if (offset < 0 || offset > area.size || offset + width - 1 > area.size) {
        ReportError(in, msg_out_of_range, "");
        return false;
    }
    return true;
}

void st_dim(Interpreter& in)
{
    Text name = split_area_name(in);
    ScanArgument(in, ' ', kind_any);
    std::int32_t size = in.reg.long_int;
    in.handled = true;
    MemoryAreaRef* area = find_area(in, name);
    if (!area)
        return;
    // The size is the long form: a negative size, or one that only its low 16 bits would
    // bring into range, is no size.
    if (size < 0 || size > max_area_size) {
        ReportError(in, msg_invalid_value, "");
        return;
    }
    GlobalMemory& memory = in.platform.memory();
    // Comes before the test for an existing block, so a second DIM with a size that does not fit
    // reports the memory message, not the one for an area already dimensioned.
    if (static_cast<std::uint32_t>(size) + 1 > memory.largest_free_block()) {
        ReportError(in, msg_no_memory, "");
        return;
    }
    if (area->block != 0) {
        ReportError(in, msg_already_dimensioned, "");
        return;
    }
    std::uint16_t handle = memory.GlobalAlloc(0, static_cast<std::uint32_t>(size) + 1);
    if (handle == 0) {
        ReportError(in, msg_no_memory, "");
        return;
    }
    // Only the locked pointer is kept; st_dispose gets the handle back from it. The stored size is
    // n, not the n + 1 bytes allocated, and a size of 0 still gives a dimensioned area of one
    // byte.
    area->block = memory.GlobalLock(handle);
    area->size = static_cast<std::uint16_t>(size);
}

void st_dispose(Interpreter& in)
{
    Text name = split_area_name(in);
    in.handled = true;
    MemoryAreaRef* area = find_area(in, name);
    // Disposing of an area that has no block does nothing and reports nothing.
    if (!area || area->block == 0)
        return;
    GlobalMemory& memory = in.platform.memory();
    memory.GlobalFree(memory.handle_of(area->block));
    // Back to the undimensioned state, so a later DIM of the same name can allocate again.
    area->block = 0;
    area->size = 0;
}

void st_loadtext(Interpreter& in)
{
    Text name = split_area_name(in);
    // Raw, so that backslashes in a quoted path stay as they are; otherwise the "\n" in "C:\new"
    // would become a carriage return.
    ScanArgument(in, ' ', kind_raw_text);
    Text file_name = in.reg.text;
    in.handled = true;
    MemoryAreaRef* area = find_area(in, name);
    if (!area)
        return;
    auto file = OpenScriptFile(in, file_name.view(), dos::Access::read);
    if (!file) {
        ReportError(in, msg_cannot_read, file_name.view());
        return;
    }
    std::uint8_t* bytes = area_bytes(in, *area, 0, std::uint32_t{area->size} + 1);
    if (!bytes) {
        ReportError(in, msg_not_dimensioned, "");
        return;
    }
    // An empty file, or a first line that does not fit, leaves an empty text instead of the old
    // contents.
    bytes[0] = 0;
    // Text, CR LF and the zero byte stay inside the block; an area below 3 bytes takes nothing.
    const int limit = area->size - 3;
    int length = 0;
    // A line keeps its first 255 characters; the rest of a longer one is read past.
    std::string line;
    // True once a character has come since the last LF. It lets a last line without LF be stored,
    // while a file that ends in LF gets no extra blank line.
    bool line_open = false;
    auto finish_line = [&] {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > Text::capacity)
            line.resize(Text::capacity);
        // With size 10 the limit is 7: a first line of 6 characters fits and one of 7 does not.
        // After the 6 and their CR LF, length is 8, so even an empty line is refused. The lines
        // stored before stay, with their zero byte.
        if (length + static_cast<int>(line.size()) >= limit) {
            ReportWarning(in, msg_text_too_long, "");
            return false;
        }
        line += "\r\n";
        std::copy(line.begin(), line.end(), bytes + length);
        length += static_cast<int>(line.size());
        // length does not count this zero byte, so the next line overwrites it and the text stays
        // in one piece.
        bytes[length] = 0;
        line.clear();
        line_open = false;
        return true;
    };
    char buffer[8192];
    for (;;) {
        EndIfInterrupted(in);
        auto n = file.value->read(buffer, sizeof buffer);
        if (!n || n.value == 0)
            break;
        for (std::size_t i = 0; i < n.value; ++i) {
            if (buffer[i] == '\n') {
                // The first line that does not fit ends the load; later, shorter lines are not
                // tried.
                if (!finish_line())
                    return;
                continue;
            }
            line_open = true;
            // One byte beyond the capacity keeps a CR that ends a line of exactly 255.
            if (line.size() <= Text::capacity)
                line.push_back(buffer[i]);
        }
    }
    if (line_open)
        finish_line();
}

void st_areabyte(Interpreter& in) { write_number(in, 1); }
void st_areaword(Interpreter& in) { write_number(in, 2); }
void st_arealong(Interpreter& in) { write_number(in, 4); }

void st_areastring(Interpreter& in)
{
    Text name = split_area_name(in);
    ScanArgument(in, '=', kind_any);
    std::int32_t offset = in.reg.long_int;
    ScanArgument(in, ' ', kind_any);
    Text value = in.reg.text;
    in.handled = true;
    MemoryAreaRef* area = dimensioned_area(in, name);
    // Only the start must lie inside the block; a text that runs past the end is cut below,
    // without a message.
    if (!area || !check_area_range(in, *area, offset, 1))
        return;
    // The characters while offset + i <= size, then the zero byte: it ends at size at most.
    auto start = static_cast<std::uint32_t>(offset);
    // With size 10, offset 7 and a text of 5 characters, 3 are copied to bytes 7 to 9 and the zero
    // byte goes to 10. At offset 10 only the zero byte is written.
    std::uint32_t count = std::min<std::uint32_t>(static_cast<std::uint32_t>(value.size()), area->size - start);
    std::uint8_t* bytes = area_bytes(in, *area, start, count + 1);
    if (!bytes)
        return;
    std::copy(value.data(), value.data() + count, bytes);
    bytes[count] = 0;
}

void register_memory_area_statements(HandlerTables& tables)
{
    auto& s = tables.statements;
    s[111] = st_dim;
    s[110] = st_dispose;
    s[106] = st_loadtext;
    s[109] = st_areabyte;
    s[108] = st_areaword;
    s[86] = st_arealong;
    s[107] = st_areastring;
}

} // namespace zorv
