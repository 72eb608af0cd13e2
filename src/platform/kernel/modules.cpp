/*
 * One table holds built-in modules and host shared libraries and hands out handles for both.
 * Loading resolves a name to a host path, a configured mapping or a built-in, in that order, and
 * raises a usage count; freeing lowers it. Entries stay in the table at count zero, so handles are
 * not given out twice and a reload gets its old handle. Lookups by handle go through entry(),
 * which sees loaded modules alone. Parameter blocks, read here too, hold a call's arguments as
 * packed bytes described by a layout string.
 */
#include "platform/kernel/modules.h"

#include "platform/kernel/codepage.h"

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zorv {

namespace {

// Built-in modules get handles from here on, host libraries from the second base; both
// even, below 0x8000, so that sign and zero extension give the same number.
constexpr std::uint16_t first_builtin_handle = 0x0100;
constexpr std::uint16_t first_host_handle = 0x4000;

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The names of the functions a host library defines, read from its dynamic symbol table
// (for the lookup without regard to case). Empty when the file is no 64-bit ELF file.
std::vector<std::string> exported_functions(const std::string& path)
{
    std::vector<std::string> names;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compares by subtraction, because offset plus size from a damaged file could wrap around and
    // appear to fit.
    auto fits = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= file.size() && size <= file.size() - offset;
    };
    if (!fits(0, sizeof(Elf64_Ehdr)) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 || file[EI_CLASS] != ELFCLASS64)
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    // The whole section table must lie in the file before it is copied; the entry size is checked
    // since the copy assumes this exact structure.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || !fits(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
        return names;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), file.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type != SHT_DYNSYM || s.sh_link >= sections.size() || s.sh_entsize != sizeof(Elf64_Sym))
            continue;
        // sh_link of a symbol table names the section with its strings; the index was checked just
        // above.
        const Elf64_Shdr& strings = sections[s.sh_link];
        if (!fits(s.sh_offset, s.sh_size) || !fits(strings.sh_offset, strings.sh_size))
            continue;
        for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= s.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + s.sh_offset + at, sizeof sym);
            // Skips data symbols, functions the library merely imports (SHN_UNDEF) and names
            // starting outside the string table.
            if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF || sym.st_name >= strings.sh_size)
                continue;
            const char* name = file.data() + strings.sh_offset + sym.st_name;
            // The length is bounded by the table's end, so a name without its closing zero does
            // not run past it.
            names.emplace_back(name, strnlen(name, strings.sh_size - sym.st_name));
        }
    }
    return names;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameter blocks

ParameterBlock::ParameterBlock(const std::uint8_t* bytes, std::size_t size, std::string_view layout)
    : m_bytes(bytes), m_size(size), m_layout(layout)
{
}

std::size_t ParameterBlock::size_of(std::string_view layout)
{
    // "%" takes 2 bytes and any other letter 4, so "%&" is a block of 6.
    std::size_t size = 0;
    for (char c : layout)
        size += c == '%' ? 2 : 4;
    return size;
}

// Parameter 1 lies at the top of the block; each following one directly below.
std::size_t ParameterBlock::offset_of(int parameter) const
{
    // Starts at the block's size and steps down past each parameter up to the wanted one. For "%&"
    // the total is 6: parameter 1 lies at 4, parameter 2 at 0.
    std::size_t top = size_of(m_layout);
    for (int i = 0; i < parameter && i < static_cast<int>(m_layout.size()); ++i)
        top -= m_layout[static_cast<std::size_t>(i)] == '%' ? 2 : 4;
    return top;
}

std::uint16_t ParameterBlock::word(int parameter) const
{
    if (parameter < 1 || parameter > static_cast<int>(m_layout.size()))
        return 0;
    // Bytes are little-endian: 0x34 0x12 reads as 0x1234. For a 4-byte parameter this is the low
    // half. A bad number or a block too short gives 0.
    const std::size_t at = offset_of(parameter);
    if (at + 2 > m_size)
        return 0;
    return static_cast<std::uint16_t>(m_bytes[at] | m_bytes[at + 1] << 8);
}

std::uint32_t ParameterBlock::dword(int parameter) const
{
    if (parameter < 1 || parameter > static_cast<int>(m_layout.size()))
        return 0;
    const std::size_t at = offset_of(parameter);
    // A 2-byte parameter is widened without its sign, so 0xFFFF becomes 65535; reading 4 bytes
    // here would take in its neighbour.
    if (m_layout[static_cast<std::size_t>(parameter - 1)] == '%')
        return word(parameter);
    if (at + 4 > m_size)
        return 0;
    return static_cast<std::uint32_t>(m_bytes[at]) | static_cast<std::uint32_t>(m_bytes[at + 1]) << 8 |
        static_cast<std::uint32_t>(m_bytes[at + 2]) << 16 | static_cast<std::uint32_t>(m_bytes[at + 3]) << 24;
}

const BuiltinExport* ExportTableModule::callable_export(std::string_view export_name) const
{
    // The first match in table order wins.
    for (const BuiltinExport& e : m_exports)
        if (same_ascii_name(e.name, export_name))
            return &e;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The table

struct ModuleTable::Entry {
    Kind kind = Kind::builtin;
    std::unique_ptr<BuiltinModule> module; // built-in
    std::string path;                      // host: the library's real path
    void* library = nullptr;               // host
    std::vector<std::string> functions;    // host, read on the first lookup by another case
    bool functions_read = false;
    std::uint16_t handle = 0;
    // Loads not yet freed; at 0 the entry is known to the table but its handle counts as bad.
    int usage = 0;

    std::string name() const
    {
        // Host libraries have no name of their own, so it is derived from the path:
        // "/opt/libfoo.so" gives "LIBFOO.SO", as ".so" is not stripped.
        return kind == Kind::builtin ? std::string(module->name()) : module_name(path);
    }
};

ModuleTable::ModuleTable() = default;
// Host libraries are not closed: code of theirs may still be referred to (callbacks, state
// in their globals) until the process ends.
ModuleTable::~ModuleTable() = default;

void ModuleTable::add(std::unique_ptr<BuiltinModule> module)
{
    auto e = std::make_unique<Entry>();
    e->kind = Kind::builtin;
    e->module = std::move(module);
    // Steps of two keep handles even: the first module added to an empty table gets 0x0100, the
    // third 0x0104.
    e->handle = static_cast<std::uint16_t>(first_builtin_handle + 2 * m_modules.size());
    m_modules.push_back(std::move(e));
}

void ModuleTable::set_host_mappings(const std::map<std::string, std::string>& mappings)
{
    // Replaces the former mappings as a whole; libraries already loaded are not affected. Keys
    // take the form LoadLibrary looks up, so "foo.dll" is stored as "FOO".
    m_mappings.clear();
    for (const auto& [name, path] : mappings)
        m_mappings[module_name(name)] = path;
}

std::string ModuleTable::module_name(std::string_view file_name)
{
    // "C:\WINDOWS\Foo.dll" becomes "FOO". A name that is nothing but an extension, such as ".DLL",
    // is kept, so the result does not become empty that way.
    const std::size_t cut = file_name.find_last_of("\\/:");
    if (cut != std::string_view::npos)
        file_name.remove_prefix(cut + 1);
    std::string name = upper(file_name);
    for (std::string_view ext : {".DLL", ".EXE", ".DRV"})
        if (name.size() > ext.size() && name.ends_with(ext))
            name.resize(name.size() - ext.size());
    return name;
}

bool ModuleTable::names_host_library(std::string_view file_name)
{
    // A forward slash or a final ".so" marks a host library. Backslashes do not, so DOS paths go
    // on to the mappings and built-ins.
    return file_name.find('/') != std::string_view::npos ||
        (file_name.size() > 3 && same_ascii_name(file_name.substr(file_name.size() - 3), ".so"));
}

BuiltinModule* ModuleTable::find(std::string_view file_name)
{
    const std::string name = module_name(file_name);
    // Does not count as a load. The comparison is exact against an upper-case name, so built-in
    // modules must report theirs in upper case without extension.
    for (auto& e : m_modules)
        if (e->kind == Kind::builtin && e->module->name() == name)
            return e->module->available() ? e->module.get() : nullptr;
    return nullptr;
}

std::uint16_t ModuleTable::load_host(const std::string& given)
{
    std::error_code ec;
    std::filesystem::path path(given);
    if (path.is_relative() && m_current_folder)
        path = std::filesystem::path(m_current_folder()) / path;
    // Resolving links and dots gives one spelling per file, so two links to the same library share
    // an entry and a handle.
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(real, ec))
        return file_not_found;
    for (auto& e : m_modules) {
        if (e->kind == Kind::host && e->path == real.string()) {
            // Also revives an entry whose count fell to 0; the library was not closed, so no new
            // dlopen is needed.
            ++e->usage;
            return e->handle;
        }
    }
    // RTLD_NOW makes missing symbols fail here instead of in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols from serving others.
    void* library = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return file_not_found;
    // Freed libraries count too, since their entries keep their handles. From 0x4000 in steps of
    // two there is room for 8192, the last at 0x7FFE.
    std::size_t hosts = 0;
    for (auto& e : m_modules)
        hosts += e->kind == Kind::host;
    if (hosts >= (0x8000 - first_host_handle) / 2)
        return file_not_found;
    auto e = std::make_unique<Entry>();
    e->kind = Kind::host;
    e->path = real.string();
    e->library = library;
    e->handle = static_cast<std::uint16_t>(first_host_handle + 2 * hosts);
    e->usage = 1;
    // Read before the move, after which e is empty.
    const std::uint16_t handle = e->handle;
    m_modules.push_back(std::move(e));
    return handle;
}

std::uint16_t ModuleTable::LoadLibrary(std::string_view file_name)
{
    if (file_name.empty())
        return file_not_found;
    if (names_host_library(file_name))
        return load_host(std::string(file_name));
    const std::string name = module_name(file_name);
    // Mappings come before the built-ins, so a mapped host library replaces a built-in module of
    // the same name.
    if (auto mapped = m_mappings.find(name); mapped != m_mappings.end())
        return load_host(mapped->second);
    for (auto& e : m_modules) {
        if (e->kind != Kind::builtin || e->module->name() != name)
            continue;
        // Availability is asked at the first load; while the module is in use, further loads just
        // count.
        if (e->usage == 0 && !e->module->available())
            return file_not_found;
        ++e->usage;
        return e->handle;
    }
    return file_not_found;
}

const ModuleTable::Entry* ModuleTable::entry(std::uint16_t handle) const
{
    if (handle < 32)
        return nullptr;
    // Requiring a positive count makes a freed handle as bad as an unknown one, and keeps
    // FreeLibrary from taking the count below 0.
    for (const auto& e : m_modules)
        if (e->handle == handle && e->usage > 0)
            return e.get();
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
    // Compares derived names, so of two host libraries with the same file name in different
    // folders the one loaded first is found.
    for (const auto& e : m_modules)
        if (e->usage > 0 && e->name() == name)
            return e->handle;
    return 0;
}

int ModuleTable::GetModuleUsage(std::uint16_t handle) const
{
    const Entry* e = entry(handle);
    return e ? e->usage : 0;
}

std::string ModuleTable::GetModuleFileName(std::uint16_t handle) const
{
    const Entry* e = entry(handle);
    if (!e)
        return {};
    if (e->kind == Kind::host)
        return e->path;
    const std::string name(e->module->name());
    // Built-in modules have no file; the path is made up from the name, so "GDI" gives
    // C:\WINDOWS\SYSTEM\GDI.EXE and other names end in .DLL.
    const bool program = name == "USER" || name == "KERNEL" || name == "GDI";
    return "C:\\WINDOWS\\SYSTEM\\" + name + (program ? ".EXE" : ".DLL");
}

const void* ModuleTable::GetProcAddress(std::uint16_t handle, std::string_view export_name) const
{
    const Entry* e = entry(handle);
    if (!e || export_name.empty())
        return nullptr;
    if (e->kind == Kind::builtin)
        return e->module->find_export(export_name);
    const std::string exact(export_name);
    // The exact spelling goes first: it settles names that differ in case alone and saves reading
    // the symbol table.
    if (void* f = dlsym(e->library, exact.c_str()))
        return f;
    auto* mutable_entry = const_cast<Entry*>(e);
    if (!mutable_entry->functions_read) {
        mutable_entry->functions = exported_functions(e->path);
        // Set even when the list came back empty, so the file is read once per entry.
        mutable_entry->functions_read = true;
    }
    const std::string* match = nullptr;
    for (const std::string& f : e->functions) {
        if (!same_ascii_name(f, export_name))
            continue;
        // The same name may be listed twice and is no conflict. With "Foo" and "FOO" both
        // exported, asking for "foo" gives null.
        if (match && *match != f)
            return nullptr; // more than one: no guess
        match = &f;
    }
    return match ? dlsym(e->library, match->c_str()) : nullptr;
}

ModuleTable::Kind ModuleTable::kind(std::uint16_t handle) const
{
    const Entry* e = entry(handle);
    return e ? e->kind : Kind::none;
}

BuiltinModule* ModuleTable::module(std::uint16_t handle) const
{
    const Entry* e = entry(handle);
    // Null for a host library as well as for a bad handle; kind() tells them apart.
    return e && e->kind == Kind::builtin ? e->module.get() : nullptr;
}

} // namespace zorv
