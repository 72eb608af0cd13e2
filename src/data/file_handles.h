#pragma once
// The eight file handles of a script. Each handle carries a name and two independent ways into
// its file: a buffered text channel for lines and an unbuffered byte channel. Failures of the
// file system do not stop the script: they leave a code behind (the pending I/O error of the
// channels, the pending DOS error of the directory, attribute and long-name services) until
// %FILEERROR reads it. A failed text channel stays silent until then; the others go on.

#include "core/interpreter.h"
#include "platform/dos/dos_types.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace zorv {

inline constexpr int file_handle_count = 8;

// Codes of the channels, beside the DOS error codes.
namespace io_error {
inline constexpr std::uint16_t short_read = 100;
inline constexpr std::uint16_t short_write = 101;
inline constexpr std::uint16_t not_bound = 102;
inline constexpr std::uint16_t not_open = 103;
inline constexpr std::uint16_t not_open_for_reading = 104;
inline constexpr std::uint16_t not_open_for_writing = 105;
} // namespace io_error

enum class TextState : std::uint8_t { closed, reading, writing };

struct TextChannel {
    static constexpr std::size_t buffer_size = 128;
    TextState state = TextState::closed;
    std::unique_ptr<dos::DosFile> file;
    std::string buffer;      // bytes read ahead, or bytes waiting to be written
    std::size_t read_at = 0; // next byte of a read buffer
    bool silenced = false;   // its last operation failed and %FILEERROR has not been read yet
};

struct ByteChannel {
    std::unique_ptr<dos::DosFile> file;
};

struct FileHandle {
    Text name;              // as the script gave it (ANSI)
    bool bound = false;
    std::string bound_name; // OEM: what the channels open, erase, rename
    TextChannel text;
    ByteChannel bytes;
};

struct FileState : Module {
    std::array<FileHandle, file_handle_count + 1> handles; // 1..8; 0 is never selected
    std::uint16_t io_error = 0;
    std::uint16_t dos_error = 0;
    std::int16_t long_name_setting = -1; // -1 automatic, 0 off, else on
    std::uint8_t byte_open_mode = 2;     // access in the low two bits: 0 read, 1 write, 2 both

    // Every end of the program: pending text is written and every channel closed.
    void on_end(Interpreter&, int exit_code) override;
    void close_files(Interpreter& in) override { on_end(in, 0); }
};

FileState& file_state(Interpreter& in);

// The handle argument of a statement: "#" then the handle, scanned up to `separator`
// ("," when more arguments follow, " " otherwise). Errors 104 (no "#") and 210 (outside
// 1..8) are reported here; 0 is returned when execution goes on after one of them.
int ScanFileHandle(Interpreter& in, char separator);

// The text channels for the console statements' "#" forms. Failures go to the pending I/O
// error and silence the channel.
// Writes bytes (the caller adds CR LF where a line ends).
void WriteTextChannel(Interpreter& in, int handle, std::string_view bytes);
// The next line without its line end (CR LF, LF or CR); a line longer than 255 bytes is cut
// and its rest skipped. Nothing at the end of the file (Ctrl+Z ends a text file too), on a
// silenced channel or on a failure.
std::optional<Text> ReadTextLine(Interpreter& in, int handle);
// True at the end of the text channel's file (and whenever there is nothing to read).
bool TextChannelAtEnd(Interpreter& in, int handle);

// Sets the pending I/O error; a text channel's failure also silences that channel.
void set_io_error(Interpreter& in, std::uint16_t code, TextChannel* failed = nullptr);
// %FILEERROR: both pending codes OR-ed, then cleared; silenced channels speak again.
std::uint16_t take_file_error(Interpreter& in);

void register_file_handlers(HandlerTables& tables);

} // namespace zorv
