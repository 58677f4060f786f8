// The backup-memory files (see frontend_backup.h).
#include "app/frontend/frontend_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/make_folder.h"
#include "base/regular_file.h"
#include "base/safe_file.h"

namespace frontend {

namespace {

std::string base_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool taken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// A rename that never replaces what is at to: another program on the same
// folder may have made the name since it was chosen.
int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: the check and the rename, as close as they come.
    if (taken(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string free_aside_name(const std::string& path) {
    std::string name = path + ".bad";
    for (int n = 1; taken(name); ++n) name = path + ".bad." + std::to_string(n);
    return name;
}

bool read_backup_file(BackupFile& f, uint8_t* memory) {
    f.aside.clear();
    std::string bytes, error;
    const FileRead r = read_regular_file(f.path, bytes, error, f.size);
    if (r == FileRead::missing) return false;
    if (r == FileRead::ok && bytes.size() == f.size) {
        std::memcpy(memory, bytes.data(), f.size);
        std::fprintf(stderr, "game: %s read\n", base_name(f.path).c_str());
        return true;
    }
    f.aside = free_aside_name(f.path);
    if (r == FileRead::refused) {
        std::fprintf(stderr, "game: %s; kept as %s\n", error.c_str(), base_name(f.aside).c_str());
    } else {
        // The read stopped one byte past the size; the whole length is the file's.
        struct stat st {};
        const unsigned long long n = ::stat(f.path.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size)
                                                                       : static_cast<unsigned long long>(bytes.size());
        std::fprintf(stderr, "game: %s is %llu bytes, not %zu; kept as %s\n", base_name(f.path).c_str(), n, f.size,
                     base_name(f.aside).c_str());
    }
    return false;
}

bool save_backup_file(BackupFile& f, const uint8_t* memory, const SaveFileOps& ops) {
    // The set's folder, on the set's first quit or when it was taken away.
    if (!make_folder_for_save(f.path)) return false;
    if (!f.aside.empty()) {
        int err = 0;
        std::string to = f.aside;
        for (int tries = 0; tries < 100 && (err = rename_no_replace(f.path, to)) == EEXIST; ++tries)
            to = free_aside_name(f.path);
        if (err == ENOENT && !taken(f.path)) err = 0;  // gone since the start: nothing to keep
        if (err != 0) {
            std::fprintf(stderr, "couldn't save %s: cannot move the old file to %s: %s\n", f.path.c_str(),
                         base_name(to).c_str(), std::strerror(err));
            return false;
        }
        if (to != f.aside) std::fprintf(stderr, "game: %s kept as %s\n", base_name(f.path).c_str(), base_name(to).c_str());
        f.aside.clear();
    }
    return save_file_whole(f.path, memory, f.size, ops);
}

}  // namespace frontend
