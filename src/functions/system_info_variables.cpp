// System variables of the platform: the current drive, the Windows and system directories,
// the versions and the tick count.

#include "functions/function_families.h"
#include "platform/platform.h"

#include <string>

namespace zorv {

namespace {

void set_text(Interpreter& in, std::string_view text)
{
    in.reg.text = Text(text);
    in.reg.kind = ValueKind::text;
}

// $CURDRIVE: the drive letter and the colon of the current directory.
void sv_curdrive(Interpreter& in)
{
    const char drive[2] = {static_cast<char>('A' + in.platform.dos().current_drive()), ':'};
    set_text(in, std::string_view(drive, 2));
}

void sv_windowsdir(Interpreter& in) { set_text(in, in.platform.GetWindowsDirectory()); }
void sv_systemdir(Interpreter& in) { set_text(in, in.platform.GetSystemDirectory()); }

// Both version variables hold GetVersion's whole result in the long register.
void version_text(Interpreter& in, int major_byte, int minor_byte)
{
    const std::uint32_t v = in.platform.GetVersion();
    in.reg.long_int = static_cast<std::int32_t>(v);
    set_text(in, std::to_string((v >> (8 * major_byte)) & 0xFF) + "." + std::to_string((v >> (8 * minor_byte)) & 0xFF));
}

void sv_dosversion(Interpreter& in) { version_text(in, 3, 2); }
void sv_winversion(Interpreter& in) { version_text(in, 0, 1); }
void sv_ticks(Interpreter& in) { in.reg.long_int = static_cast<std::int32_t>(in.platform.GetTickCount()); }

} // namespace

void register_system_info_variables(HandlerTables& tables)
{
    auto& v = tables.system_variables;
    v[149] = sv_curdrive;
    v[151] = sv_windowsdir;
    v[152] = sv_systemdir;
    v[153] = sv_dosversion;
    v[154] = sv_winversion;
    v[192] = sv_ticks;
}

} // namespace zorv
