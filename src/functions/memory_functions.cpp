// Reading memory areas and array elements.

#include "core/errors.h"
#include "functions/function_families.h"
#include "values/arrays.h"
#include "values/conversions.h"
#include "values/memory_areas.h"
#include "values/scanner.h"

namespace zorv {

namespace {

constexpr int msg_out_of_range = 207;
constexpr int msg_not_dimensioned = 243;

// The area and offset of a read: "#name,offset)". Nothing after a failed check (the message
// was reported); the offset is the long form of the argument.
const MemoryAreaRef* area_for_read(Interpreter& in, std::int32_t& offset, int width)
{
    Text name = split_area_name(in);
    ScanArgument(in, ')', kind_any);
    offset = in.reg.long_int;
    const MemoryAreaRef* area = find_area(in, name);
    if (!area)
        return nullptr;
    if (area->block == 0) {
        ReportError(in, msg_not_dimensioned, "");
        return nullptr;
    }
    return check_area_range(in, *area, offset, width) ? area : nullptr;
}

// A little-endian number of `width` bytes; 0 when the read failed its checks.
void read_number(Interpreter& in, int width)
{
    std::int32_t offset = 0;
    std::uint32_t value = 0;
    if (const MemoryAreaRef* area = area_for_read(in, offset, width)) {
        const std::uint8_t* bytes = area_bytes(in, *area, static_cast<std::uint32_t>(offset),
            static_cast<std::uint32_t>(width));
        for (int i = width - 1; bytes && i >= 0; --i)
            value = (value << 8) | bytes[i];
    }
    in.reg.long_int = static_cast<std::int32_t>(value);
    in.reg.kind = ValueKind::long_int;
    in.function_handled = true;
}

void fn_areabyte(Interpreter& in) { read_number(in, 1); }
void fn_areaword(Interpreter& in) { read_number(in, 2); }
void fn_arealong(Interpreter& in) { read_number(in, 4); }

void fn_areastring(Interpreter& in)
{
    std::int32_t offset = 0;
    Text text;
    if (const MemoryAreaRef* area = area_for_read(in, offset, 1)) {
        // Up to the first zero byte, no further than the block's last byte, at most 255.
        auto start = static_cast<std::uint32_t>(offset);
        std::uint32_t available = std::uint32_t{area->size} + 1 - start;
        const std::uint8_t* bytes = area_bytes(in, *area, start, available);
        for (std::uint32_t i = 0; bytes && i < available && bytes[i] != 0; ++i)
            text.push_back(static_cast<char>(bytes[i]));
    }
    in.reg.text = text;
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

// The index of an element read; false (message 207 with the bound) when it names none. The
// text register carries the bound in decimal afterwards, as the message detail left it.
template <typename T> bool element_index(Interpreter& in, const ArrayOf<T>& array, std::int32_t& index)
{
    ScanArgument(in, ')', kind_any);
    index = in.reg.long_int;
    in.reg.text = LongToText(array.bound, 0);
    if (array.holds(index))
        return true;
    ReportError(in, msg_out_of_range, in.reg.text.view());
    return false;
}

void fn_intelement(Interpreter& in)
{
    const auto& array = in.module<ArrayState>().integers;
    std::int32_t index = 0;
    if (element_index(in, array, index)) {
        in.reg.integer = array.elements[static_cast<std::size_t>(index)];
        in.reg.long_int = in.reg.integer;
    }
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

void fn_longelement(Interpreter& in)
{
    const auto& array = in.module<ArrayState>().longs;
    std::int32_t index = 0;
    if (element_index(in, array, index))
        in.reg.long_int = array.elements[static_cast<std::size_t>(index)];
    in.reg.kind = ValueKind::long_int;
    in.function_handled = true;
}

void fn_floatelement(Interpreter& in)
{
    // The long and integer registers keep the index.
    const auto& array = in.module<ArrayState>().floats;
    std::int32_t index = 0;
    if (element_index(in, array, index))
        in.reg.floating = array.elements[static_cast<std::size_t>(index)];
    in.reg.kind = ValueKind::floating;
    in.function_handled = true;
}

void fn_textelement(Interpreter& in)
{
    const auto& array = in.module<ArrayState>().texts;
    std::int32_t index = 0;
    if (element_index(in, array, index))
        in.reg.text = array.elements[static_cast<std::size_t>(index)];
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

} // namespace

void register_memory_functions(HandlerTables& tables)
{
    auto& f = tables.functions;
    f[92] = fn_areabyte;
    f[91] = fn_areaword;
    f[90] = fn_arealong;
    f[89] = fn_areastring;
    f[183] = fn_intelement;
    f[184] = fn_longelement;
    f[185] = fn_floatelement;
    f[186] = fn_textelement;
}

} // namespace zorv
