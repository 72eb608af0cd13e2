/*
 * Passes the file names of scripts to the DOS layer, converting them from ANSI to OEM on the way
 * in and back on the way out. UseLongNames decides from the setting and the system version, and
 * the name lookups and OpenScriptFile follow it at each call. RenameLong and CreateLong use the
 * long-name service whatever the setting says.
 */
#include "data/long_names.h"

#include "data/file_handles.h"
#include "platform/platform.h"

namespace zorv {

bool UseLongNames(Interpreter& in)
{
    std::int16_t setting = file_state(in).long_name_setting;
    if (setting == 0)
        return false;
    if (setting != -1)
        return true;
    // The low byte is the major version, the next byte the minor: 0x5F03 gives major 3 and minor
    // 95, which is enough for long names.
    std::uint32_t version = in.platform.GetVersion();
    unsigned major = version & 0xFF;
    unsigned minor = (version >> 8) & 0xFF;
    return major >= 4 || minor >= 95;
}

dos::NameMode CurrentNameMode(Interpreter& in)
{
    return UseLongNames(in) ? dos::NameMode::long_names : dos::NameMode::short_names;
}

namespace {

Text full_form(Interpreter& in, std::string_view name, bool long_form)
{
    if (!UseLongNames(in))
        return Text(name);
    auto& system = in.platform.dos();
    std::string oem = in.platform.oem().AnsiToOem(name);
    auto r = long_form ? system.long_path(oem) : system.short_path(oem);
    // Assigned on success too, replacing whatever an earlier call left pending.
    file_state(in).dos_error = r.error;
    return r ? Text(in.platform.oem().OemToAnsi(r.value)) : Text();
}

} // namespace

Text ShortName(Interpreter& in, std::string_view name)
{
    return full_form(in, name, false);
}

Text LongName(Interpreter& in, std::string_view name)
{
    return full_form(in, name, true);
}

dos::Result<std::unique_ptr<dos::DosFile>> OpenScriptFile(Interpreter& in, std::string_view name,
    dos::Access access)
{
    return in.platform.dos().open(in.platform.oem().AnsiToOem(name), access, CurrentNameMode(in));
}

bool RenameLong(Interpreter& in, std::string_view old_name, std::string_view new_name)
{
    dos::Status s = in.platform.dos().rename(in.platform.oem().AnsiToOem(old_name), in.platform.oem().AnsiToOem(new_name),
        dos::NameMode::long_names);
    file_state(in).dos_error = s;
    return s != dos::error::none;
}

bool CreateLong(Interpreter& in, std::string_view name)
{
    // The long-name service creates the file under its name directly: no temporary file that
    // another program could take, or that would be left behind.
    auto f = in.platform.dos().create(in.platform.oem().AnsiToOem(name), dos::NameMode::long_names);
    file_state(in).dos_error = f.error;
    return !f;
}

} // namespace zorv
