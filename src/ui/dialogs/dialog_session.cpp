/*
 * Runs a modal dialog from a named template and lets a session object decide what its answers and
 * commands mean. run_dialog_session shows the session's state in the controls, feeds it the
 * scripted answers first and then the WM_COMMAND messages, and ends the dialog at the first step
 * that is not DialogStep::open. The text and list sessions keep the result in their own members,
 * so it can still be read after the window is gone. Whatever the end, one log line is written.
 */
#include "ui/dialogs/dialog_session.h"

#include "platform/platform.h"
#include "platform/user/controls/string_list.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "ui/dialogs/dialog_templates.h"
#include "ui/ui_state.h"
#include "values/conversions.h"

#include <algorithm>

namespace zorv {

std::vector<std::string> sorted_as_list_box(std::vector<std::string> entries)
{
    // The sort is stable: entries that compare_list_texts finds equal keep the order in which they
    // came.
    std::stable_sort(entries.begin(), entries.end(),
        [](const std::string& a, const std::string& b) { return compare_list_texts(a, b) < 0; });
    return entries;
}

namespace {

// The runtime's own templates, made known to the dialog manager once.
void ensure_templates()
{
    // The initializer of a static local runs on the first call only, so the templates are added
    // once per process, however many dialogs follow.
    static const bool added = [] {
        for (DialogTemplate& t : builtin_dialog_templates())
            AddDialogTemplate(std::move(t));
        return true;
    }();
    (void)added;
}

// Both codes are positive, which keeps them apart from the negative result that run_dialog_session
// takes as a failure to make the dialog.
int end_code(DialogStep step) { return step == DialogStep::ok ? 1 : 2; }

// The runtime's dialogs stand in the middle of the screen.
void center_on_screen(WindowManager& user, std::uint16_t dialog)
{
    Rect r;
    if (!user.GetWindowRect(dialog, r))
        return;
    // A dialog larger than the screen starts at 0, so its caption and top left corner stay in
    // view. On a screen 640 wide, a dialog 400 wide gets x = 120.
    const int x = std::max(0, (user.screen().width() - r.width()) / 2);
    const int y = std::max(0, (user.screen().height() - r.height()) / 2);
    user.SetWindowPos(dialog, 0, x, y, 0, 0, swp::nosize | swp::nozorder);
}

} // namespace

namespace dialog_controls {

// Replaces the control's entries and reads them back, because a sorting control may order them
// differently from the order in which they were added. Callers should index the returned list, not
// the one they passed; without the control the entries come back unchanged.
std::vector<std::string> fill_list(WindowManager& user, std::uint16_t dialog, std::uint16_t id,
    const std::vector<std::string>& entries, bool combo)
{
    const std::uint16_t control = GetDlgItem(user, dialog, id);
    if (!control)
        return entries;
    user.SendMessage(control, combo ? cb::resetcontent : lb::resetcontent, 0, 0);
    for (const std::string& e : entries)
        user.send_text(control, combo ? cb::addstring : lb::addstring, 0, e);
    return entries_of(user, dialog, id, combo);
}

std::vector<std::string> entries_of(WindowManager& user, std::uint16_t dialog, std::uint16_t id, bool combo)
{
    const std::uint16_t control = GetDlgItem(user, dialog, id);
    std::vector<std::string> shown;
    if (!control)
        return shown;
    const std::int32_t count = user.SendMessage(control, combo ? cb::getcount : lb::getcount, 0, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string text;
        user.send_for_text(control, combo ? cb::getlbtext : lb::gettext, static_cast<std::uint16_t>(i), 256, text);
        shown.push_back(text);
    }
    return shown;
}

// Every negative reply, such as the one for no selection, becomes -1, so callers need to test only
// for a value below 0.
int selection(WindowManager& user, std::uint16_t dialog, std::uint16_t id, bool combo)
{
    const std::int32_t sel = SendDlgItemMessage(user, dialog, id, combo ? cb::getcursel : lb::getcursel, 0, 0);
    return sel < 0 || sel > 0x7FFF ? -1 : static_cast<int>(sel);
}

std::string text_of(WindowManager& user, std::uint16_t dialog, std::uint16_t id)
{
    const std::uint16_t control = GetDlgItem(user, dialog, id);
    return control ? user.GetWindowText(control) : std::string();
}

void enable(WindowManager& user, std::uint16_t dialog, std::uint16_t id, bool on)
{
    if (const std::uint16_t control = GetDlgItem(user, dialog, id))
        user.EnableWindow(control, on);
}

} // namespace dialog_controls

DialogStep run_dialog_session(Interpreter& in, DialogSession& session, std::string template_name,
    std::string caption)
{
    Platform& p = in.platform;
    WindowManager& user = p.user();
    DialogRecord record{std::move(template_name), std::move(caption), {}, {}, false};
    ensure_templates();
    // Cancel stands until finish() records something else, so an unknown template name also ends
    // as Cancel and is still logged.
    DialogStep end = DialogStep::cancel;
    if (const DialogTemplate* found = FindDialogTemplate(record.template_name)) {
        // A copy, because the caption is set for this one dialog and the registered template must
        // stay as it is for the next.
        DialogTemplate t = *found;
        t.caption = record.caption;
        auto finish = [&](std::uint16_t dialog, DialogStep step) {
            end = step;
            EndDialog(user, dialog, end_code(step));
        };
        // The procedure holds references to locals of this function, so it may be called only
        // while DialogBoxIndirect below is running.
        DialogProc proc = [&](std::uint16_t dialog, std::uint16_t message, std::uint16_t wparam, std::int32_t lparam) {
            if (message == wm::initdialog) {
                center_on_screen(user, dialog);
                session.show(user, dialog);
                // The scripted answers, in order, while the dialog stays open; with none left
                // the dialog waits for scripted input or the person, and when nothing more
                // can come the dialog manager presses the default button.
                while (std::optional<std::string> word = p.automation().next_answer()) {
                    record.answers.push_back(*word);
                    bool refused = false;
                    // A refusal outweighs the returned step and closes the dialog. Answers after
                    // the one that ends the dialog are not taken here and remain for the next
                    // dialog.
                    const DialogStep step = session.answer(parse_dialog_answer(*word), refused);
                    if (refused) {
                        record.refused = true;
                        finish(dialog, DialogStep::cancel);
                        return true;
                    }
                    if (step != DialogStep::open) {
                        finish(dialog, step);
                        return true;
                    }
                    // The answer changed only the session's members; showing it again brings the
                    // controls into line before the next answer.
                    session.show(user, dialog);
                }
                return true;
            }
            if (message == wm::command) {
                // The high word of lParam is the notification code. The cast to unsigned comes
                // first so that the shift brings in zeros and not the sign.
                const DialogStep step = session.command(user, dialog, wparam,
                    static_cast<std::uint16_t>(static_cast<std::uint32_t>(lparam) >> 16));
                if (step != DialogStep::open)
                    finish(dialog, step);
                return true;
            }
            return false;
        };
        // A dialog that cannot be made counts as Cancel; one that the dialog manager ends
        // without its OK being taken (the default button of a dialog that stays open) too.
        // What the program has written shows behind the dialog.
        if (in.repaint_main_window)
            in.repaint_main_window(in);
        const std::uint16_t owner = ui(in).main_window;
        if (DialogBoxIndirect(user, owner, t, proc) < 0)
            end = DialogStep::cancel;
    }
    // The session hears of the cancel before result_json is asked, so the logged result reflects
    // whatever cancelled() changes.
    if (end == DialogStep::cancel)
        session.cancelled();
    record.result_json = session.result_json(end);
    log_dialog(p, record);
    return end;
}

// Works on m_text alone and never reads the field. A text answer falls through to the OK case, so
// "text:" with nothing after it is refused just as "ok" is on an empty field.
DialogStep TextFieldSession::answer(const DialogAnswer& a, bool& refused)
{
    switch (a.kind) {
    case DialogAnswer::Kind::cancel: return DialogStep::cancel;
    case DialogAnswer::Kind::text:
        // The whole text is selected when the dialog starts: typing replaces it.
        m_text = typed(a.text);
        // The limit applies after typed(), which may lengthen the text: in the edit box each typed
        // "\n" counts as the two characters CR LF.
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

// A pick counts from 0 in the order the list box shows, so "pick:2" takes the third entry. That
// order is in m_shown only after show(), which run_dialog_session calls before the first answer.
// OK without a selection is accepted and gives an empty text.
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

void TextFieldSession::show(WindowManager& user, std::uint16_t dialog)
{
    if (!m_prompt.empty())
        SetDlgItemText(user, dialog, 100, m_prompt);
    const std::uint16_t field = GetDlgItem(user, dialog, 101);
    if (field) {
        // The message parameter has 16 bits, so the limit is capped at 65535; a limit of 65536
        // would otherwise arrive as 0.
        user.SendMessage(field, em::limittext, static_cast<std::uint16_t>(std::min<std::size_t>(m_limit, 0xFFFF)), 0);
        user.SetWindowText(field, m_text);
        // The low word is the start, 0, and the high word the end, 0xFFFF, which selects the whole
        // text so that typing replaces it.
        user.SendMessage(field, em::setsel, 0, static_cast<std::int32_t>(0xFFFF0000u));
    }
    dialog_controls::enable(user, dialog, 1, !m_text.empty());
    if (m_clipboard_buttons) {
        const bool selected = field && user.SendMessage(field, em::getsel, 0, 0) != 0;
        dialog_controls::enable(user, dialog, 102, selected);
        dialog_controls::enable(user, dialog, 103, selected);
    }
}

// m_text takes over the field's content only at OK; until then edits live in the control alone. OK
// on an empty field leaves the dialog open.
DialogStep TextFieldSession::command(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::uint16_t)
{
    const std::uint16_t field = GetDlgItem(user, dialog, 101);
    switch (id) {
    case 1:
        m_text = dialog_controls::text_of(user, dialog, 101);
        if (m_text.size() > m_limit)
            m_text.resize(m_limit);
        return m_text.empty() ? DialogStep::open : DialogStep::ok;
    case 2: return DialogStep::cancel;
    case 101:
        dialog_controls::enable(user, dialog, 1, !dialog_controls::text_of(user, dialog, 101).empty());
        if (m_clipboard_buttons) {
            const bool selected = field && user.SendMessage(field, em::getsel, 0, 0) != 0;
            dialog_controls::enable(user, dialog, 102, selected);
            dialog_controls::enable(user, dialog, 103, selected);
        }
        return DialogStep::open;
    case 102:
    case 103:
    case 104:
        if (m_clipboard_buttons && field) {
            // The clicked button has taken the focus, so it is handed back to the field and typing
            // can go on there.
            user.SendMessage(field, id == 102 ? wm::copy : id == 103 ? wm::cut : wm::paste, 0, 0);
            user.SetFocus(field);
        }
        return DialogStep::open;
    default: return DialogStep::open;
    }
}

void ListSession::show(WindowManager& user, std::uint16_t dialog)
{
    // The list is filled once. Later calls only move the selection, which keeps the indexes
    // already held in m_selected valid.
    if (!m_filled) {
        std::size_t longest = 0;
        for (const std::string& e : m_shown)
            longest = std::max(longest, e.size());
        // The scroll width allows 8 for each character of the longest entry: 100 characters give
        // 800. It stops at 32767, which is reached from 4096 characters on.
        SendDlgItemMessage(user, dialog, 101, lb::sethorizontalextent, static_cast<std::uint16_t>(std::min<std::size_t>(longest * 8, 0x7FFF)), 0);
        // The list as the control shows it is what picks count.
        m_shown = dialog_controls::fill_list(user, dialog, 101, m_shown, false);
        // The focus frame starts on the first entry, as in a list that was just filled.
        SendDlgItemMessage(user, dialog, 101, lb::setcaretindex, 0, 0);
        m_filled = true;
    }
    // With nothing selected, -1 becomes 0xFFFF, which clears the list box's selection.
    SendDlgItemMessage(user, dialog, 101, lb::setcursel, static_cast<std::uint16_t>(m_selected), 0);
}

DialogStep ListSession::command(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::uint16_t code)
{
    if (id == 1)
        return DialogStep::ok;
    if (id == 2)
        return DialogStep::cancel;
    // m_selected follows each selection change, so OK needs no look at the control. A double click
    // records its entry first and then counts as OK.
    if (id == 101 && (code == lbn::selchange || code == lbn::dblclk)) {
        const int sel = dialog_controls::selection(user, dialog, 101, false);
        if (sel >= 0 && static_cast<std::size_t>(sel) < m_shown.size())
            m_selected = sel;
        if (code == lbn::dblclk)
            return DialogStep::ok;
    }
    return DialogStep::open;
}

// Both answer() and command() check an index against m_shown before storing it, and this lookup
// relies on that.
std::string ListSession::pending() const
{
    return m_selected >= 0 ? m_shown[static_cast<std::size_t>(m_selected)] : std::string();
}

std::string ListSession::result_json(DialogStep end) const
{
    return json_text(end == DialogStep::ok ? std::string(trim_blanks_view(pending())) : std::string());
}

} // namespace zorv
