#pragma once
// File access of the table engine. Every engine file (data, memo, index, temporary) goes
// through this small interface: a script's tables reach their files through the platform's
// DOS file system like every other file of the script; the engine's own tests use host paths.
// Errors are DOS-style codes (2 file not found, 3 path not found, 5 access denied, 15 invalid
// drive, 100 read fault, 101 write fault); 0 means success.

#include "platform/dos/dos_file_system.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zorv {

namespace file_error {
inline constexpr int none = 0;
inline constexpr int not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int access_denied = 5;
inline constexpr int read_fault = 100;
inline constexpr int write_fault = 101;
} // namespace file_error

enum class OpenMode {
    read,       // an existing file, read only
    read_write, // an existing file, read and write
    create,     // a new, empty file (an existing one is emptied), read and write
};

class EngineFile {
public:
    virtual ~EngineFile() = default;
    // Reads up to `count` bytes at `offset`; returns the number read (short at the end of the
    // file) or -1 after a read fault.
    virtual std::int64_t read_at(std::uint64_t offset, void* destination, std::size_t count) = 0;
    // Writes all `count` bytes at `offset` (growing the file when needed); false on failure.
    virtual bool write_at(std::uint64_t offset, const void* source, std::size_t count) = 0;
    // The current length of the file in bytes.
    virtual std::uint64_t size() = 0;
    // Cuts (or extends) the file to `length` bytes; false on failure.
    virtual bool truncate(std::uint64_t length) = 0;
};

class EngineFileSystem {
public:
    virtual ~EngineFileSystem() = default;
    // Opens the file the name stands for; on failure returns nullptr and sets `error`.
    virtual std::unique_ptr<EngineFile> open(std::string_view name, OpenMode mode, int& error) = 0;
    // Removes a file; returns the error code.
    virtual int remove(std::string_view name) = 0;
    // Renames `from` to `to`, replacing `to` when it exists; returns the error code. On a
    // failure both files are as they were.
    virtual int rename(std::string_view from, std::string_view to) = 0;
};

// The host's file system. Names may use "\" or "/"; each part of a name that does not exist
// as written is looked up without regard to case, so "KUNDEN.DBF" finds kunden.dbf.
class HostFileSystem final : public EngineFileSystem {
public:
    std::unique_ptr<EngineFile> open(std::string_view name, OpenMode mode, int& error) override;
    int remove(std::string_view name) override;
    int rename(std::string_view from, std::string_view to) override;
    // The host path a name stands for (an existing file in any case of its letters, else the
    // name as given in an existing directory).
    std::string resolve(std::string_view name);

private:
    OemCodePage m_oem{850}; // for names without regard to case
};

// The platform's DOS file system: drive letters, "\" paths, the current directory of each
// drive, names without regard to case and the 8.3 or long names of the services in use
// (asked at every call, as the script may switch). Names arrive in the Windows character set
// and go to DOS in `to_oem`'s form.
class DosEngineFileSystem final : public EngineFileSystem {
public:
    using NameModeSource = std::function<dos::NameMode()>;
    using ToOem = std::function<std::string(std::string_view)>;
    DosEngineFileSystem(dos::DosFileSystem& system, ToOem to_oem, NameModeSource mode);

    std::unique_ptr<EngineFile> open(std::string_view name, OpenMode mode, int& error) override;
    int remove(std::string_view name) override;
    // DOS renames only onto a free name: an existing target is moved aside under a free name
    // first and dropped once the rename succeeded, or put back when it failed.
    int rename(std::string_view from, std::string_view to) override;

private:
    dos::DosFileSystem& m_system;
    ToOem m_to_oem;
    NameModeSource m_mode;
};

// Renames the DOS file `from` to `to` (OEM names), replacing `to` when it exists: the old file
// is moved aside under a free name first and dropped once the rename succeeded, or put back
// when it failed. Returns the DOS error code.
int replace_file(dos::DosFileSystem& system, std::string_view from, std::string_view to, dos::NameMode names);
// A name of the form "ZV$n.$$$" that no file has, in the directory of `path` (which keeps its
// drive and directory part); empty when none is free.
std::string free_name_beside(dos::DosFileSystem& system, std::string_view path);

// The one host file system of the process (stateless).
EngineFileSystem& host_file_system();

} // namespace zorv
