#pragma once
// File-system calls in the shape the data folder code uses them: a path's
// type, size and modification time, folders made with their parents, rename,
// removal, a folder's entries and whole-file reads. POSIX underneath.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

enum class PathType : std::int32_t { none, file, directory, other };

struct PathInfo {
    PathType type = PathType::none;
    std::uint64_t size = 0;
    std::int64_t modify_ns = 0;  // nanoseconds since 1970
};

// Follows symbolic links; a path that cannot be inspected has type none.
PathInfo path_info(const std::string& path);
bool is_file(const std::string& path);
bool is_directory(const std::string& path);
bool exists(const std::string& path);

// Makes the folder and any missing parents; true when it exists afterwards.
bool create_directory(const std::string& path);

// Removes a file or an empty folder. errno tells why on false.
bool remove_path(const std::string& path);

// Moves a file, replacing what is at to. errno tells why on false.
bool rename_path(const std::string& from, const std::string& to);

// The names in a folder ("." and ".." left out) in the order the system gives
// them; none when the folder cannot be read.
std::optional<std::vector<std::string>> enumerate_directory(const std::string& path);

// The whole file; false (out empty) when it cannot be read or is no
// regular file (a FIFO, a device or a folder is never opened for reading).
bool load_file(const std::string& path, std::string& out);

// The wall clock in nanoseconds since 1970.
std::int64_t current_time_ns();

// The executable's folder with a final "/", empty when it cannot be told.
std::string base_path();

// The per-user data folder of an application, made when missing, with a
// final "/": $XDG_DATA_HOME/<app>/, else $HOME/.local/share/<app>/; empty
// when neither is known or the folder cannot be made.
std::string pref_path(const std::string& app_name);

// The text of an errno value.
std::string error_text(int err);

}  // namespace plat
