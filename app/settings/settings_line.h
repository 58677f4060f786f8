#pragma once
// Line reading shared by the settings file readers.
#include <cstddef>
#include <cstdio>
#include <string>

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
