/*
 * Opens inputs by descriptor first and checks the type on that open descriptor, so the file
 * checked is the file read. The stream version and the whole-file read both build on
 * open_regular_fd, which closes the descriptor itself on every refusal. The path comparisons work
 * on stat data and open nothing.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

int open_regular_fd(const std::string& path, std::string& error, uint64_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Only the opening needed O_NONBLOCK; the other status flags are kept as they are.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

std::FILE* open_regular_file(const std::string& path, std::string& error, uint64_t* size) {
    const int fd = open_regular_fd(path, error, size);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        ::close(fd);
    }
    return f;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool nothing_at(const std::string& path) {
    struct stat st {};
    // Another error, such as a folder that may not be searched, gives false, since something may
    // be there.
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

FileRead read_regular_file(const std::string& path, std::string& out, std::string& error, uint64_t max_bytes) {
    out.clear();
    uint64_t size = 0;
    const int fd = open_regular_fd(path, error, &size);
    if (fd < 0) return nothing_at(path) ? FileRead::missing : FileRead::refused;
    // The size at the open is only a hint: the file may change under us.
    const uint64_t limit = max_bytes + 1;
    // Reserves at most 16 MiB in advance, however large the file claims to be; beyond that the
    // string grows as data arrives.
    out.reserve(static_cast<size_t>(std::min<uint64_t>(std::min(size, limit), uint64_t(1) << 24)));
    char buf[16384];
    while (out.size() < limit) {
        // With max_bytes 100 the limit is 101: a 500-byte file is read for 101 bytes and told as
        // too_long, while one of exactly 100 is ok.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buf, limit - out.size()));
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            out.clear();
            return FileRead::refused;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (out.size() > max_bytes) {
        error = path + " is larger than " + std::to_string(max_bytes) + " bytes";
        return FileRead::too_long;
    }
    return FileRead::ok;
}
