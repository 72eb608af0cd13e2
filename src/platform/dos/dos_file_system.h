#pragma once
// The DOS file system of the platform: drive letters mapped to drives, "\" paths, a current
// drive and a current directory per drive, the file, directory and attribute services, the
// long-name services, find-first/next and disk space. Names are OEM bytes. A path never
// leaves its drive: ".." at a drive's root stays at the root.

#include "platform/dos/dos_types.h"
#include "platform/kernel/oem_codepage.h"

#include <array>
#include <string>
#include <string_view>

namespace zorv::dos {

// Drives are numbered 0 (A:) to 25 (Z:).
inline constexpr int drive_count = 26;
inline constexpr int drive_c = 2;

// A path taken apart: its drive and its components below the drive's root.
struct FullPath {
    int drive = drive_c;
    DosPath components;
};

// The state of one search (find first / find next).
struct FindState {
    std::vector<DosEntry> matches;
    std::size_t next = 0;
};

class DosFileSystem {
public:
    // Names are OEM bytes of `oem`'s code page, which outlives the file system.
    explicit DosFileSystem(const OemCodePage& oem) : m_oem(&oem) {}
    const OemCodePage& oem() const { return *m_oem; }

    // Drives. Mounting replaces what the letter had; the drive's current directory is its root.
    void mount(int drive, std::unique_ptr<DosDrive> storage);
    bool drive_exists(int drive) const;
    DosDrive* drive(int drive) const;
    int current_drive() const { return m_current_drive; }
    // DOS function 0Eh: error 15 when the drive does not exist, and the current drive stays.
    Status select_drive(int drive);

    // Splits a path into its drive and components, relative to the drive's current
    // directory unless it begins with "\"; error 15 for a drive that does not exist.
    Result<FullPath> parse(std::string_view path) const;

    // The current directory of a drive without drive and leading "\" ("" at the root), in
    // long or short form.
    Result<std::string> current_directory(int drive, NameMode mode) const;
    Status change_directory(std::string_view path, NameMode mode);
    Status make_directory(std::string_view path, NameMode mode);
    // Error 16 for the current directory of its drive.
    Status remove_directory(std::string_view path, NameMode mode);

    Result<std::unique_ptr<DosFile>> open(std::string_view path, Access access, NameMode mode);
    Result<std::unique_ptr<DosFile>> create(std::string_view path, NameMode mode);
    Status remove(std::string_view path, NameMode mode);
    // Both names on one drive (error 17 otherwise); the target must not exist, unless it is
    // the same file spelt differently.
    Status rename(std::string_view from, std::string_view to, NameMode mode);
    // Puts the file `from` in the place of the existing file `to` on the same drive (error
    // 17 otherwise); error 5 when `to` is read-only or a directory. Not a DOS service: the
    // platform's own writes (profiles) replace files whole with it.
    Status replace(std::string_view from, std::string_view to, NameMode mode);
    Result<DosEntry> stat(std::string_view path, NameMode mode);
    // True when stat(path, long_names) finds an entry that is no directory.
    bool holds_file(std::string_view path);
    Status set_attributes(std::string_view path, std::uint8_t attributes, NameMode mode);

    // The long-name services 7160h: the full short ("C:\DATA\KUNDEN~1.TXT") or long form of
    // an existing path; error 2 or 3 when it does not exist.
    Result<std::string> short_path(std::string_view path);
    Result<std::string> long_path(std::string_view path);

    // Find first: the pattern's last component holds the wildcards. Classic searches match
    // short names, long-name searches long names and short aliases. Hidden, system and
    // directory entries are found only when the mask asks for them. Error 18 when nothing
    // (more) matches; find_next continues the state of the last find_first.
    Result<DosEntry> find_first(std::string_view pattern, std::uint8_t attribute_mask,
        NameMode mode, FindState& state);
    Result<DosEntry> find_next(FindState& state);

    Result<DiskSpace> disk_space(int drive);

private:
    struct DriveSlot {
        std::unique_ptr<DosDrive> storage;
        DosPath current; // short names: both kinds of services resolve them
    };
    Result<std::string> full_form(std::string_view path, bool long_form);

    const OemCodePage* m_oem;
    std::array<DriveSlot, drive_count> m_drives;
    int m_current_drive = drive_c;
};

} // namespace zorv::dos
