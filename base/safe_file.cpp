#include "base/safe_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The step that failed and the system's reason for it, in words.
void log_failure(const std::string& final_path, const char* step, const std::string& temp_path, int err) {
    std::fprintf(stderr, "couldn't save %s: %s %s: %s\n", final_path.c_str(), step, temp_path.c_str(),
                 err != 0 ? std::strerror(err) : "the system gave no reason");
}

std::FILE* do_open(const SaveFileOps& ops, const char* path, const char* mode) {
    return ops.open ? ops.open(path, mode) : std::fopen(path, mode);
}
std::size_t do_write(const SaveFileOps& ops, const void* data, std::size_t count, std::FILE* f) {
    return ops.write ? ops.write(data, 1, count, f) : std::fwrite(data, 1, count, f);
}
int do_flush(const SaveFileOps& ops, std::FILE* f) { return ops.flush ? ops.flush(f) : std::fflush(f); }
int do_error(const SaveFileOps& ops, std::FILE* f) { return ops.error ? ops.error(f) : std::ferror(f); }
int do_sync(const SaveFileOps& ops, int fd) { return ops.sync ? ops.sync(fd) : ::fsync(fd); }
int do_close(const SaveFileOps& ops, std::FILE* f) { return ops.close ? ops.close(f) : std::fclose(f); }
int do_rename(const SaveFileOps& ops, const char* from, const char* to) {
    return ops.rename ? ops.rename(from, to) : std::rename(from, to);
}

}  // namespace

std::FILE* open_saved_file(const std::string& temp_path, const std::string& final_path,
                           const char* mode, const SaveFileOps& ops) {
    errno = 0;
    std::FILE* f = do_open(ops, temp_path.c_str(), mode);
    if (!f)
        log_failure(final_path, "cannot create", temp_path, errno);
    return f;
}

bool finish_saved_file(std::FILE* f, const std::string& temp_path, const std::string& final_path,
                       const SaveFileOps& ops) {
    errno = 0;
    const char* step = nullptr;
    int err = 0;
    if (do_flush(ops, f) != 0 || do_error(ops, f) != 0 || do_sync(ops, ::fileno(f)) != 0) {
        step = "cannot write";
        err = errno;
    }
    errno = 0;
    if (do_close(ops, f) != 0 && !step) {
        step = "cannot write";
        err = errno;
    }
    errno = 0;
    if (!step && do_rename(ops, temp_path.c_str(), final_path.c_str()) == 0)
        return true;
    if (!step) {
        step = "cannot rename";
        err = errno;
    }
    std::remove(temp_path.c_str());
    log_failure(final_path, step, temp_path, err);
    return false;
}

bool save_file_whole(const std::string& final_path, const void* data, std::size_t count,
                     const SaveFileOps& ops) {
    std::string temp_path = final_path + ".tmp";
    std::FILE* f = open_saved_file(temp_path, final_path, "wb", ops);
    if (!f)
        return false;
    errno = 0;
    if (count > 0 && do_write(ops, data, count, f) < count) {
        const int err = errno;
        do_close(ops, f);
        std::remove(temp_path.c_str());
        log_failure(final_path, "cannot write", temp_path, err);
        return false;
    }
    return finish_saved_file(f, temp_path, final_path, ops);
}
