// The system, device and environment functions: serial ports, I/O ports, program start,
// module usage, the environment, the clipboard, the command line and the icons of a file.
// Each is a thin wrapper around one or two platform calls; the scripts test the results.

#include "core/errors.h"
#include "data/long_names.h"
#include "functions/function_families.h"
#include "platform/dos/host_names.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "platform/user/icons.h"
#include "values/scanner.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace zorv {

namespace {

constexpr int msg_missing_parameter = 208;

// Results of signed 16-bit platform functions are sign-extended, handles and counts zero-
// extended; the value kind is 2 either way.
void signed_result(Interpreter& in, int value)
{
    in.reg.long_int = static_cast<std::int16_t>(value);
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

void unsigned_result(Interpreter& in, unsigned value)
{
    in.reg.long_int = static_cast<std::uint16_t>(value);
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

void text_result(Interpreter& in, std::string_view text)
{
    in.reg.text = Text(text.substr(0, 255));
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

int scan_int(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return in.reg.integer;
}

// A port argument given as a long: its low 16 bits.
int scan_port_id(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return static_cast<std::int16_t>(in.reg.long_int & 0xFFFF);
}

// ---- serial ports ---------------------------------------------------------------------------

void fn_commopen(Interpreter& in)
{
    ScanArgument(in, ',', kind_text);
    Text name = in.reg.text;
    auto in_size = static_cast<std::uint16_t>(scan_int(in, ','));
    auto out_size = static_cast<std::uint16_t>(scan_int(in, ')'));
    signed_result(in, in.platform.comm().OpenComm(name.view(), in_size, out_size));
}

void fn_commclose(Interpreter& in) { signed_result(in, in.platform.comm().CloseComm(scan_int(in, ')'))); }

// The port the mode text names ("COM2:..." is port 1), -1 when it names none.
int port_of_mode(std::string_view mode)
{
    while (!mode.empty() && mode.front() == ' ')
        mode.remove_prefix(1);
    if (mode.size() < 4 || (mode[0] | 0x20) != 'c' || (mode[1] | 0x20) != 'o' || (mode[2] | 0x20) != 'm'
        || mode[3] < '1' || mode[3] > '9')
        return -1;
    return mode[3] - '1';
}

void fn_commmode(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    Text mode = in.reg.text;
    CommDriver& comm = in.platform.comm();
    // The port's current settings first, so that what the text does not name stays as it is.
    Dcb dcb;
    if (int port = port_of_mode(mode.view()); port >= 0)
        comm.GetCommState(port, dcb);
    int result = comm.BuildCommDCB(mode.view(), dcb);
    if (result == 0)
        result = comm.SetCommState(dcb);
    signed_result(in, result);
}

void fn_commsetup(Interpreter& in)
{
    int port = scan_int(in, ',');
    int values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = scan_int(in, i == 5 ? ')' : ',');
    CommDriver& comm = in.platform.comm();
    Dcb dcb;
    int result = comm.GetCommState(port, dcb);
    if (result == 0) {
        std::uint16_t* fields[6] = {&dcb.rls_timeout, &dcb.cts_timeout, &dcb.dsr_timeout,
            &dcb.flags, &dcb.xon_lim, &dcb.xoff_lim};
        for (int i = 0; i < 6; ++i)
            if (values[i] != -1)
                *fields[i] = static_cast<std::uint16_t>(values[i]);
        result = comm.SetCommState(dcb);
    }
    signed_result(in, result);
}

void fn_commerror(Interpreter& in)
{
    ComStat status;
    signed_result(in, in.platform.comm().GetCommError(scan_int(in, ')'), &status));
}

void fn_commwrite(Interpreter& in)
{
    int port = scan_port_id(in, ',');
    ScanArgument(in, ')', kind_text);
    Text text = in.reg.text;
    auto bytes = reinterpret_cast<const std::uint8_t*>(text.view().data());
    signed_result(in, in.platform.comm().WriteComm(port, bytes, static_cast<int>(text.view().size())));
}

void fn_commread(Interpreter& in)
{
    int port = scan_port_id(in, ',');
    int count = std::min(scan_int(in, ')'), 255);
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
    in.reg.text.clear();
    if (count < 1)
        return; // nothing asked for: nothing read
    CommDriver& comm = in.platform.comm();
    std::uint8_t buffer[255] = {};
    int r = comm.ReadComm(port, buffer, count);
    if (r < 0) {
        // An error is pending: the text is empty, and what was taken waits for the next read
        // (GetCommError tells the error and clears it).
        comm.return_to_input(port, std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(-r)));
        return;
    }
    auto n = static_cast<std::size_t>(r);
    const auto* zero = std::find(buffer, buffer + n, std::uint8_t{0});
    const auto length = static_cast<std::size_t>(zero - buffer);
    // The text ends at a zero byte; the bytes after it stay queued.
    if (length + 1 < n)
        comm.return_to_input(port, std::span<const std::uint8_t>(buffer + length + 1, n - length - 1));
    in.reg.text = Text(std::string_view(reinterpret_cast<const char*>(buffer), length));
}

// ---- I/O ports, programs, modules -----------------------------------------------------------

void fn_portbyte(Interpreter& in)
{
    unsigned_result(in, in.platform.ports().read_byte(static_cast<std::uint16_t>(scan_int(in, ')'))));
}

void fn_portword(Interpreter& in)
{
    unsigned_result(in, in.platform.ports().read_word(static_cast<std::uint16_t>(scan_int(in, ')'))));
}

void fn_execute(Interpreter& in)
{
    ScanArgument(in, ',', kind_raw_text);
    Text command = in.reg.text;
    auto show = static_cast<std::uint16_t>(scan_int(in, ')'));
    if (show > 9)
        show = 0; // hidden
    unsigned_result(in, in.platform.WinExec(command.view(), show));
}

// The usage of a started program's instance, of the runtime itself, or of a loaded library.
void fn_moduleusage(Interpreter& in)
{
    const auto handle = static_cast<std::uint16_t>(scan_int(in, ')'));
    int usage = in.platform.programs().GetModuleUsage(handle);
    if (usage == 0)
        usage = in.platform.modules().GetModuleUsage(handle);
    signed_result(in, usage);
}

// ---- environment, clipboard, command line, icons --------------------------------------------

void fn_envvar(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    Text name = in.reg.text;
    text_result(in, environment_value(dos_environment(), name.view()));
}

void fn_cliptext(Interpreter& in)
{
    Clipboard& clipboard = in.platform.clipboard();
    GlobalMemory& memory = in.platform.memory();
    std::string text;
    // A clipboard that cannot be opened, or holds no text, gives the empty text.
    if (clipboard.OpenClipboard(in.main_window)) {
        if (clipboard.IsClipboardFormatAvailable(clipboard_format::oem_text)) {
            std::uint16_t block = clipboard.GetClipboardData(clipboard_format::text);
            const std::uint32_t size = memory.GlobalSize(block);
            if (const std::uint8_t* bytes = size ? memory.resolve(memory.GlobalLock(block), size) : nullptr) {
                const auto* chars = reinterpret_cast<const char*>(bytes);
                text.assign(chars, ::strnlen(chars, std::min<std::uint32_t>(size, 255)));
                memory.GlobalUnlock(block);
            }
        }
        clipboard.CloseClipboard();
    }
    text_result(in, text);
}

// The runtime's own executable as a DOS path: through the drive that holds it, otherwise the
// host path with "\" for "/".
std::string runtime_dos_path(Interpreter& in)
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string host = n > 0 ? std::string(buffer, static_cast<std::size_t>(n))
                             : (in.arguments.empty() ? std::string() : in.arguments[0]);
    std::string oem = dos::dos_path_of_host(in.platform.dos(), host);
    if (!oem.empty())
        return in.platform.oem().OemToAnsi(oem);
    std::replace(host.begin(), host.end(), '/', '\\');
    return utf8_to_ansi(host);
}

void fn_cmdparam(Interpreter& in)
{
    int n = scan_int(in, ')');
    const int count = in.arguments.empty() ? 0 : static_cast<int>(in.arguments.size()) - 1;
    if (n < 0) {
        text_result(in, "");
    } else if (n == 0) {
        text_result(in, runtime_dos_path(in));
    } else if (n > count) {
        ReportError(in, msg_missing_parameter, "");
        text_result(in, "");
    } else {
        text_result(in, utf8_to_ansi(in.arguments[static_cast<std::size_t>(n)]));
    }
}

void fn_iconcount(Interpreter& in)
{
    ScanArgument(in, ')', kind_raw_text);
    Text name = in.reg.text;
    std::string bytes;
    auto f = in.platform.dos().open(in.platform.oem().AnsiToOem(name.view()), dos::Access::read,
        CurrentNameMode(in));
    if (f) {
        char chunk[4096];
        for (;;) {
            auto r = f.value->read(chunk, sizeof chunk);
            if (!r || r.value == 0 || bytes.size() > (16u << 20))
                break;
            bytes.append(chunk, r.value);
        }
    }
    unsigned_result(in, icon_count_of_file(bytes));
}

} // namespace

void register_system_functions(HandlerTables& tables)
{
    auto& f = tables.functions;
    f[119] = fn_commopen;
    f[120] = fn_commclose;
    f[85] = fn_commmode;
    f[84] = fn_commsetup;
    f[83] = fn_commerror;
    f[121] = fn_commwrite;
    f[122] = fn_commread;
    f[88] = fn_portbyte;
    f[250] = fn_portword;
    f[253] = fn_execute;
    f[254] = fn_moduleusage;
    f[251] = fn_envvar;
    f[204] = fn_cliptext;
    f[188] = fn_cmdparam;
    f[123] = fn_iconcount;
}

} // namespace zorv
