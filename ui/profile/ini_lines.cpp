/*
 * Splits a text file into bounded lines and reads numbers from a line through a cursor that moves
 * on as words are taken. Both readers skip leading spaces and report failure by returning false.
 */
#include "ui/profile/ini_lines.h"

#include <cstdint>
#include <limits>

namespace looks {

void for_each_line(std::FILE* f, const std::function<void(std::string_view)>& line) {
    char buf[512];
    for (;;) {
        // Bytes stored and bytes met are counted apart. A file ending in a line feed therefore
        // gives no extra empty line, while an empty line in the middle is still passed on.
        size_t n = 0, seen = 0;
        int c = 0;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
            ++seen;
            if (n < sizeof buf - 1)
                buf[n++] = static_cast<char>(c);
        }
        if (c == EOF && seen == 0)
            return;
        line(std::string_view(buf, n));
        if (c == EOF)
            return;
    }
}

void Scan::skip_spaces() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
        ++pos;
}

bool Scan::at_end() {
    skip_spaces();
    return pos >= text.size();
}

// On failure the cursor has moved past spaces only, and the output is untouched.
bool Scan::number(int32_t& out) {
    skip_spaces();
    size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9')
        return false;
    // Digits stop adding once the value reaches 2^40, so 64 bits cannot overflow: 99999999999
    // comes out as 2147483647.
    int64_t v = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        if (v < (int64_t{1} << 40))
            v = v * 10 + (text[p] - '0');
    if (negative)
        v = -v;
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    out = static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
    pos = p;
    return true;
}

// The value is written even when no digit was found. Past eight digits the earliest ones are
// shifted out.
bool Scan::hex(uint32_t& out, int max_digits, int& used) {
    skip_spaces();
    uint32_t v = 0;
    used = 0;
    while (pos < text.size() && used < max_digits) {
        const char c = text[pos];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        v = (v << 4) | static_cast<uint32_t>(d);
        ++used;
        ++pos;
    }
    out = v;
    return used > 0;
}

}  // namespace looks
