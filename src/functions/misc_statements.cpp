// Statements that set the state of the function families: the flip key, the random seed, and
// INI-file writing.

#include "core/errors.h"
#include "functions/arithmetic.h"
#include "functions/function_families.h"
#include "functions/strings.h"
#include "platform/platform.h"
#include "values/scanner.h"

namespace zorv {

namespace {

constexpr int msg_write_failed = 303;

void st_flipkey(Interpreter& in)
{
    ScanArgument(in, ' ', kind_raw_text);
    in.module<FlipKeyState>().key = make_flip_key(in.reg.text.view());
    in.handled = true;
}

void st_seedrandom(Interpreter& in)
{
    LocalTime t = in.platform.clock().GetLocalTime();
    auto low = static_cast<std::uint32_t>(t.hour * 256 + t.minute);
    auto high = static_cast<std::uint32_t>(t.second * 256 + t.hundredths);
    in.module<RandomState>().seed = (high << 16) | (low & 0xFFFF);
    in.handled = true;
}

void st_writeini(Interpreter& in)
{
    ScanArgument(in, ',', kind_raw_text);
    Text file = in.reg.text;
    ScanArgument(in, ',', kind_any);
    Text section = in.reg.text;
    ScanArgument(in, '=', kind_any);
    Text key = in.reg.text;
    ScanArgument(in, ' ', kind_any);
    Text value = in.reg.text;
    in.handled = true;
    // A key with "=" or a leading "[", or a line break in a value, would write lines that
    // read back as other entries: nothing is written (the service refuses them too).
    if (!profile_entry_is_safe(section.view(), key.view(), value.view())
        || !in.platform.profile().WritePrivateProfileString(section.view(), key.view(),
            value.view(), file.view()))
        ReportWarning(in, msg_write_failed, file.view());
}

} // namespace

void register_misc_statements(HandlerTables& tables)
{
    auto& s = tables.statements;
    s[119] = st_flipkey;
    s[188] = st_seedrandom;
    s[236] = st_writeini;
}

} // namespace zorv
