#pragma once
// Profile (INI) files: the Windows profile WIN.INI in the Windows directory and private INI
// files. Sections and keys are found without regard to case; values come back trimmed; lines
// starting with ";" are comments; a missing file, section or key gives the default. A write
// creates the file and the section when needed and keeps every other line as it was.

#include <functional>
#include <string>
#include <string_view>

namespace zorv {

class ProfileService {
public:
    // Maps a file name as a script writes it to the host path to open.
    using PathResolver = std::function<std::string(std::string_view dos_name)>;

    explicit ProfileService(std::string windows_dir);

    const std::string& windows_dir() const { return m_windows_dir; }
    // The default resolution: a bare file name lies in the Windows directory; otherwise "\"
    // separates directories, a drive prefix is dropped (the rest is a host path), and every
    // component matches an existing name without regard to case. A resolver set with
    // set_path_resolver (the DOS layer's drive mapping) takes every name with a path.
    void set_path_resolver(PathResolver resolver) { m_resolver = std::move(resolver); }
    std::string host_path(std::string_view dos_name) const;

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
    std::string read_value(const std::string& path, std::string_view section,
        std::string_view key, std::string_view default_value, std::size_t buffer_size) const;
    bool write_value(const std::string& path, std::string_view section, std::string_view key,
        std::string_view value);

    std::string m_windows_dir;
    PathResolver m_resolver;
};

// Whether a section, key and value would read back as written.
bool profile_entry_is_safe(std::string_view section, std::string_view key, std::string_view value);

} // namespace zorv
