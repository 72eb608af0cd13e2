#pragma once
// The forward scans that find the partner lines of block statements, and the label search.
// The program image never changes after loading, so every result is remembered per line
// (unless the interpreter runs without caches); the scans stay those of the language.

#include "core/interpreter.h"

namespace zorv {

namespace tok {
inline constexpr std::uint8_t end_if = 132;
inline constexpr std::uint8_t if_ = 133;
inline constexpr std::uint8_t else_ = 134;
inline constexpr std::uint8_t if_not = 135;
inline constexpr std::uint8_t while_ = 136;
inline constexpr std::uint8_t while_not = 137;
inline constexpr std::uint8_t wend = 138;
inline constexpr std::uint8_t end_proc = 140;
inline constexpr std::uint8_t proc = 143;
inline constexpr std::uint8_t else_if = 243;
} // namespace tok

// Each returns the partner line after `from`, or 0 when the line count is reached first.
// Branch scan: the next ENDIF, ELSE or ELSEIF at nesting 0 (the caller evaluates an ELSEIF
// and scans on from it when its condition is false).
int next_branch_stop(Interpreter& in, int from);
// Block-end scan: the matching ENDIF; ELSE and ELSEIF lines are passed over.
int next_block_end(Interpreter& in, int from);
// Loop scan: the matching WEND.
int next_loop_end(Interpreter& in, int from);
// Procedure scan: the matching ENDPROC.
int next_procedure_end(Interpreter& in, int from);
// The first line whose text after the token begins with the label (upper case, with its
// ":"), compared without regard to case; 0 when there is none.
int label_line(Interpreter& in, const Text& label);

} // namespace zorv
