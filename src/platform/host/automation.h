#pragma once
// Scripted answers and the JSON Lines log of a run: what makes a headless run deterministic
// and observable.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

class Automation {
public:
    Automation() = default;
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // Answers for message boxes and built-in dialogs, used in order.
    void set_answers(std::vector<std::string> answers) { m_answers = std::move(answers); }
    // The next answer, or nothing when the list is used up.
    std::optional<std::string> next_answer();

    // Opens the log; false when the file cannot be created.
    bool open_log(const std::string& path);
    // Writes one JSON object (given without its line end) as one line of the log.
    void log(std::string_view json_object);
    bool logging() const { return m_log != nullptr || m_capture; }
    // Keeps every log line in memory as well (for tests that run programs in-process).
    void capture_log() { m_capture = true; }
    const std::vector<std::string>& captured_log() const { return m_captured; }

    // One line on standard error for the person at the terminal: "zorvrun: " and `text`
    // (UTF-8). Every failure the run reports in a box or ends on is told here too.
    void tell(std::string_view text);

private:
    std::vector<std::string> m_answers;
    std::size_t m_next_answer = 0;
    std::FILE* m_log = nullptr;
    bool m_capture = false;
    std::vector<std::string> m_captured;
};

} // namespace zorv
