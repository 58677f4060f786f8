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
