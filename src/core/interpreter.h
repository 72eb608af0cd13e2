#pragma once
// The interpreter state: the one record that every statement and function reads and writes.
// Nothing of the interpreter lives in globals, so one process can run many programs.

#include "core/argument_text.h"
#include "core/lazy_text.h"
#include "core/program_image.h"
#include "core/text.h"
#include "values/variables.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

class Platform;
class SlotGuard;
struct ScanCaches;
struct ControlScanCache;
struct DecodedProgram;
struct DecodedLine;
struct Interpreter;

using Handler = void (*)(Interpreter&);

enum class ValueKind : std::uint8_t { none = 0, text = 1, integer = 2, long_int = 3, floating = 4 };

// One value in all four forms: a parameter slot, or what the registers hold.
struct Value {
    LazyText text; // formed from a number only when read
    std::int16_t integer = 0;
    std::int32_t long_int = 0;
    double floating = 0.0;
};

// The value registers: the result of the last ScanArgument or function call.
struct Registers : Value {
    ValueKind kind = ValueKind::none;
    char last_separator = ' ';
    bool end_of_list = false;
};

struct SubroutineFrame {
    std::int16_t return_line = 0;
    std::int16_t integer_count = 0;
    std::int16_t long_count = 0;
    std::int16_t text_count = 0;
    std::int16_t float_count = 0;
    std::int16_t while_depth = 0; // restored on return, so a RETURN inside WHILE leaves no entry
};

inline constexpr int max_nesting = 10;
inline constexpr int parameter_slot_count = 9;

struct ControlState {
    std::array<SubroutineFrame, max_nesting + 1> frames{}; // frames[1..depth] in use
    int depth = 0;
    std::array<std::int16_t, max_nesting + 1> while_stack{}; // [1..while_depth]
    int while_depth = 0;
    int scan_nesting = 0;
    std::array<Value, parameter_slot_count> slots{}; // 1..8 arguments, 0 the RETURN value
    SlotGuard* active_slot_guard = nullptr; // arguments of a call being evaluated
    int declared_depth = 0;                 // declared-function calls in progress
};

struct ErrorState {
    std::int16_t mode = 1;
    std::int16_t last_number = 0;
    std::int16_t last_kind = 0; // 1 warning, 2 error
};

// State a subsystem keeps for the whole run. Each subsystem defines its own module type and
// reaches it through Interpreter::module<T>(); the core never needs to know the type.
class Module {
public:
    virtual ~Module() = default;
    // Called once on every end of the program (normal, fatal, immediate), before the process
    // ends: write what is held (open files, tables, indexes). No script code may run here.
    virtual void on_end(Interpreter&, int /*exit_code*/) {}
    // Called before another program is started that may read what this module holds: write
    // and close its files (the script ends right after).
    virtual void close_files(Interpreter&) {}
};

// Handler tables of the three token spaces, filled once by the registry of the runtime.
struct HandlerTables {
    std::array<Handler, 256> statements{};
    std::array<Handler, 256> functions{};
    std::array<Handler, 256> system_variables{};
};

struct Interpreter {
    explicit Interpreter(Platform& platform, const HandlerTables& handlers);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Platform& platform;
    const HandlerTables& handlers;

    // Program and run loop.
    ProgramImage program;
    int line_index = 0;
    ArgumentText current_line; // the line run (or the text that names it in a message box)
    std::uint8_t token = 0;
    ArgumentText args; // the unconsumed argument text
    bool handled = false;
    bool function_handled = false;
    bool stop = false;
    std::uint8_t statement_counter = 0;
    std::uint64_t statements_run = 0;
    std::uint64_t statement_limit = 0; // 0: none
    // Set asynchronously when the user interrupts the process (Ctrl+C in a terminal); the run
    // loop then ends the program as Ctrl+C in the window does.
    const volatile std::sig_atomic_t* interrupt_flag = nullptr;
    // Remembered results of scans over the immutable program (partner lines, labels, ...).
    // Off only to check that the cached and the plain paths behave alike.
    bool use_caches = true;
    // Set when an output the run was asked for at its end (console dump, screenshot) could
    // not be written: the run then does not end with exit code 0.
    bool end_output_failed = false;
    ScanCaches* scan_caches = nullptr; // the argument caches (a module), once made
    ControlScanCache* control_scans = nullptr; // the partner lines (a module), once made
    DecodedProgram* decoded = nullptr; // the decoded lines (a module), once made
    // The line that ran last from its decoded form, while its windows (current_line, token,
    // args) are not formed; an ELSEIF line whose condition it evaluated, and where that
    // condition's scan left the argument text.
    DecodedLine* windows_pending = nullptr;
    int elseif_caption_line = 0;
    std::uint16_t elseif_caption_args = 0;

    // Values.
    Registers reg;
    std::int16_t decimals = 6;
    std::int16_t width = 0;
    bool true_colour = false;

    VariableStore variables;
    ControlState control;
    ErrorState error;
    std::int16_t last_command = 0;
    std::uint16_t main_window = 0; // the main window's handle, 0 before it exists
    // Set by a module that could not write what it held when the program ended: a normal
    // end then exits as after a runtime error.
    bool end_write_failed = false;

    // Command line of the program (after the runtime's own options).
    std::vector<std::string> arguments;     // arguments[0] is the runtime's own path

    // Runs the message pump of the window system (set by the window subsystem; a no-op
    // until then).
    Handler pump_messages = nullptr;
    // The file-open dialog for choosing the program: the chosen path, or nothing when
    // cancelled (set by the dialog subsystem; without it the dialog counts as cancelled).
    std::optional<std::string> (*open_file_dialog)(Interpreter&, const std::string& title,
        const std::string& filter) = nullptr;
    // Repaints the main window after a warning box (set by the window subsystem).
    Handler repaint_main_window = nullptr;
    // Scripted input named for a statement: run after statement number scripted_event_at
    // (counted as statements_run; 0: none).
    Handler scripted_event_due = nullptr;
    std::uint64_t scripted_event_at = 0;

    template <typename T> T& module()
    {
        std::size_t id = module_id<T>();
        if (id >= m_modules.size())
            m_modules.resize(id + 1);
        if (!m_modules[id]) {
            m_modules[id] = std::make_unique<T>();
            m_module_order.push_back(id);
        }
        return static_cast<T&>(*m_modules[id]);
    }

    // Gives every module the chance to write what it holds; runs once.
    void end_modules(int exit_code);
    // Every module closes its files (in the order of end_modules).
    void close_module_files();

private:
    static std::size_t next_module_id();
    template <typename T> static std::size_t module_id()
    {
        static const std::size_t id = next_module_id();
        return id;
    }

    std::vector<std::unique_ptr<Module>> m_modules;
    std::vector<std::size_t> m_module_order;
    bool m_modules_ended = false;
};

} // namespace zorv
