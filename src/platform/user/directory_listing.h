#pragma once
// What the list boxes, combo boxes and the dialog directory helpers ask of the file system,
// which the window system does not know: the platform fills it in. Entries come formatted as
// the lists show them: a file by its name, a directory as "[name]", a drive as "[-x-]".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The attribute bits of LB_DIR, CB_DIR and DlgDirList.
namespace ddl {
inline constexpr std::uint16_t readwrite = 0x0000;
inline constexpr std::uint16_t readonly = 0x0001;
inline constexpr std::uint16_t hidden = 0x0002;
inline constexpr std::uint16_t system = 0x0004;
inline constexpr std::uint16_t directory = 0x0010;
inline constexpr std::uint16_t archive = 0x0020;
inline constexpr std::uint16_t drives = 0x4000;
inline constexpr std::uint16_t exclusive = 0x8000;
} // namespace ddl

struct DirectoryListing {
    // The entries for a pattern ("*.TXT", "C:\DATA\*.*") with the ddl bits; nullopt when the
    // drive or directory cannot be listed.
    std::function<std::optional<std::vector<std::string>>(std::string_view pattern, std::uint16_t attributes)> list;
    // Makes a path ("C:", "..", "C:\DATA", "SUB") the current drive and directory; false when
    // it names no directory (nothing changes then).
    std::function<bool(std::string_view path)> change_directory;
    // The current drive and directory, "C:\DATA" (the root "C:\").
    std::function<std::string()> current_directory;
};

} // namespace zorv
