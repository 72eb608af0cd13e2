/*
 * Answers the questions a program asks about open files, named files, drives and directory
 * searches. The dispatcher calls a handler, which scans its own argument, asks the DOS layer or
 * the shared handle table, and leaves the answer in the registers through text_result or
 * number_result. Handle functions share one argument reader and give 0 (@ATEOF gives 1) when the
 * handle is refused. Failures mostly go to the shared file state, where the program looks for them
 * later. A search lives in one module record, so @FINDFIRST$ has to run before @FINDNEXT$ can
 * continue.
 */
#include "functions/file_functions.h"

#include "core/errors.h"
#include "data/file_handles.h"
#include "data/long_names.h"
#include "platform/dos/dos_file_system.h"
#include "platform/platform.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <algorithm>

namespace zorv {

namespace {

// The sum 1 + 2 + 4 + 16 + 32; bit 8, the volume label, is left out.
constexpr std::uint8_t search_attributes = 55; // read-only, hidden, system, directory, archive
// Held in 64 bits so that -long_max - 1 and the comparisons with file sizes cannot overflow.
constexpr std::int64_t long_max = 2147483647;

// The one search of the run that @FINDNEXT$ continues.
struct FileSearch : Module {
    // Filled by find_first and advanced by find_next, so a new @FINDFIRST$ replaces a search still
    // in progress.
    dos::FindState state;
    bool long_names = true;
    bool started = false;
};

// Without function_handled the dispatcher would go on to CallDeclaredFunction and take the next
// two argument bytes for a line index. The numeric registers keep what the argument scan left,
// because the dispatcher does not recompute the integer for a text.
void text_result(Interpreter& in, std::string_view text)
{
    in.reg.text = Text(text);
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

// Values outside the long range are clamped: 3000000000 becomes 2147483647. The dispatcher
// afterwards derives the 16-bit integer from long_int, so a length of 70000 stays 70000 as a long
// but reads 4464 as an integer.
void number_result(Interpreter& in, std::int64_t value, ValueKind kind)
{
    in.reg.long_int = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -long_max - 1, long_max));
    in.reg.kind = kind;
    in.function_handled = true;
}

// The handle argument of a function: an optional "#", then the handle up to ")". Nothing
// after message 210 when execution goes on.
FileHandle* function_handle(Interpreter& in)
{
    if (!in.args.empty() && in.args.front() == '#') {
        in.args.drop_front(1);
        in.args = TrimBlanks(in.args.view());
    }
    ScanArgument(in, ')', kind_any);
    int n = in.reg.integer;
    // Handles count from 1 and index the array directly, so entry 0 is never returned from here.
    if (n < 1 || n > file_handle_count) {
        ReportError(in, 210, "");
        return nullptr;
    }
    return &file_state(in).handles[static_cast<std::size_t>(n)];
}

// The reverse of function_handle: the distance from the start of the array is the handle number.
// The pointer must come from that array; null gives 0.
int handle_number(Interpreter& in, const FileHandle* h)
{
    return h ? static_cast<int>(h - file_state(in).handles.data()) : 0;
}

// Gives null and records why: not_bound when the handle has no name, not_open when it has one but
// no byte channel. Callers then answer 0.
dos::DosFile* byte_file(Interpreter& in, FileHandle& h)
{
    if (!h.bound)
        set_io_error(in, io_error::not_bound);
    else if (!h.bytes.file)
        set_io_error(in, io_error::not_open);
    return h.bound ? h.bytes.file.get() : nullptr;
}

// The drive argument: "A" is drive 0, "@" (the character before "A") the current drive.
int drive_argument(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    if (in.reg.text.empty())
        return in.platform.dos().current_drive();
    // Only the first character counts, in either case: "c:\TEMP" gives 2. A character that is no
    // letter gives -1, which is left to the DOS call to refuse.
    int letter = upper_byte(in.reg.text.front());
    if (letter == '@')
        return in.platform.dos().current_drive();
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

// ---- names ----------------------------------------------------------------------------------

void fn_longpath(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    // The view handed on refers to this copy, not to the register that the result overwrites.
    Text path = in.reg.text;
    text_result(in, LongName(in, path.view()).view());
}

void fn_shortpath(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    Text path = in.reg.text;
    text_result(in, ShortName(in, path.view()).view());
}

// ---- handles --------------------------------------------------------------------------------

void fn_fileattr(Interpreter& in)
{
    FileHandle* h = function_handle(in);
    std::int64_t attributes = 0;
    if (h && !h->bound) {
        set_io_error(in, io_error::not_bound);
    } else if (h) {
        // Asks by the bound name, so the file need not be open. The error is stored on success
        // too, replacing that of an earlier call.
        auto e = in.platform.dos().stat(h->bound_name, CurrentNameMode(in));
        file_state(in).dos_error = e.error;
        attributes = e ? e.value.attributes : 0;
    }
    number_result(in, attributes, ValueKind::integer);
}

void fn_filedate(Interpreter& in)
{
    FileHandle* h = function_handle(in);
    std::int32_t value = 0;
    if (h && h->text.file) {
        auto s = h->text.file->stamp();
        file_state(in).dos_error = s.error;
        // Packs the date into one number whose digits read year, month, day: 15 March 1997 gives
        // 19970315. Without an open text channel the value stays 0.
        if (s)
            value = s.value.year() * 10000 + s.value.month() * 100 + s.value.day();
    }
    text_result(in, LongToText(value, 8).view());
}

void fn_filebyte(Interpreter& in)
{
    FileHandle* h = function_handle(in);
    std::int64_t value = 0;
    if (dos::DosFile* f = h ? byte_file(in, *h) : nullptr) {
        unsigned char byte = 0;
        // A failed or empty read answers 0, the same as a real zero byte; only the recorded error
        // tells them apart.
        auto r = f->read(&byte, 1);
        if (!r)
            set_io_error(in, r.error);
        else if (r.value != 1)
            set_io_error(in, io_error::short_read);
        else
            value = byte;
    }
    number_result(in, value, ValueKind::integer);
}

void fn_filepos(Interpreter& in)
{
    FileHandle* h = function_handle(in);
    std::int64_t value = 0;
    if (dos::DosFile* f = h ? byte_file(in, *h) : nullptr) {
        // Moving by 0 from the current place changes nothing and returns the position.
        auto r = f->seek(0, dos::SeekOrigin::current);
        if (!r)
            set_io_error(in, r.error);
        value = r ? static_cast<std::int64_t>(r.value) : 0;
    }
    number_result(in, value, ValueKind::integer);
}

void fn_filelen(Interpreter& in)
{
    FileHandle* h = function_handle(in);
    std::int64_t value = 0;
    if (dos::DosFile* f = h ? byte_file(in, *h) : nullptr) {
        auto r = f->size();
        if (!r)
            set_io_error(in, r.error);
        value = r ? static_cast<std::int64_t>(r.value) : 0;
    }
    number_result(in, value, ValueKind::integer);
}

void fn_ateof(Interpreter& in)
{
    FileHandle* h = function_handle(in);
    // A refused handle counts as at its end, so a loop that reads until @ATEOF stops.
    bool at_end = !h || TextChannelAtEnd(in, handle_number(in, h));
    number_result(in, at_end ? 1 : 0, ValueKind::integer);
}

// ---- files and drives by name ---------------------------------------------------------------

void fn_filesize(Interpreter& in)
{
    ScanArgument(in, ')', kind_raw_text);
    Text name = in.reg.text;
    // Only read: the file keeps its name and its content.
    auto f = in.platform.dos().open(in.platform.oem().AnsiToOem(name.view()), dos::Access::read, CurrentNameMode(in));
    std::int64_t size = 0;
    if (!f) {
        // A file that cannot be opened warns and gives 0; a size that cannot be read gives 0
        // silently.
        ReportWarning(in, 209, name.view());
    } else if (auto s = f.value->size()) {
        size = static_cast<std::int64_t>(s.value);
    }
    number_result(in, size, ValueKind::long_int);
}

void disk_bytes(Interpreter& in, bool free_space)
{
    int drive = drive_argument(in);
    auto space = in.platform.dos().disk_space(drive);
    // Stays -1 when the drive cannot be asked, which keeps a failure apart from a full disk with 0
    // bytes free.
    std::int64_t value = -1;
    if (space) // disks above 2 GiB report the largest long, never a negative size
        value = static_cast<std::int64_t>(std::min<std::uint64_t>(
            free_space ? space.value.free_bytes : space.value.total_bytes, long_max));
    number_result(in, value, ValueKind::long_int);
}

void fn_disksize(Interpreter& in)
{
    disk_bytes(in, false);
}

void fn_diskfree(Interpreter& in)
{
    disk_bytes(in, true);
}

void fn_curdir(Interpreter& in)
{
    int drive = drive_argument(in);
    auto dir = in.platform.dos().current_directory(drive, CurrentNameMode(in));
    file_state(in).dos_error = dir.error;
    if (!dir) {
        text_result(in, "");
        return;
    }
    // Turns the drive number back into its letter: drive 2 with directory "TEMP" gives "C:\TEMP".
    std::string out(1, static_cast<char>('A' + drive));
    out += ":\\" + in.platform.oem().OemToAnsi(dir.value);
    text_result(in, out);
}

void find_result(Interpreter& in, const dos::Result<dos::DosEntry>& found, bool long_names)
{
    // Running out of entries is the normal end of a search: it gives the empty text but leaves no
    // error. Other failures give the same text and keep their code.
    file_state(in).dos_error = found.error == dos::error::no_more_files ? dos::error::none : found.error;
    if (!found) {
        text_result(in, "");
        return;
    }
    std::string name = in.platform.oem().OemToAnsi(long_names ? found.value.long_name : found.value.short_name);
    // Brackets let the program tell a directory from a file by the text alone.
    if (found.value.attributes & dos::attribute::directory)
        name = "[" + name + "]";
    text_result(in, name);
}

void fn_findfirst(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    std::string pattern = in.platform.oem().AnsiToOem(in.reg.text.view());
    FileSearch& search = in.module<FileSearch>();
    // Fixed for the whole search, so @FINDNEXT$ returns the same kind of name even if the setting
    // changes in between.
    search.long_names = UseLongNames(in);
    if (search.long_names) {
        // A pattern without a name part searches everything of its extension ("\.TXT").
        std::size_t cut = pattern.find_last_of("\\:");
        std::size_t start = cut == std::string::npos ? 0 : cut + 1;
        // "C:\" becomes "C:\*", "C:\.TXT" becomes "C:\*.TXT" and an empty pattern "*". Short-name
        // searches pass the pattern on unchanged.
        if (start == pattern.size() || pattern[start] == '.')
            pattern.insert(start, "*");
    }
    search.started = true;
    auto mode = search.long_names ? dos::NameMode::long_names : dos::NameMode::short_names;
    find_result(in, in.platform.dos().find_first(pattern, search_attributes, mode, search.state),
        search.long_names);
}

void fn_findnext(Interpreter& in)
{
    FileSearch& search = in.module<FileSearch>();
    // With no search begun there is no state to continue; the answer is empty and the stored error
    // stays untouched.
    if (!search.started) {
        text_result(in, "");
        return;
    }
    find_result(in, in.platform.dos().find_next(search.state), search.long_names);
}

// ---- system variables -----------------------------------------------------------------------

void sv_fileerror(Interpreter& in)
{
    in.reg.integer = static_cast<std::int16_t>(take_file_error(in));
    // Copied from the narrowed integer so that both registers agree.
    in.reg.long_int = in.reg.integer;
    in.reg.kind = ValueKind::text; // this row reports kind 1 whatever its type character
}

void sv_longnamesok(Interpreter& in)
{
    // Sets the numbers only; the kind is left as the caller has it.
    in.reg.integer = UseLongNames(in) ? 1 : 0;
    in.reg.long_int = in.reg.integer;
}

} // namespace

void register_file_functions(HandlerTables& t)
{
    // The index is the token byte after "@". The dispatcher looks up 71 to 254 only; system
    // variables have a table of their own.
    t.functions[73] = fn_longpath;
    t.functions[74] = fn_shortpath;
    t.functions[86] = fn_fileattr;
    t.functions[87] = fn_filedate;
    t.functions[93] = fn_filebyte;
    t.functions[94] = fn_filepos;
    t.functions[95] = fn_filelen;
    t.functions[198] = fn_ateof;
    t.functions[197] = fn_filesize;
    t.functions[192] = fn_disksize;
    t.functions[193] = fn_diskfree;
    t.functions[194] = fn_curdir;
    t.functions[195] = fn_findfirst;
    t.functions[196] = fn_findnext;
    t.system_variables[147] = sv_fileerror;
    t.system_variables[191] = sv_longnamesok;
}

} // namespace zorv
