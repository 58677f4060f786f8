#pragma once
// Opening input files safely: only regular files are read, so a FIFO, a
// device or a folder named as an input is refused at once instead of
// blocking the open or being read without end.
#include <cstdint>
#include <cstdio>
#include <string>

// Opens path for reading ("rb"). The open itself cannot block (O_NONBLOCK,
// cleared once fstat shows a regular file). On failure returns null with
// "cannot open <path>: <reason>" or "<path> is not a regular file" in error.
// size, when given, receives the file's size at the open.
std::FILE* open_regular_file(const std::string& path, std::string& error, uint64_t* size = nullptr);

// The same for a descriptor (O_RDONLY | O_CLOEXEC), or -1.
int open_regular_fd(const std::string& path, std::string& error, uint64_t* size = nullptr);

// True when both paths name one existing file (same device and inode), as
// an output that is also an input would be.
bool same_file(const std::string& a, const std::string& b);

// True when nothing, not even a dangling symbolic link, is at path: a
// refused open that is no more than a first start.
bool nothing_at(const std::string& path);

// What a whole-file read found.
enum class FileRead { ok, missing, refused, too_long };

// Reads the regular file at path into out. Reading stops one byte past
// max_bytes, so a file larger than its known size is told as too_long
// (out then holds max_bytes + 1 bytes) without being taken in whole, and a
// file that grows while it is read cannot run the memory out. missing is
// a path with nothing at it; refused carries the reason in error (a FIFO,
// a device, a folder, a read error).
FileRead read_regular_file(const std::string& path, std::string& out, std::string& error,
                           uint64_t max_bytes = UINT64_MAX - 1);
