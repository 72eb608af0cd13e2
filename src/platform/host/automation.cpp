#include "platform/host/automation.h"

namespace zorv {

Automation::~Automation()
{
    if (m_log)
        std::fclose(m_log);
}

std::optional<std::string> Automation::next_answer()
{
    if (m_next_answer >= m_answers.size())
        return std::nullopt;
    return m_answers[m_next_answer++];
}

bool Automation::open_log(const std::string& path)
{
    m_log = std::fopen(path.c_str(), "w");
    return m_log != nullptr;
}

void Automation::log(std::string_view json_object)
{
    if (m_capture)
        m_captured.emplace_back(json_object);
    if (!m_log)
        return;
    std::fwrite(json_object.data(), 1, json_object.size(), m_log);
    std::fputc('\n', m_log);
    // Flushed per line: the log must be complete whatever way the process ends.
    std::fflush(m_log);
}

void Automation::tell(std::string_view text)
{
    // One line, whatever the message holds: a line break in it becomes a blank.
    std::string line = "zorvrun: ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            line += ' ';
        } else {
            line += text[i];
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace zorv
