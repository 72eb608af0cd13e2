#include "data/engine_files.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv {

namespace {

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

class HostFile final : public EngineFile {
public:
    explicit HostFile(int fd)
        : m_fd(fd)
    {
    }
    ~HostFile() override { ::close(m_fd); }

    std::int64_t read_at(std::uint64_t offset, void* destination, std::size_t count) override
    {
        auto* out = static_cast<char*>(destination);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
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
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::uint64_t size() override
    {
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }

    bool truncate(std::uint64_t length) override
    {
        return ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
    }

private:
    int m_fd;
};

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `part` without regard to case; empty when none.
std::string find_entry(const std::string& dir, const std::string& part)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

std::string HostFileSystem::resolve(std::string_view name)
{
    std::string path(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || exists(path))
        return path;
    // Walk the parts; keep those that exist, look up the others without regard to case.
    std::string result;
    std::size_t i = 0;
    if (path[0] == '/') {
        result = "/";
        i = 1;
    }
    while (i <= path.size()) {
        std::size_t slash = path.find('/', i);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(i, slash - i);
        i = slash + 1;
        if (part.empty())
            continue;
        std::string dir = result;
        std::string candidate = dir.empty() ? part : (dir.back() == '/' ? dir + part : dir + "/" + part);
        if (!exists(candidate) && part != "." && part != "..") {
            std::string entry = find_entry(dir, part);
            if (!entry.empty())
                candidate = dir.empty() ? entry : (dir.back() == '/' ? dir + entry : dir + "/" + entry);
        }
        result = candidate;
    }
    return result;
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
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        error = error_from_errno(errno);
        return nullptr;
    }
    struct stat st {};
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
    return ::rename(a.c_str(), b.c_str()) == 0 ? file_error::none : error_from_errno(errno);
}

EngineFileSystem& host_file_system()
{
    static HostFileSystem files;
    return files;
}

} // namespace zorv
