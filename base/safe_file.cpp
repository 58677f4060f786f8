#include "base/safe_file.h"

#include <unistd.h>

namespace {

void log_failure(const std::string& final_path) {
    std::fprintf(stderr, "couldn't save %s\n", final_path.c_str());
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
    std::FILE* f = do_open(ops, temp_path.c_str(), mode);
    if (!f)
        log_failure(final_path);
    return f;
}

bool finish_saved_file(std::FILE* f, const std::string& temp_path, const std::string& final_path,
                       const SaveFileOps& ops) {
    bool ok = do_flush(ops, f) == 0 && do_error(ops, f) == 0 && do_sync(ops, ::fileno(f)) == 0;
    bool closed = do_close(ops, f) == 0;
    if (ok && closed && do_rename(ops, temp_path.c_str(), final_path.c_str()) == 0)
        return true;
    std::remove(temp_path.c_str());
    log_failure(final_path);
    return false;
}

bool save_file_whole(const std::string& final_path, const void* data, std::size_t count,
                     const SaveFileOps& ops) {
    std::string temp_path = final_path + ".tmp";
    std::FILE* f = open_saved_file(temp_path, final_path, "wb", ops);
    if (!f)
        return false;
    if (count > 0 && do_write(ops, data, count, f) < count) {
        do_close(ops, f);
        std::remove(temp_path.c_str());
        log_failure(final_path);
        return false;
    }
    return finish_saved_file(f, temp_path, final_path, ops);
}
