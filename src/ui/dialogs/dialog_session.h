#pragma once
// A built-in dialog's behaviour apart from the windows that show it: what its buttons, its
// text field and its lists do, so that scripted answers and the dialog's controls drive the
// same rules.

#include "core/interpreter.h"
#include "platform/user/window_manager.h"
#include "ui/dialogs/dialog_answers.h"

#include <string>
#include <vector>

namespace zorv {

enum class DialogStep { open, ok, cancel };

class DialogSession {
public:
    virtual ~DialogSession() = default;
    // Applies one scripted answer. `refused` is set when the dialog cannot take it (OK while
    // OK is disabled, a pick beyond the list, the wrong kind of answer).
    virtual DialogStep answer(const DialogAnswer& answer, bool& refused) = 0;
    // The default button, pressed when nothing more can come.
    virtual DialogStep press_default() = 0;
    // Called once when the dialog ends with Cancel.
    virtual void cancelled() {}
    // The result for the log line (a JSON value).
    virtual std::string result_json(DialogStep end) const = 0;

    // The dialog's controls: `show` makes them show the state (at the start and after every
    // scripted answer), `command` takes a WM_COMMAND of a control or button.
    virtual void show(WindowManager& user, std::uint16_t dialog) = 0;
    virtual DialogStep command(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::uint16_t code) = 0;
};

// Helpers for the controls of the built-in dialogs.
namespace dialog_controls {
// Empties the list box or combo box `id` and adds the entries; returns the entries in the
// order the control shows them (a sorted control sorts them itself).
std::vector<std::string> fill_list(WindowManager& user, std::uint16_t dialog, std::uint16_t id,
    const std::vector<std::string>& entries, bool combo);
// The entries of the list box or combo box `id` as it shows them.
std::vector<std::string> entries_of(WindowManager& user, std::uint16_t dialog, std::uint16_t id, bool combo);
int selection(WindowManager& user, std::uint16_t dialog, std::uint16_t id, bool combo);
// The whole text of a control, beyond 255 characters.
std::string text_of(WindowManager& user, std::uint16_t dialog, std::uint16_t id);
void enable(WindowManager& user, std::uint16_t dialog, std::uint16_t id, bool on);
} // namespace dialog_controls

// Runs the dialog: takes the scripted answers in order while it stays open; when they are
// used up, its default button is pressed (and a dialog that stays open after that ends as
// Cancel, so nothing hangs). Logs the dialog. Returns ok or cancel.
DialogStep run_dialog_session(Interpreter& in, DialogSession& session, std::string template_name,
    std::string caption);

// The dialog that shows a text and takes a new one (the input dialog): text field, OK and
// Cancel, OK enabled only while the field holds text.
class TextFieldSession : public DialogSession {
public:
    TextFieldSession(std::string text, std::size_t limit, std::string prompt = {}, bool clipboard_buttons = false)
        : m_text(std::move(text)), m_limit(limit), m_prompt(std::move(prompt)), m_clipboard_buttons(clipboard_buttons)
    {
        if (m_text.size() > m_limit)
            m_text.resize(m_limit);
    }
    DialogStep answer(const DialogAnswer& answer, bool& refused) override;
    DialogStep press_default() override { return m_text.empty() ? DialogStep::cancel : DialogStep::ok; }
    std::string result_json(DialogStep end) const override;
    void show(WindowManager& user, std::uint16_t dialog) override;
    DialogStep command(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::uint16_t code) override;
    const std::string& text() const { return m_text; }
    // The text an answer types into the field; the edit box reads "\n" as a line break.
    virtual std::string typed(const std::string& text) const { return text; }

protected:
    std::string m_text;
    std::size_t m_limit;
    std::string m_prompt;
    bool m_clipboard_buttons;
};

// The list dialog: entries as the list shows them; a pick selects one and presses OK.
class ListSession : public DialogSession {
public:
    explicit ListSession(std::vector<std::string> shown) : m_shown(std::move(shown)) {}
    DialogStep answer(const DialogAnswer& answer, bool& refused) override;
    DialogStep press_default() override { return DialogStep::ok; }
    std::string result_json(DialogStep end) const override;
    void show(WindowManager& user, std::uint16_t dialog) override;
    DialogStep command(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::uint16_t code) override;
    // The entry selected (-1: none) and its text.
    int selected() const { return m_selected; }
    std::string pending() const;

private:
    std::vector<std::string> m_shown;
    int m_selected = -1;
    bool m_filled = false;
};

// The list's order of a sorted list box: without regard to case (Windows-1252 letters),
// equal entries in the order they came.
std::vector<std::string> sorted_as_list_box(std::vector<std::string> entries);

} // namespace zorv
