#pragma once
// Profile (INI) files: the Windows profile WIN.INI in the Windows directory and private INI
// files. Sections and keys are found without regard to case; values come back trimmed; lines
// starting with ";" are comments; a missing file, section or key gives the default. A write
// creates the file and the section when needed and keeps every other line as it was.

#include <memory>
#include <string>
#include <string_view>

namespace zorv {

// Where the profile files named with a path live: the DOS drives of the run. Names are
// Windows-1252 texts as scripts write them.
class ProfileFiles {
public:
    virtual ~ProfileFiles() = default;
    // The whole file into `content`: `missing` when the name resolves to no file (a write
    // may create it), `failed` when it does not resolve or cannot be read.
    enum class Read { ok, missing, failed };
    virtual Read read(std::string_view name, std::string& content) = 0;
    // Replaces the file with `content` (creating it in an existing directory), in one step
    // where the storage allows: the old file stays whole when the write fails. False when
    // the name does not resolve, the file is read-only or a directory, or the write fails.
    virtual bool write(std::string_view name, const std::string& content) = 0;
};

class ProfileService {
public:
    explicit ProfileService(std::string windows_dir);

    const std::string& windows_dir() const { return m_windows_dir; }
    // A bare file name (no "\", "/" or ":") lies in the Windows directory, a host folder, and
    // matches an existing name there without regard to case. Every other name goes through
    // `files`; without them such names are neither read nor written.
    void set_files(std::unique_ptr<ProfileFiles> files) { m_files = std::move(files); }

    // GetProfileString / GetPrivateProfileString: the value (or the default) cut to
    // buffer_size - 1 bytes, as a buffer of that size holds it with its terminator.
    std::string GetProfileString(std::string_view section, std::string_view key,
        std::string_view default_value, std::size_t buffer_size) const;
    std::string GetPrivateProfileString(std::string_view section, std::string_view key,
        std::string_view default_value, std::size_t buffer_size, std::string_view file) const;

    // WriteProfileString / WritePrivateProfileString: false when the file cannot be written.
    // Names and values that would not read back as written (a key with "=" or starting with
    // "[", a section with "]", a line break anywhere) are refused.
    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
    bool WritePrivateProfileString(std::string_view section, std::string_view key,
        std::string_view value, std::string_view file);

    // A per-user default: $XDG_DATA_HOME/zorvrun/windows, else ~/.local/share/zorvrun/windows.
    static std::string default_windows_dir();

private:
    ProfileFiles::Read read_file(std::string_view name, std::string& content) const;
    bool write_file(std::string_view name, const std::string& content);
    std::string read_value(std::string_view file, std::string_view section,
        std::string_view key, std::string_view default_value, std::size_t buffer_size) const;
    bool write_value(std::string_view file, std::string_view section, std::string_view key,
        std::string_view value);

    std::string m_windows_dir;
    std::unique_ptr<ProfileFiles> m_files;
};

// Whether a section, key and value would read back as written.
bool profile_entry_is_safe(std::string_view section, std::string_view key, std::string_view value);

} // namespace zorv
