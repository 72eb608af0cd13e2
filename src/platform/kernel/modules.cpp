#include "platform/kernel/modules.h"

#include <algorithm>
#include <cctype>

namespace zorv {

namespace {

// Instance handles of built-in modules: even numbers from here on, one per module, so that
// they never fall below 32 and never collide with the loader's error codes.
constexpr std::uint16_t first_module_handle = 0x0100;

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

void ModuleTable::add(std::unique_ptr<BuiltinModule> module)
{
    Entry e;
    e.handle = static_cast<std::uint16_t>(first_module_handle + 2 * m_modules.size());
    e.module = std::move(module);
    m_modules.push_back(std::move(e));
}

std::string ModuleTable::module_name(std::string_view file_name)
{
    const std::size_t cut = file_name.find_last_of("\\/:");
    if (cut != std::string_view::npos)
        file_name.remove_prefix(cut + 1);
    std::string name = upper(file_name);
    for (std::string_view ext : {".DLL", ".EXE", ".DRV"})
        if (name.size() > ext.size() && name.ends_with(ext))
            name.resize(name.size() - ext.size());
    return name;
}

BuiltinModule* ModuleTable::find(std::string_view file_name)
{
    const std::string name = module_name(file_name);
    for (Entry& e : m_modules)
        if (e.module->name() == name)
            return e.module->available() ? e.module.get() : nullptr;
    return nullptr;
}

std::uint16_t ModuleTable::LoadLibrary(std::string_view file_name)
{
    const std::string name = module_name(file_name);
    for (Entry& e : m_modules) {
        if (e.module->name() != name)
            continue;
        if (e.usage == 0 && !e.module->available())
            return file_not_found;
        ++e.usage;
        return e.handle;
    }
    return file_not_found;
}

const ModuleTable::Entry* ModuleTable::entry(std::uint16_t handle) const
{
    if (handle < 32)
        return nullptr;
    for (const Entry& e : m_modules)
        if (e.handle == handle && e.usage > 0)
            return &e;
    return nullptr;
}

bool ModuleTable::FreeLibrary(std::uint16_t handle)
{
    const Entry* e = entry(handle);
    if (!e)
        return false;
    --const_cast<Entry*>(e)->usage;
    return true;
}

std::uint16_t ModuleTable::GetModuleHandle(std::string_view module_name_given) const
{
    const std::string name = module_name(module_name_given);
    for (const Entry& e : m_modules)
        if (e.usage > 0 && e.module->name() == name)
            return e.handle;
    return 0;
}

int ModuleTable::GetModuleUsage(std::uint16_t handle) const
{
    const Entry* e = entry(handle);
    return e ? e->usage : 0;
}

const void* ModuleTable::GetProcAddress(std::uint16_t handle, std::string_view export_name) const
{
    const Entry* e = entry(handle);
    return e ? e->module->find_export(export_name) : nullptr;
}

BuiltinModule* ModuleTable::module(std::uint16_t handle) const
{
    const Entry* e = entry(handle);
    return e ? e->module.get() : nullptr;
}

} // namespace zorv
