#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/safe_file.h"

namespace {

// The folder part of a path, for a link's relative target.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file made by mkstemp is private; give it the mode a plain create would.
mode_t created_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string reason(int err) { return std::strerror(err != 0 ? err : EIO); }

}  // namespace

std::string save_target(const std::string& path) {
    if (path.empty()) return path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string target = real;
        std::free(real);
        return target;
    }
    // realpath fails on a link that names nothing yet: follow it by hand, so
    // that the file it names is made and the link stays. As many hops as
    // the system itself follows.
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), to, sizeof to);
        if (n <= 0 || size_t(n) >= sizeof to) break;
        std::string next(to, size_t(n));
        p = next[0] == '/' ? next : folder_of(p) + "/" + next;
    }
    // Links that go round in a loop name no file: the path itself is replaced.
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return path;
    // The file's folder, when it is there, in its plain form for the messages.
    if (char* real = ::realpath(folder_of(p).c_str(), nullptr)) {
        std::string folder = real;
        std::free(real);
        p = (folder == "/" ? folder : folder + "/") + p.substr(p.rfind('/') + 1);
    }
    return p;
}

bool ReplacingFile::fail(std::string& error, int err, const char* step, const std::string& temp) {
    why_ = std::string(step) + " " + (temp.empty() ? temp_path_ : temp) + ": " +
           (err != 0 ? std::strerror(err) : "the system gave no reason");
    error = "cannot write " + final_path_ + ": " + reason(err);
    discard();
    return false;
}

bool ReplacingFile::refuse(std::string& error, const char* why) {
    why_ = why;
    error = "cannot write " + final_path_ + ": " + why_;
    return false;
}

bool ReplacingFile::open(const std::string& final_path, std::string& error, unsigned mode) {
    mode_ = int(mode & 07777);
    const bool ok = open(final_path, error);
    mode_ = -1;
    return ok;
}

bool ReplacingFile::open(const std::string& final_path, std::string& error) {
    discard();
    final_path_ = final_path;
    why_.clear();
    // A device or FIFO would be swapped for a plain file by the rename, and a
    // read-only file for a writable one.
    struct stat st {};
    const bool exists = ::stat(final_path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return refuse(error, "it is not a regular file");
    if (exists && (st.st_mode & 0222) == 0) return refuse(error, "it is read-only");
    const mode_t mode = mode_ >= 0 ? mode_t(mode_) : exists ? st.st_mode & 07777 : created_mode();
    // Through a symbolic link the file it names is replaced, not the link,
    // and the temporary goes beside that file (a rename cannot cross file
    // systems).
    target_path_ = save_target(final_path);
    if (ops_.open) {
        temp_path_ = target_path_ + ".tmp";
        errno = 0;
        file_ = ops_.open(temp_path_.c_str(), "wb");
        if (!file_) return fail(error, errno, "cannot create");
        return true;
    }
    std::string name = target_path_ + ".tmp-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(error, errno, "cannot create", name);
    temp_path_ = name;
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int err = errno;
        ::close(fd);
        return fail(error, err, "cannot create");
    }
    return true;
}

bool ReplacingFile::write(const void* data, std::size_t count, std::string& error) {
    if (!file_) {
        error = "cannot write " + final_path_ + ": it is not open";
        return false;
    }
    if (count == 0) return true;
    errno = 0;
    const std::size_t n = ops_.write ? ops_.write(data, 1, count, file_) : std::fwrite(data, 1, count, file_);
    return n == count || fail(error, errno, "cannot write");
}

bool ReplacingFile::commit(std::string& error) {
    if (!file_) {
        error = "cannot write " + final_path_ + ": it is not open";
        return false;
    }
    errno = 0;
    if ((ops_.flush ? ops_.flush(file_) : std::fflush(file_)) != 0) return fail(error, errno, "cannot write");
    if ((ops_.error ? ops_.error(file_) : std::ferror(file_)) != 0) return fail(error, errno, "cannot write");
    if ((ops_.sync ? ops_.sync(::fileno(file_)) : ::fsync(::fileno(file_))) != 0)
        return fail(error, errno, "cannot write");
    std::FILE* f = file_;
    file_ = nullptr;
    if ((ops_.close ? ops_.close(f) : std::fclose(f)) != 0) return fail(error, errno, "cannot write");
    if ((ops_.rename ? ops_.rename(temp_path_.c_str(), target_path_.c_str())
                     : std::rename(temp_path_.c_str(), target_path_.c_str())) != 0)
        return fail(error, errno, "cannot rename");
    temp_path_.clear();
    return true;
}

void ReplacingFile::discard() {
    if (file_) {
        ops_.close ? ops_.close(file_) : std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_path_.empty()) {
        std::remove(temp_path_.c_str());
        temp_path_.clear();
    }
}

bool replace_file(const std::string& final_path, const void* data, std::size_t count, std::string& error,
                  const SaveFileOps& ops) {
    ReplacingFile f(ops);
    return f.open(final_path, error) && f.write(data, count, error) && f.commit(error);
}
