#pragma once
// Line reading shared by the settings file readers.
#include <cstddef>
#include <cstdio>
#include <string>

#include "base/regular_file.h"

// Opens a settings file, a regular file only (a FIFO would hang the start,
// a device never end); the reason of a refusal, when there is something at
// the path, goes to refused.
inline std::FILE* open_settings_file(const std::string& path, std::string* refused) {
    std::string error;
    std::FILE* f = open_regular_file(path, error);
    if (!f && refused && !nothing_at(path))
        *refused = error;
    return f;
}

// One line without its "\n", at most `max_line` bytes of it (the rest of a
// longer line is dropped, and *cut, when given, says so); false at the end
// of the file.
inline bool read_settings_line(std::FILE* f, std::string& line, std::size_t max_line, bool* cut = nullptr) {
    line.clear();
    if (cut)
        *cut = false;
    int c;
    bool any = false;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < max_line)
            line.push_back(static_cast<char>(c));
        else if (cut)
            *cut = true;
    }
    return any;
}
