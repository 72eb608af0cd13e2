#pragma once
// Types shared by the DOS file layer: error codes, attributes, packed dates, open files and the
// abstract drive. Every name handed to this layer is in the OEM character set (code page 850),
// as names handed to DOS are.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorv::dos {

// DOS error codes as interrupt 21h returns them.
namespace error {
inline constexpr std::uint16_t none = 0;
inline constexpr std::uint16_t invalid_function = 1;
inline constexpr std::uint16_t file_not_found = 2;
inline constexpr std::uint16_t path_not_found = 3;
inline constexpr std::uint16_t too_many_open_files = 4;
inline constexpr std::uint16_t access_denied = 5;
inline constexpr std::uint16_t invalid_handle = 6;
inline constexpr std::uint16_t invalid_drive = 15;
inline constexpr std::uint16_t current_directory = 16;
inline constexpr std::uint16_t not_same_device = 17;
inline constexpr std::uint16_t no_more_files = 18;
inline constexpr std::uint16_t file_exists = 80;
} // namespace error

// A value or a DOS error code. `value` is meaningful only when `error` is 0.
template <typename T> struct Result {
    T value{};
    std::uint16_t error = error::none;

    static Result fail(std::uint16_t code) { return Result{T{}, code}; }
    explicit operator bool() const { return error == error::none; }
};
// The outcome of a service without a value: 0 or a DOS error code.
using Status = std::uint16_t;

// DOS file attributes.
namespace attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
// What SETATTRIB may change; the directory and volume bits are the file system's.
inline constexpr std::uint8_t changeable = read_only | hidden | system | archive;
} // namespace attribute

// The packed date and time of a directory entry, local time.
struct DosDateTime {
    std::uint16_t date = 0; // (year - 1980) << 9 | month << 5 | day
    std::uint16_t time = 0; // hours << 11 | minutes << 5 | seconds / 2

    int year() const { return 1980 + (date >> 9); }
    int month() const { return (date >> 5) & 15; }
    int day() const { return date & 31; }
};

// Which set of DOS services a call stands for. The classic services see every name in its
// 8.3 form: a longer name given to them is cut to 8.3, and files are found by their short
// names. The long-name services match long names first, then short aliases, and create files
// under the name as written.
enum class NameMode : std::uint8_t { short_names, long_names };

// Access part of a DOS open mode (the low two bits; sharing bits are ignored on the host).
enum class Access : std::uint8_t { read = 0, write = 1, read_write = 2 };

enum class SeekOrigin : std::uint8_t { begin, current, end };

// One entry of a directory as DOS presents it.
struct DosEntry {
    std::string long_name;  // OEM; characters the code page lacks become "_"
    std::string short_name; // OEM, upper case, 8.3; unique in its directory
    bool exact_long_name = true; // false when the long name lost characters on the way to OEM
    std::uint8_t attributes = 0;
    std::uint64_t size = 0;
    DosDateTime stamp;
};

struct DiskSpace {
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;
};

// Identifies the file behind an open file: two opens of the same file have equal identities.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// An open file (a DOS file handle). Closed when destroyed.
class DosFile {
public:
    virtual ~DosFile() = default;
    // Up to `count` bytes from the position; fewer at the end of the file (0 at the end).
    virtual Result<std::size_t> read(void* buffer, std::size_t count) = 0;
    // Writes at the position; fewer than `count` bytes when the disk is full. A file opened
    // for reading only fails with error 5.
    virtual Result<std::size_t> write(const void* buffer, std::size_t count) = 0;
    // Moves the position (past the end is allowed) and returns the new one.
    virtual Result<std::uint64_t> seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual Result<std::uint64_t> size() = 0;
    // Cuts or extends the file to `length` bytes (DOS: a write of zero bytes at that
    // position); the position is left where it was. A file opened for reading only fails
    // with error 5.
    virtual Status truncate(std::uint64_t length) = 0;
    // The last-write date and time.
    virtual Result<DosDateTime> stamp() = 0;
    virtual FileIdentity identity() const = 0;
};

// A drive-relative path: components below the drive's root, without "." or "..".
using DosPath = std::vector<std::string>;

// One drive letter's storage. Every path is relative to the drive's root and has been
// normalised by the file system, so no name here can leave the drive. Missing directories on
// the way fail with error 3, a missing last component with error 2.
class DosDrive {
public:
    virtual ~DosDrive() = default;
    // The entries of every component of an existing path (empty for the root).
    virtual Result<std::vector<DosEntry>> lookup(const DosPath& path, NameMode mode) = 0;
    virtual Result<std::unique_ptr<DosFile>> open(const DosPath& path, Access access,
        NameMode mode) = 0;
    // Creates the file, or empties an existing one (read-only files fail with 5), and opens
    // it for reading and writing. An existing file keeps its name.
    virtual Result<std::unique_ptr<DosFile>> create(const DosPath& path, NameMode mode) = 0;
    virtual Status remove(const DosPath& path, NameMode mode) = 0;
    // The target must not exist (error 5 when it does, as DOS says).
    virtual Status rename(const DosPath& from, const DosPath& to, NameMode mode) = 0;
    // Puts the file `from` in the place of the existing file `to`, which must not be
    // read-only or a directory (error 5); `to` keeps its name and attributes. Storage that
    // can swap names in one step does so, so that a crash leaves one of the two files whole;
    // this default removes `to` first.
    virtual Status replace(const DosPath& from, const DosPath& to, NameMode mode)
    {
        if (Status s = remove(to, mode); s != error::none)
            return s;
        return rename(from, to, mode);
    }
    virtual Status make_directory(const DosPath& path, NameMode mode) = 0;
    // Only an empty directory can be removed (error 5 otherwise).
    virtual Status remove_directory(const DosPath& path, NameMode mode) = 0;
    virtual Status set_attributes(const DosPath& path, std::uint8_t attributes,
        NameMode mode) = 0;
    // Every entry of the directory, "." and ".." first below the root, the others in a
    // stable order.
    virtual Result<std::vector<DosEntry>> list(const DosPath& directory, NameMode mode) = 0;
    virtual Result<DiskSpace> disk_space() = 0;
    // Whether the path (long names) leads to an existing entry that is no directory, as
    // lookup answers it; storage that can tell without listing the folder does so.
    virtual bool holds_file(const DosPath& path)
    {
        auto entries = lookup(path, NameMode::long_names);
        return entries && !entries.value.empty() && !(entries.value.back().attributes & attribute::directory);
    }
};

} // namespace zorv::dos
