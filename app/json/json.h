#pragma once
// The program's one JSON reader and writer: the lobby's and the release
// service's answers and the watch start record's text are read here, and
// request bodies and that text are written with json_quote and json_list.
// Strings stay bytes: escapes beyond ASCII read as "?", nothing is decoded
// to code points. Needs nothing but the standard library.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace json {

enum Kind : std::int32_t {
    kind_null = 0,
    kind_boolean = 1,
    kind_number = 2,
    kind_string = 3,
    kind_array = 4,
    kind_object = 5,
};

struct value {
    std::int32_t kind = kind_null;
    bool boolean = false;
    double number = 0;
    std::string str;  // a string's bytes
    std::vector<value> items;
    std::map<std::string, value, std::less<>> members;  // sorted by key, byte-wise

    // The member with that key of an object; otherwise one shared null value.
    const value& member(std::string_view key) const;
    // The text of a string; empty for every other kind.
    std::string text() const;
};

// At most this many levels of values, the outermost included.
constexpr int max_depth = 32;

struct parse_state {
    const char* pos = nullptr;
    const char* end = nullptr;
    int depth = 0;
};

// Parses one value from the start of text into out (reset first); what
// follows the value is not examined. On false out must not be used.
bool parse(std::string_view text, value& out);

// One value at st.pos, whitespace before it skipped.
bool parse_value(parse_state& st, value& out);

// A string whose opening quote is at st.pos; appends its bytes to out.
bool parse_string(parse_state& st, std::string& out);

}  // namespace json

// The text as a JSON string literal: quotes and backslashes escaped, every
// byte below 0x20 as a backslash, "u" and four lower-case hexadecimal
// digits, every other byte (0x80 and above too) as it is.
std::string json_quote(const std::string& text);
// "[" then json_quote of each text, separated by ",", then "]".
std::string json_list(const std::vector<std::string>& texts);
