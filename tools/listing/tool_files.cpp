/*
 * Reads whole files into strings and replaces files through a temporary sibling, using POSIX
 * calls. Both functions report failure through the caller's error string and leave it untouched on
 * success; neither keeps state between calls. A write creates, fills, sets the mode, syncs, closes
 * and renames in that order, so the target path changes only at the last step.
 */
#include "listing/tool_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv::tools {

std::optional<std::string> read_file(const std::string& path, std::string& error)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // O_RDONLY opens a directory without complaint, so it is caught here, before the first read
    // would fail on it.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = path + " is a directory";
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

bool write_file_atomically(const std::string& path, const std::string& contents, bool executable,
    std::string& error)
{
    std::size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Kept in the target's folder because rename cannot cross file systems: out/a.zvc gives
    // out/.a.zvc.XXXXXX.
    std::string temp = dir + "/." + base + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a file in " + dir + ": " + std::strerror(errno);
        return false;
    }
    // The message is built first because close and unlink may change errno.
    auto fail = [&](const std::string& what) {
        error = what + " " + path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file with mode 0600; give it the usual modes under the umask.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0755 for an executable and 0644 otherwise.
    mode_t mode = (executable ? 0777 : 0666) & ~mask;
    // Syncing before the rename keeps the target name from reaching data that is not yet on disk.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return fail("cannot write");
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace zorv::tools
