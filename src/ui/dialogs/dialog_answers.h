#pragma once
// The scripted answers of the built-in dialogs (--answers) and the log line of each dialog.

#include "platform/platform.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// One scripted answer as a dialog takes it.
struct DialogAnswer {
    enum class Kind { ok, cancel, text, pick, other };
    Kind kind = Kind::other;
    std::string text;   // for text: the text to type, Windows-1252
    std::size_t pick = 0;
    std::string word;   // the answer as given (UTF-8), for the log
};

// Parses one answer of --answers.
DialogAnswer parse_dialog_answer(const std::string& word);

// What a dialog has taken and how it ended, for its log line.
struct DialogRecord {
    std::string template_name;
    std::string caption;              // Windows-1252
    std::vector<std::string> answers; // the answers taken, as given
    std::string result_json;          // the result as a JSON value
    bool refused = false;
};

// Writes {"event":"dialog","template":…,"caption":…,"answer":…,"result":…} (with
// "refused":true when an answer could not be taken). "answer" is null when the dialog took
// none, the answer when it took one, and the answers joined by "," when it took several.
void log_dialog(Platform& p, const DialogRecord& record);

// The text as a JSON value (a Windows-1252 text).
std::string json_text(std::string_view ansi);

} // namespace zorv
