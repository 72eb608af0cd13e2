/*
 * Resolves DOS paths and passes the operations on to the storage mounted on each drive. parse
 * turns a path into a drive number and a list of components, starting from that drive's own
 * current directory unless the path begins at the root. A drive has to be mounted before it can be
 * selected or named in a path. Searches take a different course: find_first collects the matches
 * in the caller's FindState, and find_next hands them out from there.
 */
#include "platform/dos/dos_file_system.h"

#include "platform/dos/dos_names.h"

namespace zorv::dos {

namespace {

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

// Gives 0 for A or a up to 25 for Z or z, and -1 for anything else, which has_drive_prefix takes
// as no drive.
int drive_of_letter(char c)
{
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return u - 'a';
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    return -1;
}

bool has_drive_prefix(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':' && drive_of_letter(path[0]) >= 0;
}

// Joins without a leading backslash, so the root, which has no entries, gives an empty string.
std::string join(const std::vector<DosEntry>& entries, bool long_form)
{
    std::string out;
    for (const auto& e : entries) {
        if (!out.empty())
            out += '\\';
        out += long_form ? e.long_name : e.short_name;
    }
    return out;
}

} // namespace

void DosFileSystem::mount(int drive, std::unique_ptr<DosDrive> storage)
{
    if (drive < 0 || drive >= drive_count)
        return;
    // Mounting over a drive replaces its storage and puts its current directory back to the root.
    m_drives[static_cast<std::size_t>(drive)] = DriveSlot{std::move(storage), {}};
}

bool DosFileSystem::drive_exists(int drive) const
{
    return drive >= 0 && drive < drive_count && m_drives[static_cast<std::size_t>(drive)].storage;
}

// Null for a drive that is not mounted. The path operations below use the result untested because
// parse has already refused such drives.
DosDrive* DosFileSystem::drive(int drive) const
{
    return drive_exists(drive) ? m_drives[static_cast<std::size_t>(drive)].storage.get() : nullptr;
}

// A failure leaves the current drive as it was. Selecting a drive does not touch its current
// directory, since each slot keeps its own.
Status DosFileSystem::select_drive(int drive)
{
    if (!drive_exists(drive))
        return error::invalid_drive;
    m_current_drive = drive;
    return error::none;
}

// Works on the text alone: whether the components exist is left to the storage. With DATA\OLD
// current on C:, "C:..\NEW" gives DATA, NEW and "C:\NEW" gives just NEW.
Result<FullPath> DosFileSystem::parse(std::string_view path) const
{
    FullPath full;
    full.drive = m_current_drive;
    if (has_drive_prefix(path)) {
        full.drive = drive_of_letter(path[0]);
        path.remove_prefix(2);
    }
    if (!drive_exists(full.drive))
        return Result<FullPath>::fail(error::invalid_drive);
    if (!path.empty() && is_separator(path[0]))
        path.remove_prefix(1);
    else
        full.components = m_drives[static_cast<std::size_t>(full.drive)].current;
    std::size_t i = 0;
    // i may equal the size, for an empty path or after a trailing separator. substr is still valid
    // there and gives an empty part, which is skipped like those between doubled separators.
    while (i <= path.size()) {
        std::size_t end = i;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        std::string_view part = path.substr(i, end - i);
        if (part == "..") {
            if (!full.components.empty()) // at the root ".." stays there
                full.components.pop_back();
        } else if (!part.empty() && part != ".") {
            full.components.emplace_back(part);
        }
        i = end + 1;
    }
    return {full};
}

Result<std::string> DosFileSystem::current_directory(int drive, NameMode mode) const
{
    if (!drive_exists(drive))
        return Result<std::string>::fail(error::invalid_drive);
    const DriveSlot& slot = m_drives[static_cast<std::size_t>(drive)];
    // The stored directory is looked up again so that its entries supply both name forms; `mode`
    // merely chooses which of them is joined.
    auto entries = slot.storage->lookup(slot.current, NameMode::long_names);
    if (!entries) {
        // The folder went away under us: report what was selected.
        std::string out;
        for (const auto& c : slot.current)
            out += (out.empty() ? "" : "\\") + c;
        return {out};
    }
    return {join(entries.value, mode == NameMode::long_names)};
}

// Changes the directory of the drive the path names, not the current drive: "D:\WORK" given while
// C: is current leaves C: current. Callers that want both select the drive first.
Status DosFileSystem::change_directory(std::string_view path, NameMode mode)
{
    auto full = parse(path);
    if (!full)
        return full.error;
    DriveSlot& slot = m_drives[static_cast<std::size_t>(full.value.drive)];
    auto entries = slot.storage->lookup(full.value.components, mode);
    if (!entries)
        return error::path_not_found;
    // Built apart from the slot, so a component that is no directory leaves the old selection
    // intact. Short names are stored whatever mode the path was given in.
    DosPath canonical;
    for (const auto& e : entries.value) {
        if (!(e.attributes & attribute::directory))
            return error::path_not_found;
        canonical.push_back(e.short_name);
    }
    slot.current = std::move(canonical);
    return error::none;
}

Status DosFileSystem::make_directory(std::string_view path, NameMode mode)
{
    auto full = parse(path);
    if (!full)
        return full.error;
    return drive(full.value.drive)->make_directory(full.value.components, mode);
}

Status DosFileSystem::remove_directory(std::string_view path, NameMode mode)
{
    auto full = parse(path);
    if (!full)
        return full.error;
    DriveSlot& slot = m_drives[static_cast<std::size_t>(full.value.drive)];
    auto target = slot.storage->lookup(full.value.components, mode);
    auto current = slot.storage->lookup(slot.current, NameMode::long_names);
    // Both sides are compared by the short names the storage reports, so another spelling of the
    // current directory is recognised as well. If either lookup fails, or the path is the root,
    // the decision is left to the storage.
    if (target && current && !full.value.components.empty()
        && join(target.value, false) == join(current.value, false))
        return error::current_directory;
    return slot.storage->remove_directory(full.value.components, mode);
}

Result<std::unique_ptr<DosFile>> DosFileSystem::open(std::string_view path, Access access, NameMode mode)
{
    auto full = parse(path);
    if (!full)
        return Result<std::unique_ptr<DosFile>>::fail(full.error);
    return drive(full.value.drive)->open(full.value.components, access, mode);
}

Result<std::unique_ptr<DosFile>> DosFileSystem::create(std::string_view path, NameMode mode)
{
    auto full = parse(path);
    if (!full)
        return Result<std::unique_ptr<DosFile>>::fail(full.error);
    return drive(full.value.drive)->create(full.value.components, mode);
}

Status DosFileSystem::remove(std::string_view path, NameMode mode)
{
    auto full = parse(path);
    if (!full)
        return full.error;
    return drive(full.value.drive)->remove(full.value.components, mode);
}

Status DosFileSystem::rename(std::string_view from, std::string_view to, NameMode mode)
{
    auto a = parse(from);
    if (!a)
        return a.error;
    auto b = parse(to);
    if (!b)
        return b.error;
    // Each path is resolved on its own drive before this comparison, so "B.TXT" and "C:B.TXT"
    // count as the same drive while C: is current. Nothing is moved between drives.
    if (a.value.drive != b.value.drive)
        return error::not_same_device;
    return drive(a.value.drive)->rename(a.value.components, b.value.components, mode);
}

Status DosFileSystem::replace(std::string_view from, std::string_view to, NameMode mode)
{
    auto a = parse(from);
    if (!a)
        return a.error;
    auto b = parse(to);
    if (!b)
        return b.error;
    // The same rule as for rename: both paths must lie on one drive.
    if (a.value.drive != b.value.drive)
        return error::not_same_device;
    return drive(a.value.drive)->replace(a.value.components, b.value.components, mode);
}

Result<DosEntry> DosFileSystem::stat(std::string_view path, NameMode mode)
{
    auto full = parse(path);
    if (!full)
        return Result<DosEntry>::fail(full.error);
    auto entries = drive(full.value.drive)->lookup(full.value.components, mode);
    if (!entries)
        return Result<DosEntry>::fail(entries.error);
    // The root has no directory entry of its own, so one is made up for a path without components.
    if (entries.value.empty()) {
        DosEntry root;
        root.long_name = root.short_name = "\\";
        root.attributes = attribute::directory;
        return {root};
    }
    return {entries.value.back()};
}

bool DosFileSystem::holds_file(std::string_view path)
{
    auto full = parse(path);
    // A path on a drive that is not mounted holds no file; the && keeps drive() from being used on
    // it.
    return full && drive(full.value.drive)->holds_file(full.value.components);
}

Status DosFileSystem::set_attributes(std::string_view path, std::uint8_t attributes, NameMode mode)
{
    auto full = parse(path);
    if (!full)
        return full.error;
    // Bits outside attribute::changeable are dropped without an error.
    return drive(full.value.drive)->set_attributes(full.value.components,
        attributes & attribute::changeable, mode);
}

// The path has to exist in full, because the names in the result come from the looked-up entries
// and not from the text given. The root gives "C:\" with nothing after it.
Result<std::string> DosFileSystem::full_form(std::string_view path, bool long_form)
{
    auto full = parse(path);
    if (!full)
        return Result<std::string>::fail(full.error);
    auto entries = drive(full.value.drive)->lookup(full.value.components, NameMode::long_names);
    if (!entries)
        return Result<std::string>::fail(entries.error);
    std::string out(1, static_cast<char>('A' + full.value.drive));
    out += ":\\";
    out += join(entries.value, long_form);
    return {out};
}

Result<std::string> DosFileSystem::short_path(std::string_view path)
{
    return full_form(path, false);
}

Result<std::string> DosFileSystem::long_path(std::string_view path)
{
    return full_form(path, true);
}

Result<DosEntry> DosFileSystem::find_first(std::string_view pattern, std::uint8_t attribute_mask,
    NameMode mode, FindState& state)
{
    // A state used before must not carry its old matches or position into this search.
    state = FindState{};
    std::size_t cut = pattern.find_last_of("\\/");
    // "C:*.TXT" has no separator, so it is cut after the colon into "C:" and "*.TXT". The
    // directory part keeps its last character: "\A.TXT" must give "\", as an empty string would
    // mean the current directory.
    if (cut == std::string_view::npos && has_drive_prefix(pattern))
        cut = 1;
    std::string directory(cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1));
    std::string_view name = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    if (name.empty())
        return Result<DosEntry>::fail(error::no_more_files);
    auto full = parse(directory);
    if (!full)
        return Result<DosEntry>::fail(full.error);
    auto entries = drive(full.value.drive)->list(full.value.components, mode);
    if (!entries)
        return Result<DosEntry>::fail(error::path_not_found);
    // These kinds show up only when the mask asks for them: a hidden directory needs both bits.
    // Other attributes, such as read-only, never keep an entry out here.
    const std::uint8_t special = attribute::hidden | attribute::system | attribute::directory;
    for (auto& e : entries.value) {
        if ((e.attributes & special & ~attribute_mask) != 0)
            continue;
        // In long mode a pattern may match either name of an entry; otherwise the short name alone
        // counts.
        bool hit = mode == NameMode::long_names
            ? match_long(name, e.long_name, *m_oem) || match_long(name, e.short_name, *m_oem)
            : match_classic(name, e.short_name, *m_oem);
        if (hit)
            state.matches.push_back(std::move(e));
    }
    // The first match is handed out by find_next, which also turns an empty list into
    // no_more_files.
    return find_next(state);
}

// Reads the collected list, not the drive, so changes made to the directory since find_first do
// not show. Once the list is used up, further calls keep failing.
Result<DosEntry> DosFileSystem::find_next(FindState& state)
{
    if (state.next >= state.matches.size())
        return Result<DosEntry>::fail(error::no_more_files);
    return {state.matches[state.next++]};
}

Result<DiskSpace> DosFileSystem::disk_space(int drive_number)
{
    if (!drive_exists(drive_number))
        return Result<DiskSpace>::fail(error::invalid_drive);
    return drive(drive_number)->disk_space();
}

} // namespace zorv::dos
