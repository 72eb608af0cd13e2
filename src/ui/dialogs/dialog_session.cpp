#include "ui/dialogs/dialog_session.h"

#include "platform/platform.h"
#include "values/conversions.h"

#include <algorithm>

namespace zorv {

namespace {

unsigned char fold(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

} // namespace

std::vector<std::string> sorted_as_list_box(std::vector<std::string> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
        });
    });
    return entries;
}

DialogStep run_dialog_session(Interpreter& in, DialogSession& session, std::string template_name,
    std::string caption)
{
    Platform& p = in.platform;
    DialogRecord record{std::move(template_name), std::move(caption), {}, {}, false};
    DialogStep step = DialogStep::open;
    while (step == DialogStep::open) {
        std::optional<std::string> word = p.automation().next_answer();
        if (!word) {
            // Nothing more can come: the default button. A dialog that stays open after it
            // (a file dialog that only lists again) ends as Cancel.
            step = session.press_default();
            if (step == DialogStep::open)
                step = DialogStep::cancel;
            break;
        }
        record.answers.push_back(*word);
        bool refused = false;
        step = session.answer(parse_dialog_answer(*word), refused);
        if (refused) {
            record.refused = true;
            step = DialogStep::cancel;
        }
    }
    if (step == DialogStep::cancel)
        session.cancelled();
    record.result_json = session.result_json(step);
    log_dialog(p, record);
    return step;
}

DialogStep TextFieldSession::answer(const DialogAnswer& a, bool& refused)
{
    switch (a.kind) {
    case DialogAnswer::Kind::cancel: return DialogStep::cancel;
    case DialogAnswer::Kind::text:
        // The whole text is selected when the dialog starts: typing replaces it.
        m_text = typed(a.text);
        if (m_text.size() > m_limit)
            m_text.resize(m_limit);
        [[fallthrough]];
    case DialogAnswer::Kind::ok:
        if (m_text.empty()) {
            refused = true; // OK is disabled while the field is empty
            return DialogStep::cancel;
        }
        return DialogStep::ok;
    default: refused = true; return DialogStep::cancel;
    }
}

std::string TextFieldSession::result_json(DialogStep end) const
{
    return json_text(end == DialogStep::ok ? m_text : std::string());
}

DialogStep ListSession::answer(const DialogAnswer& a, bool& refused)
{
    switch (a.kind) {
    case DialogAnswer::Kind::cancel: return DialogStep::cancel;
    case DialogAnswer::Kind::ok: return DialogStep::ok;
    case DialogAnswer::Kind::pick:
        if (a.pick >= m_shown.size()) {
            refused = true;
            return DialogStep::cancel;
        }
        m_selected = static_cast<int>(a.pick);
        return DialogStep::ok;
    default: refused = true; return DialogStep::cancel;
    }
}

std::string ListSession::pending() const
{
    return m_selected >= 0 ? m_shown[static_cast<std::size_t>(m_selected)] : std::string();
}

std::string ListSession::result_json(DialogStep end) const
{
    return json_text(end == DialogStep::ok ? std::string(trim_blanks_view(pending())) : std::string());
}

} // namespace zorv
