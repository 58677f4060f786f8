#pragma once
// Files in the data folder are replaced whole: the new content goes to a
// temporary beside the real file, is flushed and synced, and a rename puts it
// in place, so a crash or a full disk leaves the old file or the new one.
#include <cstddef>
#include <cstdio>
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

// Opens the temporary for writing. When it cannot be opened the save is
// dropped: "couldn't save <final path>" is logged and the old file stays.
std::FILE* open_saved_file(const std::string& temp_path, const std::string& final_path,
                           const char* mode, const SaveFileOps& ops = {});

// Ends a save of a temporary the caller has written: flush, sync, close, then
// rename over the final path. The file is closed in every case; on any
// failure the temporary is removed and "couldn't save <final path>" logged.
// True when the final path now holds the new content.
bool finish_saved_file(std::FILE* f, const std::string& temp_path, const std::string& final_path,
                       const SaveFileOps& ops = {});

// Writes count bytes as the whole new content of final_path (through
// final_path + ".tmp").
bool save_file_whole(const std::string& final_path, const void* data, std::size_t count,
                     const SaveFileOps& ops = {});
