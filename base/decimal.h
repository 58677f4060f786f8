#pragma once
// Whole decimal numbers from command lines and option lists: the whole text
// must be the number, inside [min, max].
#include <cerrno>
#include <cstdlib>
#include <string>

inline bool parse_decimal(const std::string& v, long min, long max, long& out) {
    if (v.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < min || n > max) return false;
    out = n;
    return true;
}
