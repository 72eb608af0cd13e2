/*
 * Turns a scripted answer word into a DialogAnswer and writes the record of a finished dialog as
 * one JSON log line. A word of no known form keeps Kind::other, which leaves it to the session to
 * refuse it; texts are converted from UTF-8 to the ANSI code page here, so sessions compare and
 * store ANSI only.
 */
#include "ui/dialogs/dialog_answers.h"

#include "platform/kernel/codepage.h"

namespace zorv {

DialogAnswer parse_dialog_answer(const std::string& word)
{
    DialogAnswer a;
    a.word = word;
    if (word == "ok") {
        a.kind = DialogAnswer::Kind::ok;
    } else if (word == "cancel") {
        a.kind = DialogAnswer::Kind::cancel;
    } else if (word.starts_with("text:")) {
        a.kind = DialogAnswer::Kind::text;
        a.text = utf8_to_ansi(std::string_view(word).substr(5));
    } else if (word.starts_with("pick:")) {
        const std::string digits = word.substr(5);
        // At most eight digits reach std::stoul, so 99999999 is the largest number converted and
        // nothing overflows or throws; "pick:" alone and "pick:3x" become the number beyond any
        // list.
        bool number = !digits.empty() && digits.size() < 9;
        for (char c : digits)
            number = number && c >= '0' && c <= '9';
        // An entry number no list can have is still a pick: it is refused as beyond the list.
        a.kind = DialogAnswer::Kind::pick;
        a.pick = number ? std::stoul(digits) : static_cast<std::size_t>(-1);
    }
    return a;
}

std::string json_text(std::string_view ansi) { return json_string_from_ansi(ansi); }

void log_dialog(Platform& p, const DialogRecord& record)
{
    if (!p.automation().logging())
        return;
    std::string answer = "null";
    if (!record.answers.empty()) {
        std::string joined;
        for (const std::string& a : record.answers)
            joined += (joined.empty() ? "" : ",") + a;
        answer = json_string(joined);
    }
    p.automation().log("{\"event\":\"dialog\",\"template\":" + json_string(record.template_name)
        + ",\"caption\":" + json_text(record.caption) + ",\"answer\":" + answer + ",\"result\":"
        + record.result_json + (record.refused ? ",\"refused\":true" : "") + "}");
}

} // namespace zorv
