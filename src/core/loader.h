#pragma once
// Finding and loading the compiled program.

#include "core/interpreter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

inline constexpr char program_magic[] = "QXT-ZORVAN3";
inline constexpr std::size_t header_size = 32;

// A program bound to an executable: the 32-bit little-endian offset of the appended program,
// kept in a trailer at the very end of the file (where it cannot damage the host's executable
// format) instead of at byte 112. No trailer, or offset zero: no bound program.
inline constexpr char bind_trailer_magic[8] = {'Z', 'V', 'B', 'O', 'U', 'N', 'D', '1'};
inline constexpr std::size_t bind_trailer_size = 12;

struct BoundProgram {
    std::uint32_t offset = 0; // where the compiled program starts in the executable
    std::uint64_t end = 0;    // where it ends (the start of the trailer)
};
// The bound program of an executable, if it carries one.
std::optional<BoundProgram> find_bound_program(const std::string& executable_path);

// The bind mark: a record in the runtime's own read-only data, which strip keeps. Unbound it
// holds its magic and a size of 0; the binder writes the bound program's size into the copy
// it binds. A mark with a size but no trailer at the end of the file tells a program cut off
// (by strip after binding, for example) from a runtime that never had one.
inline constexpr char bind_mark_magic[8] = {'Z', 'V', 'B', 'M', 'A', 'R', 'K', '1'};
inline constexpr std::size_t bind_mark_size = 12; // the magic, then the size (32-bit LE)
// The size the running executable's mark holds: 0 when nothing was bound to it.
std::uint32_t bound_program_size_of_self();

// The program file name for a command-line argument: ".ZVC" is appended when the last path
// component has no ".".
std::string program_name_for_argument(const std::string& argument);

// The scramble key from a header: 0 when characters 20 and 21 are both blanks, else their OR.
std::uint8_t scramble_key(const std::uint8_t* header);

// Finds the program (bound, named on the command line, or chosen in the file dialog), reads
// it into the program image and resets the interpreter state. Ends the run with the loader's
// message box and exit code when it fails.
void LoadProgram(Interpreter& in);

// Loads a compiled program from bytes (the part of the file where it lives). Loader failures
// end the run as in LoadProgram.
void load_program_bytes(Interpreter& in, const std::vector<std::uint8_t>& bytes);

} // namespace zorv
