#pragma once
// Files in the data folder are replaced whole: the new content goes to a
// temporary beside the real file, is flushed and synced, and a rename puts it
// in place, so a crash or a full disk leaves the old file or the new one.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

// The file operations a save uses. A null member means the real C library
// call; tests replace single steps to make them fail.
struct SaveFileOps {
    std::FILE* (*open)(const char* path, const char* mode) = nullptr;
    std::size_t (*write)(const void* data, std::size_t size, std::size_t count, std::FILE* f) = nullptr;
    int (*flush)(std::FILE* f) = nullptr;
    int (*error)(std::FILE* f) = nullptr;
    int (*sync)(int fd) = nullptr;
    int (*close)(std::FILE* f) = nullptr;
    int (*rename)(const char* from, const char* to) = nullptr;
};

// The file a save of path replaces: path itself, or through symbolic links
// the file they name. A link that names nothing yet counts too (its target
// read against the link's folder): that file is made and the link stays.
std::string save_target(const std::string& path);

// For a caller that names its temporary itself. A fixed name is open to
// whatever another program leaves there (a FIFO blocks the open, a link
// sends the content elsewhere): the data folder's writers use a
// ReplacingFile (below), whose temporaries have fresh names.
// Opens the temporary for writing. When it cannot be opened the save is
// dropped: "couldn't save <final path>: cannot create <temporary>: <reason>"
// is logged and the old file stays. A final path that must not be replaced
// (no regular file, or read-only) is refused the same way, "couldn't save
// <final path>: it is read-only"; one that is a symbolic link has the file
// it names replaced at the finish.
std::FILE* open_saved_file(const std::string& temp_path, const std::string& final_path,
                           const char* mode, const SaveFileOps& ops = {});

// Ends a save of a temporary the caller has written: flush, sync, close, then
// rename over the final path. The file is closed in every case; on any
// failure the temporary is removed and "couldn't save <final path>: cannot
// write (or rename) <temporary>: <reason>" logged.
// True when the final path now holds the new content.
bool finish_saved_file(std::FILE* f, const std::string& temp_path, const std::string& final_path,
                       const SaveFileOps& ops = {});

// Writes count bytes as the whole new content of final_path, through a
// ReplacingFile (below): a temporary of a fresh name, links followed,
// read-only files and non-files refused, every failure logged as
// "couldn't save <final path>: <step> <temporary>: <reason>".
bool save_file_whole(const std::string& final_path, const void* data, std::size_t count,
                     const SaveFileOps& ops = {});

// The same for a content written into a stream by fill (which may use
// fprintf and the like: a failed write shows at the flush).
bool save_file_by(const std::string& final_path, const std::function<void(std::FILE*)>& fill,
                  const SaveFileOps& ops = {});

// The same replacement for a file written in parts, with the system's reason
// in every message ("cannot write <path>: <reason>"). The temporary is
// created beside the final path under a fresh name; until commit() succeeds
// the final path is untouched, and a file destroyed or discarded before that
// leaves no temporary behind. An existing final path that is no regular
// file (a device, a FIFO) or is read-only (no write permission bit) is
// refused; one that is a symbolic link has the file it names replaced. The
// new file keeps the old one's permissions.
class ReplacingFile {
public:
    explicit ReplacingFile(const SaveFileOps& ops = {}) : ops_(ops) {}
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open(const std::string& final_path, std::string& error);
    // The same, the new file getting exactly this mode (0600 for a file
    // that holds a secret) from its first byte, whatever the old one had.
    bool open(const std::string& final_path, std::string& error, unsigned mode);
    bool write(const void* data, std::size_t count, std::string& error);
    // For a writer that goes back (a header filled in at the end).
    std::FILE* stream() const { return file_; }
    // Flush, sync, close and rename over the final path.
    bool commit(std::string& error);
    // Closes and removes the temporary; the final path stays as it was.
    void discard();
    bool is_open() const { return file_ != nullptr; }
    // The last failure for the log: the step, the temporary and the
    // system's reason ("cannot write <temporary>: <reason>"), or why the
    // final path is refused.
    const std::string& why() const { return why_; }

private:
    bool fail(std::string& error, int err, const char* step, const std::string& temp = {});
    bool refuse(std::string& error, const char* why);

    SaveFileOps ops_;
    std::FILE* file_ = nullptr;
    std::string final_path_;   // as given, for messages
    std::string target_path_;  // the file replaced: final_path_ through any symbolic link
    std::string temp_path_;
    std::string why_;
    int mode_ = -1;  // -1: the old file's, or the default one
};

// The whole content of final_path, replaced as above.
bool replace_file(const std::string& final_path, const void* data, std::size_t count, std::string& error,
                  const SaveFileOps& ops = {});
