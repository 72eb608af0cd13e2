#pragma once
// Scripted input: the characters of --type and the events of --events, delivered one per wait
// of the program (or after a named statement), so a run is the same on every machine.

#include "platform/gdi/geometry.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

class WindowManager;

struct ScriptEvent {
    enum class Kind { character, key, mouse_move, mouse_button, click, menu, close };
    Kind kind = Kind::character;
    std::uint8_t code = 0;       // character: the Windows-1252 code; key: the virtual key
    bool press = true;           // key: a press (down and up) ...
    bool down = true;            // ... or only this edge when press is false
    bool shift = false, ctrl = false, alt = false;
    Point position;
    bool screen = false;         // position in screen coordinates
    int button = 0;              // 0 left, 1 right
    enum class Action { down, up, click, dblclick } action = Action::click;
    std::uint16_t id = 0;        // click, menu
    std::uint64_t at_statement = 0; // 0: at the next wait
};

// Parses the escapes of --type: \n Enter, \e Escape, \b Backspace, \t Tab, \xNN, \\.
// Any other backslash is an error: `error` (when given) names it; the text is kept as typed.
std::string parse_typed_text(std::string_view text, std::string* error = nullptr);

class ScriptedInput {
public:
    void add_typed(std::string_view text);
    // Reads an events file; false (and `error`) when a line cannot be read.
    bool load_events(const std::string& path, std::string& error);
    bool parse_line(std::string_view line, std::string& error);

    bool has_next() const { return !m_queue.empty(); }
    std::optional<ScriptEvent> next();
    // The smallest statement number that an event waits for, 0 when none.
    std::uint64_t next_at() const;
    // Removes and returns the events due after statement `n`.
    std::vector<ScriptEvent> take_due(std::uint64_t n);

    // Queues the messages of `e` as a device would give them. `main_window` is the window
    // whose client coordinates the events use.
    static void deliver(const ScriptEvent& e, WindowManager& user, std::uint16_t main_window);

private:
    std::deque<ScriptEvent> m_queue;
    std::vector<ScriptEvent> m_at;
};

} // namespace zorv
