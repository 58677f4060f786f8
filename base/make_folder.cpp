/*
 * Makes a folder path from the top down, one missing part at a time, and offers the same for the
 * folder that a file path lies in. Folders made before a failure stay.
 */
#include "base/make_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One folder whose parent is there. A name taken by something else tells
// that, not "File exists".
int make_one(const std::string& path) {
    // Trying first and asking afterwards means that a folder another process makes in between
    // counts as success.
    if (::mkdir(path.c_str(), 0755) == 0) return 0;
    const int err = errno;
    if (err != EEXIST) return err;
    return is_folder(path) ? 0 : ENOTDIR;
}

}  // namespace

bool make_folder(const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = "cannot make a folder without a name";
        return false;
    }
    if (is_folder(folder)) return true;
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/') continue;
        // Skips the empty parts that a leading, doubled or trailing slash gives: "/a//b/" makes
        // "/a", then "/a//b".
        if (folder[i - 1] == '/') continue;
        const std::string part = folder.substr(0, i);
        if (is_folder(part)) continue;
        if (const int err = make_one(part); err != 0) {
            error = "cannot make " + folder + ": " + std::strerror(err);
            return false;
        }
    }
    return true;
}

bool make_folder_for(const std::string& file_path, std::string& error) {
    const std::size_t slash = file_path.rfind('/');
    // Without a slash the file is in the current folder, and with its only slash in front it is in
    // the root; neither needs making.
    if (slash == std::string::npos || slash == 0) return true;
    return make_folder(file_path.substr(0, slash), error);
}

bool make_folder_for_save(const std::string& file_path) {
    std::string error;
    if (make_folder_for(file_path, error)) return true;
    std::fprintf(stderr, "couldn't save %s: %s\n", file_path.c_str(), error.c_str());
    return false;
}
