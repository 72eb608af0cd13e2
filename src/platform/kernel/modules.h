#pragma once
// KERNEL: the module table. Libraries are found by module name the way the 16-bit loader
// matches them: without regard to case, with or without ".DLL"/".EXE", the directory of a
// path ignored. The modules of this table are built in: the platform provides them itself
// (the host has no 16-bit libraries); a module that cannot work on this machine (a missing
// host library behind it) is not there.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// A library the platform provides. Its exports are found by name; what an export is depends
// on the module (the caller knows the module it asked for).
class BuiltinModule {
public:
    virtual ~BuiltinModule() = default;
    // The module name in upper case, without extension ("ODBC").
    virtual std::string_view name() const = 0;
    // Whether the module can be loaded on this machine; asked at every load.
    virtual bool available() { return true; }
    // The export of that name (names compared without regard to case), or null.
    virtual const void* find_export(std::string_view export_name) const = 0;
};

// Module handles are 16-bit instance handles; values below 32 are the loader's error codes.
class ModuleTable {
public:
    static constexpr std::uint16_t file_not_found = 2;

    void add(std::unique_ptr<BuiltinModule> module);

    // The module name a file or module name stands for: its last path component, upper-cased,
    // without ".DLL" or ".EXE".
    static std::string module_name(std::string_view file_name);

    // The built-in module of that file name when it is there (available), else null.
    BuiltinModule* find(std::string_view file_name);

    // LoadLibrary: the module's handle with its usage count raised, or file_not_found.
    std::uint16_t LoadLibrary(std::string_view file_name);
    // FreeLibrary: lowers the usage count; false for a handle that names no loaded module.
    bool FreeLibrary(std::uint16_t handle);
    // GetModuleHandle: the handle of a loaded module, or 0.
    std::uint16_t GetModuleHandle(std::string_view module_name) const;
    // GetModuleUsage: the usage count, 0 for a handle that names no loaded module.
    int GetModuleUsage(std::uint16_t handle) const;
    // GetProcAddress: the export, or null (also for an unloaded handle).
    const void* GetProcAddress(std::uint16_t handle, std::string_view export_name) const;
    // The module behind a loaded handle, or null.
    BuiltinModule* module(std::uint16_t handle) const;

private:
    struct Entry {
        std::unique_ptr<BuiltinModule> module;
        std::uint16_t handle = 0;
        int usage = 0;
    };
    const Entry* entry(std::uint16_t handle) const;

    std::vector<Entry> m_modules;
};

} // namespace zorv
