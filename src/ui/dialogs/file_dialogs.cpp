// @OPENFILE$, @SAVEFILE$, @CHOOSEDIR$ and the loader's question for a program.

#include "ui/dialogs/builtin_dialogs.h"

#include "data/long_names.h"
#include "ui/dialogs/file_dialog_session.h"
#include "values/conversions.h"
#include "values/item_list.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// What a finished dialog hands back: result is filled only on OK, so after any other ending it is
// the empty string.
struct FileDialogOutcome {
    bool ok = false;
    std::string result;
};

FileDialogOutcome run_file_dialog(Interpreter& in, FileDialogKind kind, const std::string& caption,
    const std::string& initial)
{
    FileDialogSession session(in.platform, kind, UseLongNames(in), initial);
    const DialogStep end = run_dialog_session(in, session, session.template_name(), caption);
    FileDialogOutcome out;
    out.ok = end == DialogStep::ok;
    if (out.ok)
        out.result = std::string(trim_blanks_view(session.result()));
    return out;
}

// Runs one dialog function: scans its arguments, shows the dialog, then leaves the name in the
// register as the function's value and the way it ended in dialog_result, 1 for OK and 2
// otherwise.
void file_dialog_function(Interpreter& in, FileDialogKind kind)
{
    std::string caption;
    std::string initial;
    // The directory dialog takes a single argument, which serves as both caption and starting
    // directory.
    if (kind == FileDialogKind::directory) {
        ScanArgument(in, ')', kind_any);
        caption = value_text_form(in).str();
        initial = caption;
    } else {
        // The caption is copied out before the next scan, which puts its own value into the same
        // register.
        ScanArgument(in, ',', kind_any);
        caption = value_text_form(in).str();
        ScanArgument(in, ')', kind_raw_text);
        initial = in.reg.text.str();
    }
    FileDialogOutcome out = run_file_dialog(in, kind, caption, initial);
    ItemListState& results = dialog_results(in);
    if (out.ok) {
        // Saving or choosing a directory leaves the chosen_text of an earlier open dialog as it
        // was.
        if (kind == FileDialogKind::open)
            results.chosen_text = Text(out.result);
        results.dialog_result = 1;
    } else {
        results.dialog_result = 2;
    }
    if (in.repaint_main_window)
        in.repaint_main_window(in);
    // Set after the repaint, so nothing the repaint leaves in the register can replace the result.
    in.reg.text = Text(out.result);
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

void fn_openfile(Interpreter& in) { file_dialog_function(in, FileDialogKind::open); }
void fn_savefile(Interpreter& in) { file_dialog_function(in, FileDialogKind::save); }
void fn_choosedir(Interpreter& in) { file_dialog_function(in, FileDialogKind::directory); }

} // namespace

// Returns nullopt when the dialog ends without OK, which callers can tell apart from an empty
// name.
std::optional<std::string> ChooseProgramFile(Interpreter& in, const std::string& title, const std::string& pattern)
{
    const FileDialogOutcome out = run_file_dialog(in, FileDialogKind::open, title, pattern);
    if (!out.ok)
        return std::nullopt;
    if (UseLongNames(in)) {
        // The program is opened by its 8.3 form.
        const Text short_form = ShortName(in, out.result);
        // Without a short form the name goes back as the dialog gave it.
        if (!short_form.empty())
            return short_form.str();
    }
    return out.result;
}

void register_file_dialog_handlers(HandlerTables& t)
{
    t.functions[158] = fn_openfile;
    t.functions[159] = fn_savefile;
    t.functions[209] = fn_choosedir;
}

} // namespace zorv
