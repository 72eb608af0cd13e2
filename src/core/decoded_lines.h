#pragma once
// The decoded form of the program. On its first run a line becomes a record with a handler and
// its operands read once: literals and calls as remembered plans, variables as binding cells,
// the partner lines of the block statements found. The program image never changes after
// loading, so a record stays right for the whole run.
//
// A handler decides before any effect whether it can finish the statement without a message.
// When it cannot, it returns false with nothing changed (the registers aside, which the text
// path then sets again the same way) and the run loop runs the line's text as before, so every
// message, every error-mode -1 continuation and every register effect stays that of the text
// path. After a decoded statement the line's windows (current_line, token, args) are not set;
// form_decoded_windows sets them as the text path would have left them, for whatever reads
// them between statements.

#include "core/interpreter.h"
#include "values/scanner.h"
#include "values/variables.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zorv {

struct CallPlan;
struct DecodedLine;
struct DirectCall;
struct TextPlan;

// True when the statement ran; false when the text path has to run it.
using DecodedHandler = bool (*)(Interpreter&, DecodedLine&);

struct DecodedLine {
    DecodedHandler run = nullptr;
    int line = 0;
    std::uint8_t token = 0;
    std::uint8_t slot_function = 0; // ASSIGN from "@&(n)": '$', '%', '&' or '!'
    std::uint8_t slot = 0;
    std::uint16_t args_end = 1;   // where the statement leaves the argument text
    std::uint16_t condition_end = 1; // ELSEIF: where its condition's scan leaves it
    int partner = 0;     // WHILE: its WEND; IF: the branch stop; ELSE, ELSEIF: the ENDIF
    int branch_stop = 0; // ELSEIF: the next branch stop after it
    CallPlan* plan = nullptr; // the condition, the value assigned or returned
    PlanComputer compute = nullptr; // the plan's
    DirectCall* declared = nullptr; // ASSIGN from a call of a declared function
    TextPlan* text_plan = nullptr;  // an ASSIGN's value read through a text plan
    VariableName key;         // the variable assigned
    VariableLookup lookup;
    struct Parameter {
        VariableName key;
        std::uint8_t type; // '%', '&', '$', '!' or '#' (a memory area: no variable)
        VariableLookup binding;
    };
    std::vector<Parameter> parameters; // a PARAMETERS line's names
    std::array<std::uint8_t, 4> parameter_counts{}; // of each table: integers, longs, texts, floats
    bool no_arguments = false;             // a procedure call: its argument text is blank
    std::vector<PlainArgument> arguments; // a procedure call's arguments (at most 8)
};

struct DecodedProgram final : Module {
    const Text* lines = nullptr; // the program the records were made for
    std::size_t line_count = 0;
    std::vector<DecodedLine> records; // [line]; records[0] unused

    // The records of the interpreter's program (made anew when it changed).
    DecodedLine* bind(Interpreter& in);
};

// The interpreter's decoded program (a module), reached through its pointer.
DecodedProgram& decoded_program(Interpreter& in);

// PRINT to the console (its decoder lies with the console statements).
void decode_print(Interpreter& in, DecodedLine& d, std::string_view text);

// Sets current_line, token and args as the text path leaves them after the statement that ran
// last from its decoded form (nothing when the text path ran it).
void form_decoded_windows(Interpreter& in);

} // namespace zorv
