#pragma once
// KERNEL: the module table. Libraries are found by module name the way the 16-bit loader
// matches them: without regard to case, with or without ".DLL"/".EXE", the directory of a
// path ignored. Two kinds of module stand behind one interface:
// - built-in modules, which the platform provides itself (the host has no 16-bit libraries);
//   a module that cannot work on this machine (a missing host library behind it) is not there;
// - host shared libraries, loaded only from an explicit path (a name with "/" or ending in
//   ".so"; a relative one taken in the current folder the caller names) or from a mapping the
//   user gives (NAME=PATH). No other name is looked for anywhere: nothing is found in the
//   current directory or along PATH by chance.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

class Platform;

// The parameters of a call as a 16-bit caller lays them out: the block with the first
// parameter at the highest address, each value little-endian, and the export's own
// description of them ("%" 16 bits, "&" 32 bits, "#" a 32-bit far pointer), first parameter
// first. Reads outside the block give 0.
class ParameterBlock {
public:
    ParameterBlock(const std::uint8_t* bytes, std::size_t size, std::string_view layout);

    std::uint16_t word(int parameter) const;    // 1-based
    std::int16_t integer(int parameter) const { return static_cast<std::int16_t>(word(parameter)); }
    std::uint32_t dword(int parameter) const;   // a "&" or "#" parameter
    // The block's size that the layout asks for.
    static std::size_t size_of(std::string_view layout);
    // The block as the caller laid it out.
    const std::uint8_t* bytes() const { return m_bytes; }
    std::size_t size() const { return m_size; }

private:
    std::size_t offset_of(int parameter) const;
    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::string_view m_layout;
};

// An export of a built-in module called with a parameter block: returns DX:AX (the high word
// only means something for 32-bit results).
struct BuiltinExport {
    std::string_view name;   // upper case
    std::string_view layout; // as ParameterBlock takes it
    std::uint32_t (*call)(Platform&, const ParameterBlock&);
};

// A library the platform provides. Its exports are found by name; what an export is depends
// on the module (the caller knows the module it asked for).
class BuiltinModule {
public:
    virtual ~BuiltinModule() = default;
    // The module name in upper case, without extension ("ODBC").
    virtual std::string_view name() const = 0;
    // Whether the module can be loaded on this machine; asked at every first load.
    virtual bool available() { return true; }
    // The export of that name (names compared without regard to case), or null.
    virtual const void* find_export(std::string_view export_name) const = 0;
    // The export a script's declaration can call with a parameter block, or null.
    virtual const BuiltinExport* callable_export(std::string_view /*export_name*/) const { return nullptr; }
};

// A built-in module whose exports are a table of BuiltinExport entries.
class ExportTableModule final : public BuiltinModule {
public:
    ExportTableModule(std::string name, std::vector<BuiltinExport> exports)
        : m_name(std::move(name)), m_exports(std::move(exports)) {}
    std::string_view name() const override { return m_name; }
    const void* find_export(std::string_view export_name) const override { return callable_export(export_name); }
    const BuiltinExport* callable_export(std::string_view export_name) const override;
    const std::vector<BuiltinExport>& exports() const { return m_exports; }
    // Exports that the runtime above the platform provides (they need the program's state).
    void add(const BuiltinExport& e) { m_exports.push_back(e); }

private:
    std::string m_name;
    std::vector<BuiltinExport> m_exports;
};

// Module handles are 16-bit instance handles in 0x0040..0x7FFF; values below 32 are the
// loader's error codes.
class ModuleTable {
public:
    static constexpr std::uint16_t file_not_found = 2;

    enum class Kind { none, builtin, host };

    ModuleTable();
    ~ModuleTable();
    ModuleTable(const ModuleTable&) = delete;
    ModuleTable& operator=(const ModuleTable&) = delete;

    void add(std::unique_ptr<BuiltinModule> module);
    // NAME (any case, with or without extension) -> host library path.
    void set_host_mappings(const std::map<std::string, std::string>& mappings);
    // The host folder relative host library paths are taken in (asked at each load).
    void set_current_folder(std::function<std::string()> folder) { m_current_folder = std::move(folder); }

    // The module name a file or module name stands for: its last path component, upper-cased,
    // without ".DLL", ".EXE" or ".DRV".
    static std::string module_name(std::string_view file_name);
    // Whether a library name is a host library path ("/" in it, or ending in ".so").
    static bool names_host_library(std::string_view file_name);

    // The built-in module of that file name when it is there (available), else null.
    BuiltinModule* find(std::string_view file_name);

    // LoadLibrary: the module's handle with its usage count raised, or file_not_found.
    std::uint16_t LoadLibrary(std::string_view file_name);
    // FreeLibrary: lowers the usage count; false for a handle that names no loaded module.
    // Host libraries stay in the process until it ends.
    bool FreeLibrary(std::uint16_t handle);
    // GetModuleHandle: the handle of a loaded module, or 0.
    std::uint16_t GetModuleHandle(std::string_view module_name) const;
    // GetModuleUsage: the usage count, 0 for a handle that names no loaded module.
    int GetModuleUsage(std::uint16_t handle) const;
    // GetModuleFileName: the module's file ("C:\WINDOWS\SYSTEM\USER.EXE" for a built-in one,
    // the host path of a host library); empty for a bad handle.
    std::string GetModuleFileName(std::uint16_t handle) const;
    // GetProcAddress: the export, or null (also for an unloaded handle). For a host library
    // the function's address: the exact name first, then the one name that matches without
    // regard to case.
    const void* GetProcAddress(std::uint16_t handle, std::string_view export_name) const;
    Kind kind(std::uint16_t handle) const;
    // The module behind a loaded built-in handle, or null.
    BuiltinModule* module(std::uint16_t handle) const;

private:
    struct Entry;
    const Entry* entry(std::uint16_t handle) const;
    std::uint16_t load_host(const std::string& path);

    std::vector<std::unique_ptr<Entry>> m_modules;
    std::map<std::string, std::string> m_mappings;
    std::function<std::string()> m_current_folder;
};

} // namespace zorv
