#pragma once
// File access of the table engine. Every engine file (data, memo, index, temporary) goes
// through this small interface, so that the engine can later reach its files through the DOS
// layer's name resolution instead of the host's. Errors are DOS-style codes (2 file not found,
// 3 path not found, 5 access denied, 100 read fault, 101 write fault); 0 means success.

#include <cstddef>
#include <cstdint>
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
    // Renames `from` to `to`, replacing `to` when it exists; returns the error code.
    virtual int rename(std::string_view from, std::string_view to) = 0;
    // The host path a name stands for (an existing file in any case of its letters, else the
    // name as given in an existing directory).
    virtual std::string resolve(std::string_view name) = 0;
};

// The host's file system. Names may use "\" or "/"; each part of a name that does not exist
// as written is looked up without regard to case, so "KUNDEN.DBF" finds kunden.dbf.
class HostFileSystem final : public EngineFileSystem {
public:
    std::unique_ptr<EngineFile> open(std::string_view name, OpenMode mode, int& error) override;
    int remove(std::string_view name) override;
    int rename(std::string_view from, std::string_view to) override;
    std::string resolve(std::string_view name) override;
};

// The one host file system of the process (stateless).
EngineFileSystem& host_file_system();

} // namespace zorv
