/*
 * Parses the text values of the key map without throwing on bad numbers: a missing number reads as
 * 0 and a huge one saturates. The typed reads look up a key and leave the field untouched when it
 * is absent.
 */
#include "app/settings/settings_values.h"

#include <limits>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One number at text[i]; i moves past it. False when there are no digits.
bool read_number(std::string_view text, std::size_t& i, std::int64_t& out) {
    // Works on a copy of the position, so a failed read leaves both i and out unchanged.
    std::size_t p = i;
    while (p < text.size() && is_blank(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9')
        return false;
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    std::int64_t v = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        int d = text[p] - '0';
        // The test comes before the multiplication, which could otherwise overflow. Once v reaches
        // top it stays there for all further digits.
        v = v > (top - d) / 10 ? top : v * 10 + d;
    }
    // Saturation stops at top, so the negation cannot overflow; the lowest result is -top.
    out = negative ? -v : v;
    i = p;
    return true;
}

}  // namespace

std::string trim_value(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return std::string(text.substr(b, e - b));
}

std::int64_t settings_number(std::string_view text) {
    std::size_t i = 0;
    std::int64_t v = 0;
    return read_number(text, i, v) ? v : 0;
}

int settings_numbers(std::string_view text, std::int64_t* out, int max) {
    std::size_t i = 0;
    int n = 0;
    // Stops at the first thing that is no number: "1 2 x 3" gives 2, and the remaining elements of
    // out are not written.
    while (n < max && read_number(text, i, out[n]))
        ++n;
    return n;
}

void settings_string(const SettingsMap& map, std::string_view key, std::string& field) {
    auto it = map.find(key);
    if (it != map.end())
        field = it->second;
}

void settings_bool(const SettingsMap& map, std::string_view key, bool& field) {
    auto it = map.find(key);
    // Any number but 0 is true; a word such as "true" has no digits and reads as false.
    if (it != map.end())
        field = settings_number(it->second) != 0;
}

void settings_int(const SettingsMap& map, std::string_view key, std::int32_t& field,
                  std::int32_t min, std::int32_t max) {
    auto it = map.find(key);
    if (it == map.end())
        return;
    std::int64_t v = settings_number(it->second);
    field = static_cast<std::int32_t>(v < min ? min : v > max ? max : v);
}

std::string_view one_line(std::string_view text) {
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    std::size_t cut = text.find_first_of(std::string_view("\r\n\0", 3));
    return cut == std::string_view::npos ? text : text.substr(0, cut);
}
