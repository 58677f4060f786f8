/*
 * Supplies the real answers behind System: folders, environment, the write test and the free
 * space. real_system() goes by the OS kind it's given, not by the one it was built for, and leaves
 * the rename hook empty, so that bringing files uses the system's rename.
 */
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/data/data_folder.h"
#include "plat/files.h"

namespace data_folder {

namespace {

std::string env_value(std::string_view name) {
    // getenv needs a closing zero, which a string_view doesn't promise, hence the copy. Unset and
    // empty both come back as "".
    const char* v = std::getenv(std::string(name).c_str());
    return v ? v : "";
}

void add_if_set(std::vector<std::string>& list, const char* name) {
    if (std::string v = env_value(name); !v.empty())
        list.push_back(v);
}

}  // namespace

System real_system(std::int32_t os) {
    System sys;
    sys.os = os;
    sys.base_path = plat::base_path();
    sys.program_folder = sys.base_path;
    constexpr std::string_view bundle_tail = ".app/Contents/Resources/";
    const std::string& p = sys.program_folder;
    // Inside a bundle the program folder is the one holding the app:
    // "/Games/X.app/Contents/Resources/" gives "/Games/". base_path stays inside the bundle. p
    // refers to program_folder itself, so it changes with the assignment below.
    if (p.size() >= bundle_tail.size() && p.compare(p.size() - bundle_tail.size(), bundle_tail.size(), bundle_tail) == 0) {
        std::string bundle = p.substr(0, p.size() - bundle_tail.size());
        std::size_t slash = bundle.find_last_of('/');
        sys.program_folder = slash == std::string::npos ? std::string() : bundle.substr(0, slash + 1);
    }
    sys.getenv = env_value;
    sys.pref_path = [](std::string_view app) { return plat::pref_path(std::string(app)); };
    sys.write_test = write_test;
    sys.free_space = free_space;
    if (os == os_mac) {
        sys.system_folders = {"/System", "/Library", "/usr", "/bin", "/sbin", "/private", "/var", "/tmp", "/etc", "/cores"};
        add_if_set(sys.system_folders, "TMPDIR");
        sys.exact_folders = {"/", "/Applications", "/Users"};
        if (std::string home = env_value("HOME"); !home.empty())
            sys.exact_folders.push_back(home + "/Applications");
    } else if (os == os_windows) {
        for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot", "windir",
                                 "ProgramData", "TEMP", "TMP"})
            add_if_set(sys.system_folders, name);
        // In bytes; elsewhere it stays 0, which means no limit.
        sys.path_limit = 200;
    }
    return sys;
}

bool write_test(const std::string& folder, std::string& why) {
    // The process id keeps two running copies from using the same test file.
    std::string path = join(folder, ".write-test-" + std::to_string(::getpid()) + ".tmp", '/');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = "a test file couldn't be made there (" + plat::error_text(errno) + ")";
        return false;
    }
    bool written = std::fputs("ok\n", f) >= 0;
    // The call stands left of && so that it runs even after a failure; the other way round, a
    // failed write would leave the file open. Output is buffered, so a full disk may show only
    // here or in fclose.
    written = std::fflush(f) == 0 && written;
    written = std::fclose(f) == 0 && written;
    // Removing is part of the test, because bringing files also renames and removes temporaries
    // there.
    bool removed = std::remove(path.c_str()) == 0;
    if (!written) {
        if (!removed)
            std::remove(path.c_str());
        why = "a test file couldn't be written there";
        return false;
    }
    if (!removed) {
        why = "a test file couldn't be removed there";
        return false;
    }
    return true;
}

std::int64_t free_space(const std::string& folder) {
    struct statvfs st;
    // -1 makes the bringing skip its check for room.
    if (::statvfs(folder.c_str(), &st) != 0)
        return -1;
    // f_bavail counts blocks of f_frsize bytes: 1000 of 4096 are 4096000 bytes. Both are widened
    // first, so the product isn't cut to 32 bits.
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

WholeFile read_whole(const std::string& path) {
    WholeFile w;
    w.ok = plat::load_file(path, w.text);
    return w;
}

}  // namespace data_folder
