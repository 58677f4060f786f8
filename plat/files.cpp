/*
 * Wraps POSIX calls in small functions that report failure through their return value. The type
 * tests go through path_info, so they share its rule that a failed stat gives none. Folder
 * creation and whole-file reads are handed to helpers from base, whose error text is dropped here.
 * pref_path builds on create_directory, so asking for the folder also makes it.
 */
#include "plat/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/make_folder.h"
#include "base/regular_file.h"

namespace plat {

PathInfo path_info(const std::string& path) {
    PathInfo info;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return info;
    // stat looks through links, so a link to a folder counts as a directory; FIFOs, sockets and
    // devices become other.
    info.type = S_ISREG(st.st_mode) ? PathType::file : S_ISDIR(st.st_mode) ? PathType::directory : PathType::other;
    info.size = static_cast<std::uint64_t>(st.st_size);
    // Widened before the multiplication, so a 32-bit time_t cannot overflow: 2 s and 5 ns give
    // 2000000005.
    info.modify_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return info;
}

bool is_file(const std::string& path) { return path_info(path).type == PathType::file; }
bool is_directory(const std::string& path) { return path_info(path).type == PathType::directory; }
bool exists(const std::string& path) { return path_info(path).type != PathType::none; }

bool create_directory(const std::string& path) {
    std::string error;
    return make_folder(path, error);
}

bool remove_path(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool rename_path(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<std::vector<std::string>> enumerate_directory(const std::string& path) {
    DIR* d = ::opendir(path.c_str());
    if (!d)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(d);
    return names;
}

bool load_file(const std::string& path, std::string& out) {
    std::string error;
    if (read_regular_file(path, out, error) == FileRead::ok) return true;
    out.clear();
    return false;
}

std::int64_t current_time_ns() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string base_path() {
    char buf[4096];
    // readlink adds no terminating null, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string exe(buf, static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string pref_path(const std::string& app_name) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string root;
    // A variable that is set but empty counts as unset, which also keeps root non-empty for the
    // back() call below.
    if (xdg && *xdg)
        root = xdg;
    else if (home && *home)
        root = std::string(home) + "/.local/share";
    else
        return {};
    if (root.back() != '/')
        root += '/';
    std::string folder = root + app_name;
    if (!create_directory(folder))
        return {};
    return folder + "/";
}

std::string error_text(int err) { return std::strerror(err); }

}  // namespace plat
