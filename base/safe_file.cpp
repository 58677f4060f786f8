/*
 * Saves files by writing a temporary and renaming it over the target, and logs each failed save to
 * stderr. There are two ways in: open_saved_file and finish_saved_file work as a pair around a
 * temporary that the caller names and fills, while save_file_whole and save_file_by leave the
 * temporary to a ReplacingFile. Both take the same SaveFileOps, where a null member selects the
 * real call.
 */
#include "base/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void log_refusal(const std::string& final_path, const std::string& why) {
    std::fprintf(stderr, "couldn't save %s: %s\n", final_path.c_str(), why.c_str());
}

// The step that failed and the system's reason for it, in words.
void log_failure(const std::string& final_path, const char* step, const std::string& temp_path, int err) {
    std::fprintf(stderr, "couldn't save %s: %s %s: %s\n", final_path.c_str(), step, temp_path.c_str(),
                 err != 0 ? std::strerror(err) : "the system gave no reason");
}

std::FILE* do_open(const SaveFileOps& ops, const char* path, const char* mode) {
    return ops.open ? ops.open(path, mode) : std::fopen(path, mode);
}
int do_flush(const SaveFileOps& ops, std::FILE* f) { return ops.flush ? ops.flush(f) : std::fflush(f); }
int do_error(const SaveFileOps& ops, std::FILE* f) { return ops.error ? ops.error(f) : std::ferror(f); }
int do_sync(const SaveFileOps& ops, int fd) { return ops.sync ? ops.sync(fd) : ::fsync(fd); }
int do_close(const SaveFileOps& ops, std::FILE* f) { return ops.close ? ops.close(f) : std::fclose(f); }
int do_rename(const SaveFileOps& ops, const char* from, const char* to) {
    return ops.rename ? ops.rename(from, to) : std::rename(from, to);
}

// What the rename replaces: the final path, or through a symbolic link the
// file it names. Empty, with the reason, when the final path must not be
// replaced (no regular file, or read-only).
std::string rename_target(const std::string& final_path, std::string& why) {
    struct stat st {};
    if (::stat(final_path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = "it is not a regular file";
            return {};
        }
        // Looks at the permission bits, not at what this process may do: 0444 has no write bit and
        // is refused, 0644 keeps 0200 and passes, even when only the owner can write.
        if ((st.st_mode & 0222) == 0) {
            why = "it is read-only";
            return {};
        }
    }
    return save_target(final_path);
}

}  // namespace

std::FILE* open_saved_file(const std::string& temp_path, const std::string& final_path,
                           const char* mode, const SaveFileOps& ops) {
    std::string why;
    // Checked before the temporary is created, so a refused save leaves nothing behind. The target
    // itself isn't kept; finish_saved_file works it out again.
    if (rename_target(final_path, why).empty()) {
        log_refusal(final_path, why);
        return nullptr;
    }
    // Cleared so that a replaced step which fails without setting errno is logged as having no
    // reason, not with a stale one.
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
    // Stops at the first step that fails, so a later one can't overwrite its errno. The sync has
    // to follow the flush, which hands the stream's buffer to the system.
    if (do_flush(ops, f) != 0 || do_error(ops, f) != 0 || do_sync(ops, ::fileno(f)) != 0) {
        step = "cannot write";
        err = errno;
    }
    errno = 0;
    // The close stands first in the condition so that it runs even after a failed write; an
    // earlier step's reason is kept.
    if (do_close(ops, f) != 0 && !step) {
        step = "cannot write";
        err = errno;
    }
    std::string why;
    // Asked again because the final path may have changed while the temporary was being written.
    // After a failed step it is skipped and target stays empty.
    const std::string target = step ? std::string() : rename_target(final_path, why);
    errno = 0;
    if (!step && !target.empty() && do_rename(ops, temp_path.c_str(), target.c_str()) == 0)
        return true;
    std::remove(temp_path.c_str());
    if (!step && target.empty()) {
        log_refusal(final_path, why);
        return false;
    }
    if (!step) {
        step = "cannot rename";
        err = errno;
    }
    log_failure(final_path, step, temp_path, err);
    return false;
}

bool save_file_whole(const std::string& final_path, const void* data, std::size_t count,
                     const SaveFileOps& ops) {
    ReplacingFile f(ops);
    std::string error;
    if (f.open(final_path, error) && f.write(data, count, error) && f.commit(error))
        return true;
    // why() names the failed step and the temporary, which the text in error leaves out.
    log_refusal(final_path, f.why());
    return false;
}

bool save_file_by(const std::string& final_path, const std::function<void(std::FILE*)>& fill,
                  const SaveFileOps& ops) {
    ReplacingFile f(ops);
    std::string error;
    if (f.open(final_path, error)) {
        // fill must leave the stream open, as commit still flushes, syncs and closes it. If fill
        // throws, the destructor of f removes the temporary.
        fill(f.stream());
        if (f.commit(error)) return true;
    }
    log_refusal(final_path, f.why());
    return false;
}
