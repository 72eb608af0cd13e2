#pragma once
// A DOS drive stored in a host folder. Names are resolved without regard to case against what
// exists; long host names get stable 8.3 aliases, unique in their folder; attributes other
// than read-only live in an extended attribute of the host file where the host keeps one, and
// for the rest of the run otherwise.

#include "platform/dos/dos_types.h"
#include "platform/kernel/oem_codepage.h"

#include <map>
#include <string>

namespace zorv::dos {

// Whether symbolic links inside a drive's folder lead anywhere (the user's own folders linked
// in) or only to what lies inside the folder.
enum class Links : std::uint8_t { follow, inside_only };

class HostDrive final : public DosDrive {
public:
    // `root`: an existing host folder (made absolute by the caller); `oem`: the code page of
    // the names, which outlives the drive. With Links::inside_only a link that resolves
    // outside the folder (or nowhere) is refused with error 5 and not listed.
    HostDrive(std::string root, const OemCodePage& oem, Links links = Links::follow);

    const std::string& root() const { return m_root; }

    Result<std::vector<DosEntry>> lookup(const DosPath& path, NameMode mode) override;
    Result<std::unique_ptr<DosFile>> open(const DosPath& path, Access access, NameMode mode) override;
    Result<std::unique_ptr<DosFile>> create(const DosPath& path, NameMode mode) override;
    Status remove(const DosPath& path, NameMode mode) override;
    Status rename(const DosPath& from, const DosPath& to, NameMode mode) override;
    // One host rename: the new file takes the old one's permissions and attributes.
    Status replace(const DosPath& from, const DosPath& to, NameMode mode) override;
    Status make_directory(const DosPath& path, NameMode mode) override;
    Status remove_directory(const DosPath& path, NameMode mode) override;
    Status set_attributes(const DosPath& path, std::uint8_t attributes, NameMode mode) override;
    Result<std::vector<DosEntry>> list(const DosPath& directory, NameMode mode) override;
    Result<DiskSpace> disk_space() override;
    // Reads the last folder's names without forming their short names.
    bool holds_file(const DosPath& path) override;

    // The host path a DOS path stands for when it exists (for the loader and for tests).
    Result<std::string> host_path(const DosPath& path, NameMode mode);

private:
    struct HostEntry {
        std::string host_name;
        DosEntry entry;
        bool refused = false; // a link out of the folder, under Links::inside_only
    };
    // Where a path leads: the host folder of its last component, and that component's host
    // name (an existing entry's, or the name a new file gets).
    struct Resolved {
        std::string folder;
        std::string name;
        bool exists = false;
        DosEntry entry;
        std::string path() const { return folder + "/" + name; }
    };

    Result<Resolved> resolve(const DosPath& path, NameMode mode);
    const HostEntry* find(const std::vector<HostEntry>& entries, const std::string& component,
        NameMode mode) const;
    std::vector<HostEntry> scan(const std::string& folder);
    DosEntry entry_of(const std::string& folder, const std::string& host_name, bool& ok);
    std::uint8_t stored_attributes(const std::string& host_path, bool& found) const;
    bool store_attributes(const std::string& host_path, std::uint8_t bits);

    bool leads_outside(const std::string& host_path) const;

    std::string m_root;
    std::string m_real_root; // the root with its own links resolved
    const OemCodePage* m_oem;
    Links m_links;
    // Aliases handed out so far, per host folder: a name keeps its alias for the whole run.
    std::map<std::string, std::map<std::string, std::string>> m_aliases;
    // Attributes the host file system could not keep.
    std::map<std::string, std::uint8_t> m_kept_attributes;
};

// The DOS error code of a host errno.
std::uint16_t dos_error_of_errno(int e);

} // namespace zorv::dos
