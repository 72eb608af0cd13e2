/*
 * Serves the operations of a DOS drive from a folder of the host. Path services first go through
 * resolve, which scans each folder on the way, gives its entries short names and finds the
 * component among them; the system call then works on the host path found. A caller of resolve has
 * to test the error first and `exists` second, because a free last name is a success. Two tables
 * keyed by host paths last between calls: aliases handed out per folder, and attribute bits the
 * host would not store. Opened files become HostFile objects, which own their descriptor and no
 * longer need the drive.
 */
#include "platform/dos/host_drive.h"

#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zorv::dos {

namespace {

constexpr char attribute_key[] = "user.dos.attributes";
// The read-only bit is missing here because it lives in the file's mode, and the directory bit
// because stat supplies it.
constexpr std::uint8_t kept_bits = attribute::hidden | attribute::system | attribute::archive;
constexpr std::uint16_t seek_error = 25;

// Local time 2024-03-15 10:30:20 packs to date 44 << 9 | 3 << 5 | 15 = 22639 and time 10 << 11 |
// 30 << 5 | 10 = 21450. Years out of range are clamped to the first or last stamp DOS can hold,
// since the year has only 7 bits.
DosDateTime stamp_of(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) // DOS dates begin in 1980 and end in 2107
        return DosDateTime{(0 << 9) | (1 << 5) | 1, 0};
    if (year > 2107)
        return DosDateTime{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
    DosDateTime s;
    s.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    s.time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return s;
}

// Only the owner's write bit counts: 0444 is read-only, 0644 is not. Whether this process could
// write the file is not asked.
bool read_only_mode(mode_t mode)
{
    return (mode & S_IWUSR) == 0;
}

// Repeats `step(done)`, one read or write of the bytes from `done` on, until `count` bytes
// have moved or the file ends. A full disk makes a write take fewer bytes, as DOS reports it:
// no error, a short count.
template <typename Step> Result<std::size_t> transfer(std::size_t count, bool writing, Step step)
{
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = step(done);
        // A signal interrupted the call before any byte moved, so the same step is repeated from
        // the same place.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && writing && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
            break;
        // Any other error fails the whole transfer, also when earlier rounds have moved bytes.
        if (n < 0)
            return Result<std::size_t>::fail(dos_error_of_errno(errno));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return {done};
}

// Owns the descriptor from construction on and closes it when destroyed; copying is deleted
// because two objects would close the same descriptor.
class HostFile final : public DosFile {
public:
    HostFile(int fd, Access access) : m_fd(fd), m_access(access) {}
    ~HostFile() override { ::close(m_fd); }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    Result<std::size_t> read(void* buffer, std::size_t count) override
    {
        // Tested here because the host would answer EBADF, which dos_error_of_errno turns into
        // error 6 (invalid handle) and not into error 5.
        if (m_access == Access::write)
            return Result<std::size_t>::fail(error::access_denied);
        return transfer(count, false, [&](std::size_t done) {
            return ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        });
    }

    Result<std::size_t> write(const void* buffer, std::size_t count) override
    {
        if (m_access == Access::read)
            return Result<std::size_t>::fail(error::access_denied);
        return transfer(count, true, [&](std::size_t done) {
            return ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        });
    }

    Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        if (m_access == Access::write)
            return Result<std::size_t>::fail(error::access_denied);
        return transfer(count, false, [&](std::size_t done) {
            // pread takes its own offset and leaves the file position alone, so `done` has to be
            // added to the offset in each round.
            return ::pread(m_fd, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
        });
    }

    Result<std::size_t> write_at(std::uint64_t offset, const void* buffer, std::size_t count) override
    {
        if (m_access == Access::read)
            return Result<std::size_t>::fail(error::access_denied);
        return transfer(count, true, [&](std::size_t done) {
            return ::pwrite(m_fd, static_cast<const char*>(buffer) + done, count - done,
                static_cast<off_t>(offset + done));
        });
    }

    Result<std::uint64_t> seek(std::int64_t offset, SeekOrigin origin) override
    {
        int whence = origin == SeekOrigin::begin ? SEEK_SET : origin == SeekOrigin::current ? SEEK_CUR : SEEK_END;
        // lseek accepts a place past the end but refuses one before the start, and then the old
        // position stays.
        off_t at = ::lseek(m_fd, static_cast<off_t>(offset), whence);
        if (at < 0)
            return Result<std::uint64_t>::fail(seek_error);
        return {static_cast<std::uint64_t>(at)};
    }

    Result<std::uint64_t> size() override
    {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return Result<std::uint64_t>::fail(dos_error_of_errno(errno));
        return {static_cast<std::uint64_t>(st.st_size)};
    }

    Status truncate(std::uint64_t length) override
    {
        if (m_access == Access::read)
            return error::access_denied;
        if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
            return dos_error_of_errno(errno);
        return error::none;
    }

    Result<DosDateTime> stamp() override
    {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return Result<DosDateTime>::fail(dos_error_of_errno(errno));
        return {stamp_of(st.st_mtime)};
    }

    FileIdentity identity() const override
    {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return {};
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }

private:
    int m_fd;
    Access m_access;
};

// Compares device and inode after following links, so two spellings or a link and its target count
// as one file.
bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

} // namespace

// ENOENT cannot tell a missing folder from a missing file and becomes error 2; services that need
// error 3 find out through resolve before they make the system call. Codes without a case of their
// own become error 5.
std::uint16_t dos_error_of_errno(int e)
{
    switch (e) {
    case ENOENT: return error::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return error::path_not_found;
    case EMFILE:
    case ENFILE: return error::too_many_open_files;
    case EBADF: return error::invalid_handle;
    case EXDEV: return error::not_same_device;
    case EEXIST: return error::file_exists;
    default: return error::access_denied;
    }
}

HostDrive::HostDrive(std::string root, const OemCodePage& oem, Links links)
    : m_root(std::move(root))
    , m_oem(&oem)
    , m_links(links)
{
    // Paths are built as folder + "/" + name, so a trailing slash would be doubled. A root of "/"
    // alone is kept.
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
    char resolved[PATH_MAX];
    // The real root has its own links resolved, because leads_outside compares it with fully
    // resolved targets. m_root stays as given and is the start of the host paths and table keys.
    m_real_root = ::realpath(m_root.c_str(), resolved) ? resolved : m_root;
}

// A path that cannot be resolved counts as leading outside.
bool HostDrive::leads_outside(const std::string& host_path) const
{
    char resolved[PATH_MAX];
    if (!::realpath(host_path.c_str(), resolved))
        return true;
    std::string_view target = resolved;
    // Under "/" every resolved path is inside; the test below would look for a second slash and
    // refuse them.
    if (m_real_root == "/")
        return false;
    // The slash after the prefix matters: with the root "/data/c", "/data/c/x" is inside but
    // "/data/cx" is not. Equality is tested first, so the character read after the prefix exists.
    return !(target == m_real_root
        || (target.starts_with(m_real_root) && target[m_real_root.size()] == '/'));
}

// ---- attributes -----------------------------------------------------------------------------

std::uint8_t HostDrive::stored_attributes(const std::string& host_path, bool& found) const
{
    unsigned char byte = 0;
    // Exactly one byte counts as a stored value. Only when the host gives none is the table in
    // memory asked.
    found = ::getxattr(host_path.c_str(), attribute_key, &byte, 1) == 1;
    if (found)
        return byte & kept_bits;
    if (auto it = m_kept_attributes.find(host_path); it != m_kept_attributes.end()) {
        found = true;
        return it->second;
    }
    return 0;
}

// The bits go to an extended attribute of the host file, or into the table in memory when the host
// refuses them. The table lives as long as the drive object, so such bits are gone after the run.
// False means that the file no longer exists.
bool HostDrive::store_attributes(const std::string& host_path, std::uint8_t bits)
{
    unsigned char byte = bits & kept_bits;
    if (::setxattr(host_path.c_str(), attribute_key, &byte, 1, 0) == 0) {
        m_kept_attributes.erase(host_path);
        return true;
    }
    if (errno == ENOENT)
        return false;
    m_kept_attributes[host_path] = byte;
    return true;
}

DosEntry HostDrive::entry_of(const std::string& folder, const std::string& host_name, bool& ok)
{
    DosEntry e;
    std::string path = folder + "/" + host_name;
    struct stat st;
    // stat follows links, so a link shows the type, size and date of its target, and a dangling
    // one is reported as not there.
    ok = ::stat(path.c_str(), &st) == 0;
    if (!ok)
        return e;
    e.long_name = m_oem->from_utf8(host_name);
    // Host names may hold characters DOS takes for separators or wildcards.
    for (char& c : e.long_name)
        if (static_cast<unsigned char>(c) < ' ' || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
            c = '_';
    // Converting back shows whether anything was lost: "a:b" became "a_b", which no longer equals
    // the host name, so the flag is false and find will not match it by its long name.
    e.exact_long_name = m_oem->to_utf8(e.long_name) == host_name;
    bool directory = S_ISDIR(st.st_mode);
    bool stored = false;
    std::uint8_t bits = stored_attributes(path, stored);
    // Without stored bits a host name with a leading dot is hidden and a plain file has the
    // archive bit: ".profile" gets 22h, an ordinary directory only its directory bit.
    if (!stored)
        bits = static_cast<std::uint8_t>((host_name[0] == '.' ? attribute::hidden : 0)
            | (directory ? 0 : attribute::archive));
    if (directory)
        bits |= attribute::directory;
    if (read_only_mode(st.st_mode))
        bits |= attribute::read_only;
    e.attributes = bits;
    e.size = directory ? 0 : static_cast<std::uint64_t>(st.st_size);
    e.stamp = stamp_of(st.st_mtime);
    return e;
}

// ---- names ----------------------------------------------------------------------------------

std::vector<HostDrive::HostEntry> HostDrive::scan(const std::string& folder)
{
    // A folder that cannot be opened gives an empty list, so for the callers its files are simply
    // missing.
    std::vector<HostEntry> entries;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* de = ::readdir(d)) {
            std::string name = de->d_name;
            if (name == "." || name == "..")
                continue;
            bool ok = false;
            DosEntry e = entry_of(folder, name, ok);
            if (!ok) // dangling links and entries that vanished are not there for DOS
                continue;
            bool refused = false;
            // The directory entry's type settles plain files and folders without a further call;
            // links and entries of unknown type are looked at with lstat. A refused entry stays in
            // the list and keeps its short name, so that resolve can answer error 5 for it.
            if (m_links == Links::inside_only && de->d_type != DT_REG && de->d_type != DT_DIR) {
                struct stat link;
                const std::string path = folder + "/" + name;
                refused = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && leads_outside(path);
            }
            entries.push_back({name, std::move(e), refused});
        }
        ::closedir(d);
    }
    // readdir promises no order. Sorting makes the numbering of aliases repeatable, and the host
    // name decides between names that differ only in case.
    std::sort(entries.begin(), entries.end(), [this](const HostEntry& a, const HostEntry& b) {
        std::string ua = m_oem->upper(a.entry.long_name), ub = m_oem->upper(b.entry.long_name);
        return ua != ub ? ua < ub : a.host_name < b.host_name;
    });

    // Names that are 8.3 names already keep them; the others get "~N" aliases, and an alias
    // handed out earlier in the run stays with its file while it is free.
    std::set<std::string> taken;
    // Set once an entry has its short name, be it its own name or an earlier alias; the later
    // passes skip it.
    std::vector<bool> native(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        DosEntry& e = entries[i].entry;
        std::string upper = m_oem->upper(e.long_name);
        // With "README.TXT" and "readme.txt" in one folder the first in the sort order,
        // "README.TXT", keeps the name; the other one finds it taken and gets "README~1.TXT". This
        // pass must come first, or an alias could occupy the real name of a file.
        if (e.exact_long_name && is_short_name(upper, *m_oem) && !taken.count(upper)) {
            e.short_name = upper;
            taken.insert(upper);
            native[i] = true;
        }
    }
    auto& known = m_aliases[folder];
    std::map<std::string, std::string> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (native[i])
            continue;
        auto it = known.find(entries[i].host_name);
        // Say "Kunden B.txt" holds "KUNDEN~1.TXT" and "Kunden A.txt" is added: it sorts first but
        // gets "~2", so a short path a program has remembered still reaches the same file.
        if (it != known.end() && !taken.count(it->second)) {
            entries[i].entry.short_name = it->second;
            taken.insert(it->second);
            kept[entries[i].host_name] = it->second;
            native[i] = true;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (native[i])
            continue;
        AliasStem stem = alias_stem(entries[i].entry.long_name, *m_oem);
        std::string alias;
        // The last number tried, 9999999, has 7 digits and with the "~" fills all 8 characters.
        for (unsigned n = 1; n < 10000000; ++n) {
            alias = make_alias(stem, n);
            if (!taken.count(alias))
                break;
        }
        entries[i].entry.short_name = alias;
        taken.insert(alias);
        kept[entries[i].host_name] = alias;
    }
    // Only names seen in this scan are carried over, so the alias of a deleted file becomes free
    // again.
    known = std::move(kept);
    return entries;
}

// The result points into `entries` and is valid only as long as that vector. Long names are tried
// before aliases, so a file really called like another one's alias wins in long-name mode.
const HostDrive::HostEntry* HostDrive::find(const std::vector<HostEntry>& entries,
    const std::string& component, NameMode mode) const
{
    std::string upper = m_oem->upper(component);
    if (mode == NameMode::long_names) {
        for (const auto& e : entries)
            if (e.entry.exact_long_name && m_oem->upper(e.entry.long_name) == upper)
                return &e;
    }
    for (const auto& e : entries)
        if (e.entry.short_name == upper)
            return &e;
    return nullptr;
}

// Walks down from the root one component at a time, with a fresh scan per folder. There are three
// outcomes: an error, an existing entry, or a success with `exists` false, where `folder` and
// `name` say where a new entry would go. Only the last component may be missing in that way.
Result<HostDrive::Resolved> HostDrive::resolve(const DosPath& path, NameMode mode)
{
    Resolved r;
    r.folder = m_root;
    // The root has no entry in any folder, so one is made up: a directory without date or stored
    // bits.
    if (path.empty()) {
        r.name = ".";
        r.exists = true;
        r.entry.attributes = attribute::directory;
        r.entry.long_name = r.entry.short_name = "\\";
        return {r};
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        const std::uint16_t missing = last ? error::file_not_found : error::path_not_found;
        // A component that cannot be a name in this mode fails like a missing one: error 2 in the
        // last place, 3 before it.
        auto component = mode == NameMode::long_names ? long_component(path[i]) : classic_name(path[i], *m_oem);
        if (!component)
            return Result<Resolved>::fail(missing);
        // An entry of exactly that host name wins over one that differs in case only.
        std::vector<HostEntry> entries = scan(r.folder);
        std::string exact = m_oem->to_utf8(*component);
        const HostEntry* hit = nullptr;
        if (mode == NameMode::long_names)
            for (const auto& e : entries)
                if (e.host_name == exact)
                    hit = &e;
        if (!hit)
            hit = find(entries, *component, mode);
        if (!hit) {
            if (!last)
                return Result<Resolved>::fail(error::path_not_found);
            // The search used upper case, but a new file keeps its letters as written:
            // "longfilename.text" will be created as "longfile.tex". classic_cut has a value here
            // because classic_name, built on it, had one.
            r.name = mode == NameMode::long_names ? exact : m_oem->to_utf8(*classic_cut(path[i]));
            r.exists = false;
            return {r};
        }
        if (hit->refused)
            return Result<Resolved>::fail(error::access_denied);
        const std::string host_name = hit->host_name;
        const DosEntry entry = hit->entry;
        if (!last && !(entry.attributes & attribute::directory))
            return Result<Resolved>::fail(error::path_not_found);
        if (last) {
            r.name = host_name;
            r.exists = true;
            r.entry = entry;
            return {r};
        }
        // The host's own spelling goes into the path, not the alias or the letter case the caller
        // used.
        r.folder += "/" + host_name;
    }
    return {r};
}

// Answers without building short names for the last folder, which spares a stat of each entry
// there. The rules for names, links and their order repeat those of entry_of, scan and resolve, so
// a change in one place has to be made here too.
bool HostDrive::holds_file(const DosPath& path)
{
    if (path.empty())
        return false;
    std::string folder = m_root;
    if (path.size() > 1) {
        // Only the folder part goes through resolve; the last component is looked for below.
        auto r = resolve(DosPath(path.begin(), path.end() - 1), NameMode::long_names);
        if (!r || !r.value.exists || !(r.value.entry.attributes & attribute::directory))
            return false;
        folder = r.value.path();
    }
    const auto component = long_component(path.back());
    if (!component)
        return false;
    if (component->find('~') != std::string::npos)
        return DosDrive::holds_file(path); // it may be an alias: the folder's short names decide
    // What resolve would find in the folder's listing: the entry of exactly that host name,
    // else the first (in host-name order) whose whole long name matches without regard to
    // case. A component without "~" matches no generated alias, and an 8.3 name that a file
    // keeps as its short name is its long name.
    const std::string exact = m_oem->to_utf8(*component);
    const std::string upper = m_oem->upper(*component);
    std::vector<std::pair<std::string, unsigned char>> candidates;
    bool has_exact = false;
    unsigned char exact_type = DT_UNKNOWN;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* de = ::readdir(d)) {
            const std::string_view name = de->d_name;
            if (name == "." || name == "..")
                continue;
            if (name == exact) {
                has_exact = true;
                exact_type = de->d_type;
            }
            // A long name has at most as many bytes as its host name, as many when it is ASCII.
            const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            // This cheap length test comes before the conversion, so most names of a large folder
            // cost no code-page work.
            if (ascii ? name.size() != component->size() : name.size() < component->size())
                continue;
            std::string long_name = m_oem->from_utf8(name);
            for (char& c : long_name)
                if (static_cast<unsigned char>(c) < ' ' || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
                    c = '_';
            // The same condition as in find: the name must survive the way to OEM and back, and
            // match in upper case.
            if (m_oem->to_utf8(long_name) == name && m_oem->upper(long_name) == upper)
                candidates.emplace_back(std::string(name), de->d_type);
        }
        ::closedir(d);
    }
    // Sorting by host name gives the order that scan uses among names equal in upper case.
    std::sort(candidates.begin(), candidates.end());
    // The exact name goes to the front and may then be in the list twice. That changes nothing,
    // since the first name that exists decides.
    if (has_exact)
        candidates.insert(candidates.begin(), {exact, exact_type});
    for (const auto& [name, type] : candidates) {
        const std::string host_path = folder + "/" + name;
        struct stat st;
        if (::stat(host_path.c_str(), &st) != 0)
            continue; // not there for DOS: the next one
        if (m_links == Links::inside_only && type != DT_REG && type != DT_DIR) {
            struct stat link;
            // resolve answers error 5 for such a link, so lookup would fail and the answer is no.
            if (::lstat(host_path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && leads_outside(host_path))
                return false;
        }
        // The first existing candidate settles it even when it is a directory; later ones are not
        // tried.
        return !S_ISDIR(st.st_mode);
    }
    return false;
}

// ---- services -------------------------------------------------------------------------------

Result<std::vector<DosEntry>> HostDrive::lookup(const DosPath& path, NameMode mode)
{
    std::vector<DosEntry> out;
    // Each prefix is resolved from the root again, so a path of three existing components takes 1
    // + 2 + 3 = 6 scans. The root has no prefix and gives an empty list.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        DosPath prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i));
        auto r = resolve(prefix, mode);
        if (!r)
            return Result<std::vector<DosEntry>>::fail(r.error);
        if (!r.value.exists)
            return Result<std::vector<DosEntry>>::fail(
                i == path.size() ? error::file_not_found : error::path_not_found);
        out.push_back(r.value.entry);
    }
    return {out};
}

Result<std::string> HostDrive::host_path(const DosPath& path, NameMode mode)
{
    auto r = resolve(path, mode);
    if (!r)
        return Result<std::string>::fail(r.error);
    if (!r.value.exists)
        return Result<std::string>::fail(error::file_not_found);
    // For the root resolve gives the name ".", so the root folder itself is returned in its place.
    return {path.empty() ? m_root : r.value.path()};
}

Result<std::unique_ptr<DosFile>> HostDrive::open(const DosPath& path, Access access, NameMode mode)
{
    using R = Result<std::unique_ptr<DosFile>>;
    auto r = resolve(path, mode);
    if (!r)
        return R::fail(r.error);
    if (!r.value.exists)
        return R::fail(error::file_not_found);
    const DosEntry& e = r.value.entry;
    // The host would open a directory for reading without complaint, so it has to be refused here.
    if (e.attributes & attribute::directory)
        return R::fail(error::access_denied);
    // Tested on the attribute and not left to the host, which lets a privileged process write to a
    // file of mode 0444.
    if (access != Access::read && (e.attributes & attribute::read_only))
        return R::fail(error::access_denied);
    int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
    int fd = ::open(r.value.path().c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return R::fail(dos_error_of_errno(errno));
    // From here on the HostFile owns the descriptor.
    return {std::make_unique<HostFile>(fd, access)};
}

Result<std::unique_ptr<DosFile>> HostDrive::create(const DosPath& path, NameMode mode)
{
    using R = Result<std::unique_ptr<DosFile>>;
    auto r = resolve(path, mode);
    // Error 2 from resolve means that the last component is no possible name; a file to be created
    // cannot be "not found", so it becomes 3.
    if (!r)
        return R::fail(r.error == error::file_not_found ? error::path_not_found : r.error);
    if (path.empty() || (r.value.exists && (r.value.entry.attributes & (attribute::directory | attribute::read_only))))
        return R::fail(error::access_denied);
    // A new name must not be a dangling link that would create its target elsewhere.
    const int no_follow = m_links == Links::inside_only && !r.value.exists ? O_NOFOLLOW : 0;
    int fd = ::open(r.value.path().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | no_follow, 0666);
    if (fd < 0)
        return R::fail(errno == ELOOP ? error::access_denied : dos_error_of_errno(errno));
    // Bits remembered for an earlier file of this path must not pass to the new one.
    if (!r.value.exists)
        m_kept_attributes.erase(r.value.path());
    return {std::make_unique<HostFile>(fd, Access::read_write)};
}

Status HostDrive::remove(const DosPath& path, NameMode mode)
{
    auto r = resolve(path, mode);
    if (!r)
        return r.error;
    if (!r.value.exists)
        return error::file_not_found;
    // The host decides about unlink by the rights on the folder, not by the file's mode, so the
    // read-only attribute has to be enforced here.
    if (r.value.entry.attributes & (attribute::directory | attribute::read_only))
        return error::access_denied;
    if (::unlink(r.value.path().c_str()) != 0)
        return dos_error_of_errno(errno);
    m_kept_attributes.erase(r.value.path());
    return error::none;
}

Status HostDrive::rename(const DosPath& from, const DosPath& to, NameMode mode)
{
    auto a = resolve(from, mode);
    if (!a)
        return a.error;
    // The root resolves as existing, so it needs its own test; it cannot be renamed.
    if (!a.value.exists || from.empty())
        return error::file_not_found;
    auto b = resolve(to, mode);
    if (!b)
        return b.error == error::file_not_found ? error::path_not_found : b.error;
    if (to.empty())
        return error::access_denied;
    std::string target = b.value.path();
    if (b.value.exists) {
        // Only a new spelling of the same name may take the place of an existing entry.
        if (!same_file(a.value.path(), target))
            return error::access_denied;
        // resolve found the old spelling, and renaming to that would change nothing. For
        // "readme.txt" to "README.TXT" the target is therefore built from the name the caller
        // wrote.
        target = b.value.folder + "/" + m_oem->to_utf8(*long_component(to.back()));
    }
    if (::rename(a.value.path().c_str(), target.c_str()) != 0)
        return dos_error_of_errno(errno);
    // Extended attributes move with the file, but the table is keyed by path and must follow by
    // hand. The old key is erased before the new one is set, so the bits survive even when both
    // paths are equal.
    if (auto it = m_kept_attributes.find(a.value.path()); it != m_kept_attributes.end()) {
        std::uint8_t bits = it->second;
        m_kept_attributes.erase(it);
        m_kept_attributes[target] = bits;
    }
    return error::none;
}

// Unlike rename, this needs an existing target, whose name, mode and stored bits stay while the
// content comes from the source.
Status HostDrive::replace(const DosPath& from, const DosPath& to, NameMode mode)
{
    auto a = resolve(from, mode);
    if (!a)
        return a.error;
    if (!a.value.exists || from.empty() || (a.value.entry.attributes & attribute::directory))
        return error::file_not_found;
    auto b = resolve(to, mode);
    if (!b)
        return b.error;
    if (!b.value.exists || to.empty())
        return error::file_not_found;
    if (b.value.entry.attributes & (attribute::directory | attribute::read_only))
        return error::access_denied;
    const std::string source = a.value.path();
    const std::string target = b.value.path();
    struct stat st;
    // The source takes over the target's mode before the swap, so the file does not appear under
    // the target's name with other rights.
    if (::stat(target.c_str(), &st) == 0)
        ::chmod(source.c_str(), st.st_mode & 07777);
    bool stored = false;
    // Must be read before the rename, which takes the old target and its extended attribute away.
    const std::uint8_t bits = stored_attributes(target, stored);
    // The host's rename puts the new file in place in one step, where the default of DosDrive
    // removes the target first.
    if (::rename(source.c_str(), target.c_str()) != 0)
        return dos_error_of_errno(errno);
    m_kept_attributes.erase(source);
    if (stored)
        store_attributes(target, bits);
    return error::none;
}

Status HostDrive::make_directory(const DosPath& path, NameMode mode)
{
    auto r = resolve(path, mode);
    if (!r)
        return r.error == error::file_not_found ? error::path_not_found : r.error;
    // Any existing entry, file or directory, gives error 5. Only one level is made, since resolve
    // has failed already when a folder above is missing.
    if (r.value.exists || path.empty())
        return error::access_denied;
    if (::mkdir(r.value.path().c_str(), 0777) != 0)
        return dos_error_of_errno(errno);
    return error::none;
}

Status HostDrive::remove_directory(const DosPath& path, NameMode mode)
{
    auto r = resolve(path, mode);
    // For this service a missing directory is a missing path, so error 2 becomes 3 here and in the
    // next test.
    if (!r)
        return r.error == error::file_not_found ? error::path_not_found : r.error;
    if (!r.value.exists)
        return error::path_not_found;
    if (path.empty() || !(r.value.entry.attributes & attribute::directory))
        return error::access_denied;
    // rmdir takes only empty directories. Entries that list does not show, such as dangling links,
    // also keep a directory from being empty, and the answer is then error 5.
    if (::rmdir(r.value.path().c_str()) != 0)
        return errno == ENOENT ? error::path_not_found : error::access_denied;
    m_kept_attributes.erase(r.value.path());
    return error::none;
}

Status HostDrive::set_attributes(const DosPath& path, std::uint8_t attributes, NameMode mode)
{
    auto r = resolve(path, mode);
    if (!r)
        return r.error;
    if (!r.value.exists || path.empty())
        return error::file_not_found;
    std::string host = r.value.path();
    struct stat st;
    if (::stat(host.c_str(), &st) != 0)
        return dos_error_of_errno(errno);
    mode_t m = st.st_mode & 07777;
    // Setting read-only clears all three write bits, clearing it gives back only the owner's: 0664
    // becomes 0444 and then 0644.
    mode_t wanted = (attributes & attribute::read_only) ? (m & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
    // An unchanged mode is not written, because chmod is reserved to the owner and would fail
    // needlessly on someone else's file.
    if (wanted != m && ::chmod(host.c_str(), wanted) != 0)
        return dos_error_of_errno(errno);
    // Only the bits in kept_bits are taken from `attributes`; the read-only bit has been dealt
    // with through the mode.
    if (!store_attributes(host, attributes))
        return error::file_not_found;
    return error::none;
}

Result<std::vector<DosEntry>> HostDrive::list(const DosPath& directory, NameMode mode)
{
    using R = Result<std::vector<DosEntry>>;
    auto r = resolve(directory, mode);
    // Whatever stopped resolve, a directory that cannot be reached is reported as error 3.
    if (!r)
        return R::fail(error::path_not_found);
    if (!r.value.exists || !(r.value.entry.attributes & attribute::directory))
        return R::fail(error::path_not_found);
    std::string folder = directory.empty() ? m_root : r.value.path();
    std::vector<DosEntry> out;
    if (!directory.empty()) {
        // Both entries are copies of the directory's own, so ".." shows this directory's date and
        // not its parent's. The attributes are reduced to the directory bit, so a search finds
        // them in a hidden directory too.
        for (const char* dots : {".", ".."}) {
            DosEntry e = r.value.entry;
            e.long_name = e.short_name = dots;
            e.attributes = attribute::directory;
            out.push_back(e);
        }
    }
    // Refused links are not shown, but their short names stay taken, so the aliases here agree
    // with those resolve finds.
    for (auto& e : scan(folder))
        if (!e.refused)
            out.push_back(std::move(e.entry));
    return {out};
}

Result<DiskSpace> HostDrive::disk_space()
{
    struct statvfs vfs;
    if (::statvfs(m_root.c_str(), &vfs) != 0)
        return Result<DiskSpace>::fail(error::invalid_drive);
    DiskSpace s;
    // Block counts are in units of f_frsize: 1000 blocks of 4096 bytes are 4096000 bytes. The cast
    // comes before the product so that it is formed in 64 bits.
    s.total_bytes = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    // f_bavail counts what ordinary users may still fill, without the blocks reserved for the
    // administrator.
    s.free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return {s};
}

} // namespace zorv::dos
