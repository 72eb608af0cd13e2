// The statements that reach the rest of the system: the DDE client, the clipboard, program
// start, help files, ending the Windows session, beeps and port output.

#include "core/errors.h"
#include "core/program_exit.h"
#include "platform/platform.h"
#include "platform/user/dde_server.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "values/item_list.h"
#include "ui/ui_handlers.h"
#include "values/scanner.h"

#include <cstring>

namespace zorv {

namespace {

constexpr unsigned gmem_moveable = 0x0002;
constexpr unsigned gmem_zeroinit = 0x0040;
constexpr unsigned gmem_ddeshare = 0x2000;
constexpr int sw_shownormal = 1;
constexpr std::uint16_t broadcast = 0xFFFF;

// Copies a text with its terminator into a global block; false when the block is too small.
bool copy_into_block(GlobalMemory& memory, std::uint16_t block, std::string_view text)
{
    const auto size = static_cast<std::uint32_t>(text.size() + 1);
    std::uint8_t* bytes = memory.resolve(memory.GlobalLock(block), size);
    if (!bytes)
        return false;
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = 0;
    memory.GlobalUnlock(block);
    return true;
}

// Until a key or a character arrives (the partner's acknowledgement records one).
void wait_for_key_or_character(Interpreter& in)
{
    EventState& e = ui(in).events;
    for (;;) {
        PumpMessages(in);
        if (e.last_key != 0 || e.last_character != 0)
            return;
        WaitForInput(in);
    }
}

// ---- DDE ------------------------------------------------------------------------------------

void st_ddeinitiate(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_text);
    Text application = in.reg.text;
    ScanArgument(in, sep_rest, kind_text);
    Text topic = in.reg.text;
    // The main window is the client; the servers answer while the initiate is sent, so the
    // partner is known when it returns. Without an answer there is nothing to wait for.
    EnsureMainWindow(in);
    in.platform.program_manager_window();
    AtomTable& atoms = in.platform.atoms();
    const std::uint16_t app_atom = atoms.GlobalAddAtom(application.view());
    const std::uint16_t topic_atom = atoms.GlobalAddAtom(topic.view());
    EventState& e = ui(in).events;
    e.dde_partner = 0;
    e.dde_broadcast = true;
    user_of(in).SendMessage(broadcast, wm::dde_initiate, ui(in).main_window, dde_lparam(app_atom, topic_atom));
    e.dde_broadcast = false;
    atoms.GlobalDeleteAtom(app_atom);
    atoms.GlobalDeleteAtom(topic_atom);
}

void st_ddeexecute(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_text);
    Text command = in.reg.text;
    EnsureMainWindow(in);
    EventState& e = ui(in).events;
    if (e.dde_partner == 0)
        return; // no conversation: nothing is sent, nothing awaited
    GlobalMemory& memory = in.platform.memory();
    const std::uint16_t block = memory.GlobalAlloc(gmem_moveable | gmem_ddeshare,
        static_cast<std::uint32_t>(command.view().size() + 1));
    if (!block)
        return;
    copy_into_block(memory, block, command.view());
    e.last_key = 0;
    e.last_character = 0;
    if (user_of(in).PostMessage(e.dde_partner, wm::dde_execute, ui(in).main_window, dde_lparam(block, block)))
        wait_for_key_or_character(in);
    memory.GlobalFree(block);
}

void st_ddeterminate(Interpreter& in)
{
    in.handled = true;
    EventState& e = ui(in).events;
    if (e.dde_partner)
        user_of(in).PostMessage(e.dde_partner, wm::dde_terminate, ui(in).main_window, 0);
    e.dde_partner = 0;
}

// ---- clipboard ------------------------------------------------------------------------------

void st_clearclip(Interpreter& in)
{
    in.handled = true;
    Clipboard& clipboard = in.platform.clipboard();
    if (!clipboard.OpenClipboard(in.main_window))
        return;
    clipboard.EmptyClipboard();
    clipboard.CloseClipboard();
}

void st_putclip(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_any);
    Text text = value_text_form(in);
    GlobalMemory& memory = in.platform.memory();
    // Room for all 255 characters and the terminator.
    const std::uint16_t block = memory.GlobalAlloc(gmem_moveable | gmem_ddeshare | gmem_zeroinit, 256);
    if (!block)
        return;
    Clipboard& clipboard = in.platform.clipboard();
    if (!clipboard.OpenClipboard(in.main_window)) {
        memory.GlobalFree(block);
        return;
    }
    copy_into_block(memory, block, text.view());
    if (!clipboard.SetClipboardData(clipboard_format::text, block))
        memory.GlobalFree(block);
    clipboard.CloseClipboard();
}

// ---- programs, help, the session --------------------------------------------------------------

void st_exec(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_raw_text);
    Text command = in.reg.text;
    in.platform.WinExec(command.view(), sw_shownormal);
}

void st_execend(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_raw_text);
    Text command = in.reg.text;
    // The next program may read what this one wrote: tables and files are closed first.
    in.close_module_files();
    in.platform.WinExec(command.view(), sw_shownormal);
    in.stop = true;
}

void st_help(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_raw_text);
    Text file = in.reg.text;
    ScanArgument(in, sep_rest, kind_text);
    Text topic = in.reg.text;
    constexpr int help_index = 3;
    constexpr int help_on_help = 4;
    constexpr int help_partial_key = 0x0105;
    if (topic.view() == "?")
        in.platform.WinHelp(file.view(), help_on_help, "");
    else if (topic.view() == "*")
        in.platform.WinHelp(file.view(), help_index, "");
    else
        in.platform.WinHelp(file.view(), help_partial_key, topic.view());
}

// Ends the runtime as a closed window does, through the common end (tables closed, files
// written); the host's session is never touched.
void st_exitwindows(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_number);
    const bool restart = in.reg.integer != 0;
    in.platform.automation().log(std::string("{\"event\":\"exitwindows\",\"restart\":")
        + (restart ? "true" : "false") + "}");
    ShutDown(in, exit_closed);
}

void st_beep(Interpreter& in)
{
    in.handled = true;
    in.platform.MessageBeep(0);
}

// ---- ports ----------------------------------------------------------------------------------

void scan_port_and_value(Interpreter& in, std::uint16_t& port, std::uint16_t& value)
{
    ScanArgument(in, ',', kind_any);
    port = static_cast<std::uint16_t>(in.reg.integer);
    ScanArgument(in, sep_rest, kind_any);
    value = static_cast<std::uint16_t>(in.reg.integer);
}

void st_outbyte(Interpreter& in)
{
    in.handled = true;
    std::uint16_t port = 0, value = 0;
    scan_port_and_value(in, port, value);
    in.platform.ports().write_byte(port, static_cast<std::uint8_t>(value & 0xFF));
}

void st_outword(Interpreter& in)
{
    in.handled = true;
    std::uint16_t port = 0, value = 0;
    scan_port_and_value(in, port, value);
    in.platform.ports().write_word(port, value);
}

} // namespace

void register_system_statements(HandlerTables& t)
{
    auto& s = t.statements;
    s[89] = st_ddeinitiate;
    s[88] = st_ddeexecute;
    s[87] = st_ddeterminate;
    s[246] = st_clearclip;
    s[247] = st_putclip;
    s[146] = st_exec;
    s[147] = st_execend;
    s[105] = st_help;
    s[96] = st_exitwindows;
    s[189] = st_beep;
    s[104] = st_outbyte;
    s[252] = st_outword;
}

} // namespace zorv
