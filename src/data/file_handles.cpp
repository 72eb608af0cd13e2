/*
 * Carries out a script's file statements: binding names to handles, using their text and byte
 * channels, and working on whole files and directories. A handler scans its arguments from the
 * interpreter, calls the DOS file system and records a failure in the shared FileState; the copy
 * statement reports its errors directly instead. A handle needs a name before a channel can be
 * opened on it. Written text collects in the channel's buffer and reaches the file when that is
 * full or the channel closes. Line reads and writes skip a failed text channel until
 * take_file_error clears its mark.
 */
#include "data/file_handles.h"

#include "core/errors.h"
#include "data/engine_files.h"
#include "data/long_names.h"
#include "functions/file_functions.h"
#include "platform/platform.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <vector>

namespace zorv {

namespace {

constexpr std::size_t copy_buffer_size = 16384;
constexpr char end_of_text = 0x1A; // Ctrl+Z ends a text file

dos::DosFileSystem& dos_of(Interpreter& in)
{
    return in.platform.dos();
}

// Slot 0 of the array exists but is not handed out, so handle numbers index it directly. Any
// number outside 1 to 8 gives nullptr, including the 0 that ScanFileHandle returns after an error.
FileHandle* handle_at(Interpreter& in, int n)
{
    return n >= 1 && n <= file_handle_count ? &file_state(in).handles[static_cast<std::size_t>(n)] : nullptr;
}

// ---- text channel ---------------------------------------------------------------------------

void flush_text(Interpreter& in, TextChannel& c)
{
    // The same buffer holds read-ahead bytes while a channel is reading; the state check keeps
    // those from being written back into the file.
    if (c.state != TextState::writing || c.buffer.empty())
        return;
    auto r = c.file->write(c.buffer.data(), c.buffer.size());
    if (!r)
        set_io_error(in, r.error, &c);
    else if (r.value < c.buffer.size())
        set_io_error(in, io_error::short_write, &c);
    // Cleared after a failure too, so bytes that could not be written are dropped and not tried
    // again by the next flush or close.
    c.buffer.clear();
}

// The flush has to come first, since it needs both the open file and the writing state. Calling
// this on a closed channel does no harm. The silenced mark is left alone, so an error from the
// last flush remains pending.
void close_text(Interpreter& in, TextChannel& c)
{
    flush_text(in, c);
    c.file.reset();
    c.state = TextState::closed;
    c.buffer.clear();
    c.read_at = 0;
}

// The next byte of a channel open for reading, or -1 at the end (or on a failure).
int next_byte(Interpreter& in, TextChannel& c, bool consume)
{
    // Refills once the buffer is used up. It grows to 128 bytes for the read and then shrinks to
    // what arrived, so its size marks the end of the valid data. A failed read leaves it empty and
    // ends in -1 like the end of the file, but with a code set.
    if (c.read_at >= c.buffer.size()) {
        c.buffer.resize(TextChannel::buffer_size);
        auto r = c.file->read(c.buffer.data(), c.buffer.size());
        c.buffer.resize(r ? r.value : 0);
        c.read_at = 0;
        if (!r)
            set_io_error(in, r.error, &c);
        if (c.buffer.empty())
            return -1;
    }
    // Going through unsigned char keeps byte 0xFF as 255, distinct from the -1 that means the end.
    auto b = static_cast<unsigned char>(c.buffer[c.read_at]);
    // The Ctrl+Z is not consumed, so each later call stops at it again and the channel stays at
    // its end.
    if (b == end_of_text)
        return -1;
    if (consume)
        ++c.read_at;
    return b;
}

// Whether the handle's text channel may be read now; sets the code when it may not.
TextChannel* readable(Interpreter& in, int handle)
{
    FileHandle* h = handle_at(in, handle);
    // A silenced channel returns without setting a code, so the pending error that silenced it is
    // not overwritten from here.
    if (!h || h->text.silenced)
        return nullptr;
    TextChannel& c = h->text;
    if (!h->bound)
        set_io_error(in, io_error::not_bound, &c);
    else if (c.state == TextState::closed)
        set_io_error(in, io_error::not_open, &c);
    else if (c.state == TextState::writing)
        set_io_error(in, io_error::not_open_for_reading, &c);
    else
        return &c;
    return nullptr;
}

// ---- statements -----------------------------------------------------------------------------

FileHandle* statement_handle(Interpreter& in, char separator)
{
    // Marked as handled before scanning, so a statement with a bad handle still counts as
    // recognised.
    in.handled = true;
    return handle_at(in, ScanFileHandle(in, separator));
}

// A channel operation on a handle that was never given a name fails with 102.
bool require_bound(Interpreter& in, FileHandle& h, TextChannel* channel)
{
    // Byte channel callers pass no channel, so their failure sets the code without silencing the
    // handle's text channel.
    if (h.bound)
        return true;
    set_io_error(in, io_error::not_bound, channel);
    return false;
}

// Sets both forms of the name together: name as the script wrote it, bound_name in the OEM form
// that goes to DOS. Channels already open keep their files.
void bind(Interpreter& in, FileHandle& h, std::string_view name)
{
    h.name = Text(name);
    h.bound = true;
    h.bound_name = in.platform.oem().AnsiToOem(name);
}

void st_assignfile(Interpreter& in)
{
    FileHandle* h = statement_handle(in, ',');
    if (!h)
        return;
    ScanArgument(in, ' ', kind_raw_text);
    // The channels are bound to the name as the script wrote it; the name is resolved at each
    // open. Nothing on the disk changes here: an existing file keeps its name, and a file
    // that does not exist yet gets its name when it is created.
    bind(in, *h, in.reg.text.view());
}

void st_openbin(Interpreter& in)
{
    FileState& fs = file_state(in);
    // Drops an earlier I/O error, so a code found after this statement comes from this statement.
    // The pending DOS error is not touched.
    fs.io_error = 0;
    FileHandle* h = statement_handle(in, ' ');
    if (!h || !require_bound(in, *h, nullptr))
        return;
    // The previous file is closed before anything can fail, so after an error the byte channel is
    // closed and not still on its old file.
    h->bytes.file.reset();
    auto mode = CurrentNameMode(in);
    auto access = static_cast<dos::Access>(fs.byte_open_mode & 3);
    // Just the low two bits choose the access: a mode of 66 gives 66 & 3 = 2, read and write. The
    // value 3 names no access and is refused before DOS is called.
    if ((fs.byte_open_mode & 3) == 3) {
        set_io_error(in, 12); // invalid access code
        return;
    }
    auto f = dos_of(in).open(h->bound_name, access, mode);
    if (!f && f.error == dos::error::file_not_found)
        f = dos_of(in).create(h->bound_name, mode); // only a missing file is created
    if (!f) {
        set_io_error(in, f.error);
        return;
    }
    h->bytes.file = std::move(f.value);
}

void st_closebin(Interpreter& in)
{
    FileHandle* h = statement_handle(in, ' ');
    if (!h || !require_bound(in, *h, nullptr))
        return;
    if (!h->bytes.file)
        set_io_error(in, io_error::not_open);
    h->bytes.file.reset();
}

// Returns a borrowed pointer that the handle still owns, or nullptr after setting not_bound or
// not_open, so callers need no error handling of their own for these two cases.
dos::DosFile* open_bytes(Interpreter& in, FileHandle& h)
{
    if (!require_bound(in, h, nullptr))
        return nullptr;
    if (!h.bytes.file)
        set_io_error(in, io_error::not_open);
    return h.bytes.file.get();
}

void st_writebyte(Interpreter& in)
{
    FileHandle* h = statement_handle(in, ',');
    if (!h)
        return;
    ScanArgument(in, ' ', kind_any);
    // Keeps the low eight bits, so 321 writes the byte 65.
    auto byte = static_cast<unsigned char>(in.reg.integer & 0xFF);
    if (dos::DosFile* f = open_bytes(in, *h)) {
        // Goes straight to the file at its current position, with no buffer between.
        auto r = f->write(&byte, 1);
        if (!r)
            set_io_error(in, r.error);
        else if (r.value != 1)
            set_io_error(in, io_error::short_write);
    }
}

void st_seekbin(Interpreter& in)
{
    FileHandle* h = statement_handle(in, ',');
    if (!h)
        return;
    ScanArgument(in, ' ', kind_any);
    std::int32_t position = in.reg.long_int;
    if (dos::DosFile* f = open_bytes(in, *h)) {
        // A negative position is turned into error 25 here, without calling the file's seek.
        auto r = position < 0 ? decltype(f->seek(0, dos::SeekOrigin::begin))::fail(25)
                              : f->seek(position, dos::SeekOrigin::begin);
        if (!r)
            set_io_error(in, r.error);
    }
}

void st_renamefile(Interpreter& in)
{
    FileHandle* h = statement_handle(in, ',');
    if (!h)
        return;
    ScanArgument(in, ' ', kind_text);
    // Copied out of the register because later scans reuse it.
    Text new_name = in.reg.text;
    if (!require_bound(in, *h, &h->text))
        return;
    const bool long_names = UseLongNames(in);
    dos::Status s = dos_of(in).rename(h->bound_name, in.platform.oem().AnsiToOem(new_name.view()),
        long_names ? dos::NameMode::long_names : dos::NameMode::short_names);
    // Assigned on success as well, which clears an older DOS error. The short-name path below
    // touches the I/O error just on failure, and then silences the text channel too.
    if (long_names) // the long-name service reports to the pending DOS error
        file_state(in).dos_error = s;
    else if (s != dos::error::none)
        set_io_error(in, s, &h->text);
    const bool failed = s != dos::error::none;
    // A failed rename leaves the handle on its old file, so that nothing later reaches the
    // file of the new name by mistake.
    if (!failed)
        bind(in, *h, new_name.view());
}

// Shared by the three statements that open a text channel. TextState::closed stands for append
// here, because the channel must end up writing but is opened differently from a new file.
void open_text_channel(Interpreter& in, TextState state)
{
    FileHandle* h = statement_handle(in, ' ');
    if (!h || !require_bound(in, *h, &h->text))
        return;
    TextChannel& c = h->text;
    // Text still waiting on this handle is written out before the file is opened again, which may
    // be the same file.
    close_text(in, c);
    auto mode = CurrentNameMode(in);
    auto& system = dos_of(in);
    // Append opens an existing file for writing and does not create a missing one; that fails with
    // the DOS error.
    auto f = state == TextState::reading ? system.open(h->bound_name, dos::Access::read, mode)
        : state == TextState::writing     ? system.create(h->bound_name, mode)
                                          : system.open(h->bound_name, dos::Access::write, mode);
    if (!f) {
        set_io_error(in, f.error, &c);
        return;
    }
    if (state == TextState::closed) { // append: write at the end of the existing file
        auto end = f.value->seek(0, dos::SeekOrigin::end);
        if (!end) {
            set_io_error(in, end.error, &c);
            return;
        }
        state = TextState::writing;
    }
    // The channel takes the file just after every step has succeeded. If the open or the append's
    // seek fails, it stays closed and the local result releases the file.
    c.file = std::move(f.value);
    c.state = state;
}

void st_opentext(Interpreter& in)
{
    open_text_channel(in, TextState::reading);
}

void st_createtext(Interpreter& in)
{
    open_text_channel(in, TextState::writing);
}

void st_appendtext(Interpreter& in)
{
    open_text_channel(in, TextState::closed);
}

void st_closetext(Interpreter& in)
{
    FileHandle* h = statement_handle(in, ' ');
    if (!h || !require_bound(in, *h, &h->text))
        return;
    if (h->text.state == TextState::closed) {
        set_io_error(in, io_error::not_open, &h->text);
        return;
    }
    close_text(in, h->text);
}

void st_erasefile(Interpreter& in)
{
    FileHandle* h = statement_handle(in, ' ');
    if (!h || !require_bound(in, *h, &h->text))
        return;
    dos::Status s = dos_of(in).remove(h->bound_name, CurrentNameMode(in));
    // A failure here goes to the I/O error and silences the text channel, whereas the attribute
    // statement reports to the DOS error and silences nothing.
    if (s != dos::error::none)
        set_io_error(in, s, &h->text);
}

void st_setattrib(Interpreter& in)
{
    FileHandle* h = statement_handle(in, ',');
    if (!h)
        return;
    ScanArgument(in, ' ', kind_any);
    auto attributes = static_cast<std::uint8_t>(in.reg.integer & 0xFF);
    if (!require_bound(in, *h, nullptr))
        return;
    file_state(in).dos_error = dos_of(in).set_attributes(h->bound_name, attributes, CurrentNameMode(in));
}

void st_copyfile(Interpreter& in)
{
    in.handled = true;
    file_state(in).io_error = 0;
    ScanArgument(in, '>', kind_raw_text);
    // Copied because scanning the destination later overwrites the register.
    const Text source = in.reg.text;
    auto mode = CurrentNameMode(in);
    auto& system = dos_of(in);
    // The source is only read: a read-only source copies, and nothing can change it.
    auto from = system.open(in.platform.oem().AnsiToOem(source.view()), dos::Access::read, mode);
    // The source is opened before the destination is scanned, so a missing source is reported
    // first. Error 300 is for opening the source, 301 for the target, 302 for reading and 303 for
    // writing or the final replacement.
    if (!from) {
        ReportError(in, 300, source.view());
        return;
    }
    ScanArgument(in, ' ', kind_raw_text);
    const Text destination = in.reg.text;
    const std::string to_name = in.platform.oem().AnsiToOem(destination.view());
    if (auto same = system.open(to_name, dos::Access::read, mode);
        same && same.value->identity() == from.value->identity()) {
        ReportError(in, 301, destination.view()); // a copy onto itself would empty the file
        return;
    }
    // The target is replaced only by a complete copy: the bytes go to a free name beside it,
    // which takes the target's place at the end. A failed copy leaves the old file as it was.
    auto existing = system.stat(to_name, mode);
    // A read-only file or a directory is refused before any temporary file is made, so there is
    // nothing to clean up.
    if (existing && (existing.value.attributes & (dos::attribute::read_only | dos::attribute::directory))) {
        ReportError(in, 301, destination.view());
        return;
    }
    const std::string temporary = free_name_beside(system, to_name);
    if (temporary.empty()) {
        ReportError(in, 301, destination.view());
        return;
    }
    auto to = system.create(temporary, mode);
    if (!to) {
        ReportError(in, 301, destination.view());
        return;
    }
    // Closes the temporary file before removing it, then reports the error. After the copy loop
    // the file is already closed, and the second reset does nothing.
    auto give_up = [&](int number, std::string_view name) {
        to.value.reset();
        system.remove(temporary, mode);
        ReportError(in, number, name);
    };
    std::vector<char> buffer(copy_buffer_size);
    // With full reads, a 40000-byte source goes over as 16384, 16384 and 7232 bytes; the next read
    // returns 0 and ends the loop.
    for (;;) {
        auto got = from.value->read(buffer.data(), buffer.size());
        if (!got)
            return give_up(302, source.view());
        if (got.value == 0)
            break;
        auto put = to.value->write(buffer.data(), got.value);
        if (!put || put.value != got.value) // a full disk is a failed copy, not a short one
            return give_up(303, destination.view());
    }
    // The temporary file must be closed before it is renamed into place.
    to.value.reset();
    if (replace_file(system, temporary, to_name, mode) != dos::error::none)
        return give_up(303, destination.view());
    // The copy keeps the hidden and system marks the replaced file had.
    if (existing && (existing.value.attributes & (dos::attribute::hidden | dos::attribute::system)))
        system.set_attributes(to_name, existing.value.attributes | dos::attribute::archive, mode);
}

// The path of CHANGEDIR, MAKEDIR and REMOVEDIR: a trailing "\" goes, except on a drive root.
std::string directory_argument(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ' ', kind_raw_text);
    std::string path = in.platform.oem().AnsiToOem(in.reg.text.view());
    // "C:\DATA\" becomes "C:\DATA", while "C:\" has just three characters and keeps its separator,
    // without which it would no longer mean the root.
    if (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

void st_changedir(Interpreter& in)
{
    std::string path = directory_argument(in);
    // With no path nothing happens, and the pending DOS error stays as it was.
    if (path.empty())
        return;
    FileState& fs = file_state(in);
    auto& system = dos_of(in);
    // A drive in the path is selected first: "D:\DATA" selects drive 3, counted from A as 0, then
    // changes the directory, while "D:" stops after the selection. The drive stays selected even
    // if the directory change then fails.
    if (path.size() >= 2 && path[1] == ':') {
        unsigned char letter = upper_byte(static_cast<unsigned char>(path[0]));
        int drive = letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
        if (system.select_drive(drive) != dos::error::none) {
            fs.dos_error = dos::error::invalid_drive;
            return;
        }
        if (path.size() == 2) {
            fs.dos_error = 0;
            return;
        }
    }
    fs.dos_error = system.change_directory(path, CurrentNameMode(in));
}

void st_makedir(Interpreter& in)
{
    std::string path = directory_argument(in);
    // Replaces the pending DOS error whatever the outcome, so a success clears an earlier code.
    file_state(in).dos_error = dos_of(in).make_directory(path, CurrentNameMode(in));
}

void st_removedir(Interpreter& in)
{
    std::string path = directory_argument(in);
    file_state(in).dos_error = dos_of(in).remove_directory(path, CurrentNameMode(in));
}

void st_longnames(Interpreter& in)
{
    ScanArgument(in, ' ', kind_any);
    file_state(in).long_name_setting = in.reg.integer;
    in.handled = true;
}

void st_filemode(Interpreter& in)
{
    ScanArgument(in, ' ', kind_any);
    // Takes effect at the next open of a byte channel; one that is already open keeps its access.
    // The value is cut to eight bits here and to two bits at the open.
    file_state(in).byte_open_mode = static_cast<std::uint8_t>(in.reg.integer & 0xFF);
    in.handled = true;
}

} // namespace

// ---- shared ---------------------------------------------------------------------------------

void FileState::on_end(Interpreter& in, int)
{
    for (FileHandle& h : handles) {
        close_text(in, h.text);
        h.bytes.file.reset();
    }
}

FileState& file_state(Interpreter& in)
{
    return in.module<FileState>();
}

// The latest code replaces an earlier one. Code 0 clears the error without silencing the channel
// passed in.
void set_io_error(Interpreter& in, std::uint16_t code, TextChannel* failed)
{
    file_state(in).io_error = code;
    if (failed && code != 0)
        failed->silenced = true;
}

std::uint16_t take_file_error(Interpreter& in)
{
    FileState& fs = file_state(in);
    // With just one code pending, the OR returns it unchanged.
    std::uint16_t code = fs.io_error | fs.dos_error;
    fs.io_error = 0;
    fs.dos_error = 0;
    for (FileHandle& h : fs.handles)
        h.text.silenced = false;
    return code;
}

// For "#3,65" with "," as separator it drops the "#", scans 3 and leaves the rest for the caller's
// next scan. Blanks after the "#" are allowed.
int ScanFileHandle(Interpreter& in, char separator)
{
    if (in.args.empty() || in.args.front() != '#') {
        ReportError(in, 104, "");
        return 0;
    }
    in.args.drop_front(1);
    in.args = TrimBlanks(in.args.view());
    ScanArgument(in, separator, kind_any);
    int n = in.reg.integer;
    if (n < 1 || n > file_handle_count) {
        ReportError(in, 210, "");
        return 0;
    }
    return n;
}

// Takes the bytes into the buffer and does not report whether they reached the disk; a write error
// can surface later, at a flush or at the close.
void WriteTextChannel(Interpreter& in, int handle, std::string_view bytes)
{
    FileHandle* h = handle_at(in, handle);
    if (!h || h->text.silenced)
        return;
    TextChannel& c = h->text;
    if (!h->bound)
        return set_io_error(in, io_error::not_bound, &c);
    if (c.state == TextState::closed)
        return set_io_error(in, io_error::not_open, &c);
    if (c.state == TextState::reading)
        return set_io_error(in, io_error::not_open_for_writing, &c);
    c.buffer.append(bytes);
    // The whole buffer goes out in one write, not in pieces of 128: with 120 bytes waiting, 20
    // more make 140, which are written together.
    if (c.buffer.size() >= TextChannel::buffer_size)
        flush_text(in, c);
}

std::optional<Text> ReadTextLine(Interpreter& in, int handle)
{
    TextChannel* c = readable(in, handle);
    // Looking ahead without consuming separates the end of the file from an empty line: the first
    // gives nullopt, the second an empty Text.
    if (!c || next_byte(in, *c, false) < 0)
        return std::nullopt;
    Text line;
    // "AB", CR, LF, "CD" gives "AB" and then "CD"; the last line needs no line end, since reaching
    // -1 finishes it as well.
    for (int b; (b = next_byte(in, *c, true)) >= 0;) {
        if (b == '\n')
            break;
        if (b == '\r') {
            // An LF after the CR belongs to the same line end and is taken too; left unread, it
            // would come back as an extra empty line.
            if (next_byte(in, *c, false) == '\n')
                next_byte(in, *c, true);
            break;
        }
        line.push_back(static_cast<char>(b)); // past 255 bytes the rest of the line is skipped
    }
    return line;
}

// Answering may fill the buffer from the file. On a channel that is closed or open for writing it
// sets the I/O error and returns true, so a loop that reads until the end stops.
bool TextChannelAtEnd(Interpreter& in, int handle)
{
    TextChannel* c = readable(in, handle);
    return !c || next_byte(in, *c, false) < 0;
}

void register_file_handlers(HandlerTables& t)
{
    // The index is the statement number that selects the handler, so each slot can hold one
    // handler and a second assignment would replace the first.
    t.statements[229] = st_assignfile;
    t.statements[112] = st_openbin;
    t.statements[113] = st_closebin;
    t.statements[114] = st_writebyte;
    t.statements[115] = st_seekbin;
    t.statements[230] = st_renamefile;
    t.statements[231] = st_appendtext;
    t.statements[232] = st_closetext;
    t.statements[233] = st_erasefile;
    t.statements[234] = st_opentext;
    t.statements[235] = st_createtext;
    t.statements[102] = st_setattrib;
    t.statements[212] = st_copyfile;
    t.statements[223] = st_changedir;
    t.statements[224] = st_makedir;
    t.statements[225] = st_removedir;
    t.statements[90] = st_longnames;
    t.statements[117] = st_filemode;
    register_file_functions(t);
}

} // namespace zorv
