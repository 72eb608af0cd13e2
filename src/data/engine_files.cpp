/*
 * Gives the table engine reads and writes at given offsets, once over POSIX calls and once over
 * the platform's DOS file system. In both, open converts the name to the form its system needs,
 * opens or creates the file and returns an object that owns the handle. Failures come back as
 * DOS-style codes whichever side is in use. Replacing an existing file differs: the host side
 * leaves it to the system's rename, while the DOS side goes through replace_file, which parks the
 * old file under a name from free_name_beside until the new one is in place.
 */
#include "data/engine_files.h"

#include "platform/dos/host_names.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv {

namespace {

// An errno value that is not listed, such as ENOSPC, becomes write_fault (101), even when it came
// from an open or a remove.
int error_from_errno(int e)
{
    switch (e) {
    case ENOENT: return file_error::not_found;
    case ENOTDIR: return file_error::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return file_error::access_denied;
    default: return file_error::write_fault;
    }
}

// Owns the descriptor it is given: the destructor closes it, so the code that opened it must not
// close it as well.
class HostFile final : public EngineFile {
public:
    explicit HostFile(int fd)
        : m_fd(fd)
    {
    }
    ~HostFile() override { ::close(m_fd); }

    // Repeats pread until the buffer is full or the file ends, since one call may return fewer
    // bytes than asked for. Asking for 50 bytes at offset 80 of a 100-byte file gets 20, then 0,
    // and returns 20. An error after some bytes gives -1, not the partial count.
    std::int64_t read_at(std::uint64_t offset, void* destination, std::size_t count) override
    {
        auto* out = static_cast<char*>(destination);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
            // A signal can interrupt the call before any byte has moved; the same range is then
            // asked for again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<std::int64_t>(done);
    }

    bool write_at(std::uint64_t offset, const void* source, std::size_t count) override
    {
        const auto* in = static_cast<const char*>(source);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::pwrite(m_fd, in + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A result of 0 counts as a failure too, because retrying without progress could loop
            // forever. Bytes written by earlier rounds stay in the file.
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::uint64_t size() override
    {
        struct stat st {};
        // A failed fstat gives 0, the same answer as for an empty file.
        return ::fstat(m_fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }

    bool truncate(std::uint64_t length) override
    {
        return ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
    }

private:
    int m_fd;
};

} // namespace

std::string HostFileSystem::resolve(std::string_view name)
{
    return dos::find_host_path(name, m_oem);
}

std::unique_ptr<EngineFile> HostFileSystem::open(std::string_view name, OpenMode mode, int& error)
{
    std::string path = resolve(name);
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::read: flags |= O_RDONLY; break;
    case OpenMode::read_write: flags |= O_RDWR; break;
    case OpenMode::create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    // The permission bits matter just when O_CREAT makes a new file, and the umask of the process
    // narrows them.
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        error = error_from_errno(errno);
        return nullptr;
    }
    struct stat st {};
    // POSIX lets a directory be opened for reading, so the type is checked on the open descriptor.
    // Anything but a regular file is closed again and refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = file_error::access_denied;
        return nullptr;
    }
    error = file_error::none;
    return std::make_unique<HostFile>(fd);
}

int HostFileSystem::remove(std::string_view name)
{
    std::string path = resolve(name);
    return ::unlink(path.c_str()) == 0 ? file_error::none : error_from_errno(errno);
}

int HostFileSystem::rename(std::string_view from, std::string_view to)
{
    std::string a = resolve(from);
    std::string b = resolve(to);
    // POSIX rename replaces an existing target in one step, so nothing has to be moved aside here.
    return ::rename(a.c_str(), b.c_str()) == 0 ? file_error::none : error_from_errno(errno);
}

namespace {

class DosEngineFile final : public EngineFile {
public:
    explicit DosEngineFile(std::unique_ptr<dos::DosFile> file)
        : m_file(std::move(file))
    {
    }

    std::int64_t read_at(std::uint64_t offset, void* destination, std::size_t count) override
    {
        // An offset above INT64_MAX is refused before it reaches the DOS layer; write_at has the
        // same limit.
        if (offset > static_cast<std::uint64_t>(INT64_MAX))
            return -1;
        auto* out = static_cast<char*>(destination);
        std::size_t done = 0;
        while (done < count) {
            auto n = m_file->read_at(offset + done, out + done, count - done);
            if (!n)
                return -1;
            if (n.value == 0)
                break;
            done += n.value;
        }
        return static_cast<std::int64_t>(done);
    }

    bool write_at(std::uint64_t offset, const void* source, std::size_t count) override
    {
        if (offset > static_cast<std::uint64_t>(INT64_MAX))
            return false;
        // DOS takes fewer bytes when the disk is full: that is a failed write here.
        auto n = m_file->write_at(offset, source, count);
        return n && n.value == count;
    }

    std::uint64_t size() override
    {
        auto n = m_file->size();
        return n ? n.value : 0;
    }

    bool truncate(std::uint64_t length) override { return m_file->truncate(length) == dos::error::none; }

private:
    std::unique_ptr<dos::DosFile> m_file;
};

// The directory part of a DOS path, with its drive and last separator ("C:\DATA\", "A:", "").
std::string_view directory_of(std::string_view path)
{
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

} // namespace

DosEngineFileSystem::DosEngineFileSystem(dos::DosFileSystem& system, ToOem to_oem, NameModeSource mode)
    : m_system(system)
    , m_to_oem(std::move(to_oem))
    , m_mode(std::move(mode))
{
}

std::unique_ptr<EngineFile> DosEngineFileSystem::open(std::string_view name, OpenMode mode, int& error)
{
    std::string path = m_to_oem(name);
    auto names = m_mode();
    auto file = mode == OpenMode::create ? m_system.create(path, names)
        : m_system.open(path, mode == OpenMode::read ? dos::Access::read : dos::Access::read_write, names);
    if (!file) {
        error = file.error;
        return nullptr;
    }
    error = file_error::none;
    return std::make_unique<DosEngineFile>(std::move(file.value));
}

int DosEngineFileSystem::remove(std::string_view name)
{
    return m_system.remove(m_to_oem(name), m_mode());
}

int DosEngineFileSystem::rename(std::string_view from, std::string_view to)
{
    return replace_file(m_system, m_to_oem(from), m_to_oem(to), m_mode());
}

int replace_file(dos::DosFileSystem& system, std::string_view from, std::string_view to, dos::NameMode names)
{
    const std::string a(from);
    const std::string b(to);
    dos::Status s = system.rename(a, b, names);
    // Access denied is the one result that may mean the target exists. Success and other errors go
    // straight back.
    if (s != dos::error::access_denied)
        return s;
    auto existing = system.stat(b, names);
    auto source = system.stat(a, names);
    // When either file cannot be looked up, the refusal had another cause and the first error
    // stands.
    if (!existing || !source)
        return s;
    // The target exists: it makes room under a name that is free in its directory, and the
    // file that takes its place takes its name as it is spelt on the disk. Short names reach
    // both files with either kind of services; the long-name services keep the long name.
    const auto mode = dos::NameMode::long_names;
    const std::string directory(directory_of(b));
    const std::string source_short = std::string(directory_of(a)) + source.value.short_name;
    const std::string target_short = directory + existing.value.short_name;
    // With "C:\DATA\KUNDEN.DBF" asked for and an exact long name of "Kunden.dbf" on the disk, the
    // target becomes "C:\DATA\Kunden.dbf".
    const std::string target = directory
        + (existing.value.exact_long_name ? existing.value.long_name : existing.value.short_name);
    const std::string aside = free_name_beside(system, b);
    if (aside.empty())
        return dos::error::access_denied;
    // Both files still have their names if this step fails, so its error can be returned with
    // nothing to undo.
    if (dos::Status moved = system.rename(target_short, aside, mode); moved != dos::error::none)
        return moved;
    s = system.rename(source_short, target, mode);
    if (s != dos::error::none) {
        // Puts the old file back. The caller gets the error of the rename that failed, not the
        // outcome of this step.
        system.rename(aside, target, mode);
        return s;
    }
    // The new file is in place by now, so the result of this removal does not change the success
    // reported.
    system.remove(aside, mode);
    return file_error::none;
}

std::string free_name_beside(dos::DosFileSystem& system, std::string_view path)
{
    const std::string directory(directory_of(path));
    // Tries ZV$0.$$$ up to ZV$999.$$$. The name found is not reserved, so callers use it at once.
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = directory + "ZV$" + std::to_string(n) + ".$$$";
        // Just file_not_found proves a name free; with any other error the candidate is passed
        // over.
        if (system.stat(candidate, dos::NameMode::long_names).error == dos::error::file_not_found)
            return candidate;
    }
    return {};
}

EngineFileSystem& host_file_system()
{
    // Built on the first call and kept until the process ends; callers borrow the reference and
    // must not delete it.
    static HostFileSystem files;
    return files;
}

} // namespace zorv
