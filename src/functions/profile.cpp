// @INIREAD$: one entry of a private INI file.

#include "functions/function_families.h"
#include "platform/platform.h"
#include "values/conversions.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// The platform's buffer holds 255 bytes with the terminator: at most 254 characters.
constexpr std::size_t ini_buffer_size = 255;

void fn_iniread(Interpreter& in)
{
    ScanArgument(in, ',', kind_raw_text);
    Text file = in.reg.text;
    ScanArgument(in, ',', kind_any);
    Text section = in.reg.text;
    ScanArgument(in, ')', kind_any);
    Text entry = in.reg.text;
    std::string value = in.platform.profile().GetPrivateProfileString(section.view(), entry.view(),
        "", ini_buffer_size, file.view());
    in.reg.text = TrimBlanks(value);
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

} // namespace

void register_profile_functions(HandlerTables& tables) { tables.functions[199] = fn_iniread; }

} // namespace zorv
