#include "ui/three_d_controls.h"

#include "platform/kernel/library_search.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/program_start.h"
#include "platform/platform.h"
#include "platform/user/icons.h"

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

namespace {

constexpr unsigned sem_noopenfileerrorbox = 0x8000;

constexpr const char* entry_names[] = {"CTL3DAUTOSUBCLASS", "CTL3DCOLORCHANGE", "CTL3DCTLCOLOREX",
    "CTL3DENABLED", "CTL3DDLGFRAMEPAINT", "CTL3DGETVER", "CTL3DREGISTER", "CTL3DSUBCLASSDLG",
    "CTL3DSUBCLASSDLGEX", "CTL3DSUBCLASSCTL", "CTL3DUNREGISTER"};

// Calls an entry point of the library with 16-bit parameters, first parameter first; 0 for
// a missing one or a library of the host (whose functions take no 16-bit block).
std::uint32_t call_export(Platform& p, const ThreeDControls& s, const char* name,
    std::initializer_list<std::uint16_t> words)
{
    const auto found = s.entries.find(name);
    if (found == s.entries.end() || !found->second || p.modules().kind(s.library) != ModuleTable::Kind::builtin)
        return 0;
    const auto* e = static_cast<const BuiltinExport*>(found->second);
    // The caller pushes the first parameter first: it lies at the top of the block.
    std::vector<std::uint8_t> block;
    for (auto it = std::rbegin(words); it != std::rend(words); ++it) {
        block.push_back(static_cast<std::uint8_t>(*it & 0xFF));
        block.push_back(static_cast<std::uint8_t>(*it >> 8));
    }
    block.resize(ParameterBlock::size_of(e->layout), 0);
    return e->call(p, ParameterBlock(block.data(), block.size(), e->layout));
}

// ZOR3D: the first entry named exactly so; its value (at most 20 characters) switches the
// controls off when it is exactly "NEIN" or "NO".
bool switched_off_by_environment()
{
    for (const std::string& entry : dos_environment()) {
        if (entry.rfind("ZOR3D=", 0) != 0)
            continue;
        const std::string value = entry.substr(6, 20);
        return value == "NEIN" || value == "NO";
    }
    return false;
}

std::uint16_t load_library(Platform& p, bool old_windows)
{
    ModuleTable& modules = p.modules();
    std::uint16_t handle = 0;
    if (old_windows) {
        if (LibraryFileSearch(p, "CTL3DV2.DLL", "ZORVAN"))
            handle = modules.LoadLibrary("CTL3DV2.DLL");
        if (handle < 32 && LibraryFileSearch(p, "CTL3D.DLL", "ZORVAN"))
            handle = modules.LoadLibrary("CTL3D.DLL");
        return handle;
    }
    p.SetErrorMode(sem_noopenfileerrorbox);
    handle = modules.LoadLibrary("CTL3DV2.DLL");
    if (handle < 32)
        handle = modules.LoadLibrary("CTL3D.DLL");
    p.SetErrorMode(0);
    return handle;
}

} // namespace

void Start3D(Interpreter& in)
{
    ThreeDControls& s = in.module<ThreeDControls>();
    Platform& p = in.platform;
    const std::uint32_t version = p.GetVersion();
    s.enabled = true;
    s.old_windows = (version & 0xFF) == 3 && (version & 0xFFFF) < 0x0A00;
    s.library = s.version = 0;
    s.registered = s.active = s.auto_subclassing = false;
    s.entries.clear();

    if (switched_off_by_environment())
        s.enabled = false;
    // The search asks for "Ctl3D.DLL" whichever library is then loaded.
    if (!s.enabled || !LibraryFileSearch(p, "Ctl3D.DLL", "ZORVAN"))
        return;
    const std::uint16_t handle = load_library(p, s.old_windows);
    if (handle < 32)
        return;
    s.library = handle;
    for (const char* name : entry_names)
        s.entries[name] = s.old_windows && std::string_view(name) == "CTL3DSUBCLASSDLGEX"
            ? nullptr : p.modules().GetProcAddress(handle, name);
    const std::uint16_t task = p.GetCurrentTask();
    s.registered = call_export(p, s, "CTL3DREGISTER", {task}) != 0;
    if (s.registered) {
        s.version = static_cast<std::uint16_t>(call_export(p, s, "CTL3DGETVER", {}));
        const bool enabled = call_export(p, s, "CTL3DENABLED", {}) != 0;
        s.active = enabled && s.version >= 9;
    }
    if (s.active) {
        if (!s.old_windows)
            s.auto_subclassing = call_export(p, s, "CTL3DAUTOSUBCLASS", {program_instance}) != 0;
        return;
    }
    // Not usable: a library that took the registration is told before it is freed.
    if (s.registered)
        call_export(p, s, "CTL3DUNREGISTER", {task});
    p.modules().FreeLibrary(handle);
    s.library = s.version = 0;
    s.registered = s.auto_subclassing = false;
    s.entries.clear();
}

void Stop3D(Interpreter& in)
{
    ThreeDControls& s = in.module<ThreeDControls>();
    if (!s.active)
        return;
    call_export(in.platform, s, "CTL3DUNREGISTER", {in.platform.GetCurrentTask()});
    in.platform.modules().FreeLibrary(s.library);
    s.library = s.version = 0;
    s.registered = s.active = s.auto_subclassing = false;
    s.entries.clear();
}

void ThreeDControls::on_end(Interpreter& in, int) { Stop3D(in); }

} // namespace zorv
