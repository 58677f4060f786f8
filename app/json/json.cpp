/*
 * Reads JSON by recursive descent: parse resets the result and hands a cursor to parse_value,
 * which looks at the first character and passes on to the string, array, object or number reader.
 * Arrays and objects call parse_value again for what they hold, so the cursor and the depth count
 * in parse_state are shared by the whole descent. Each reader moves the cursor past what it took,
 * and a false from one ends the parse at once, leaving the result partly filled. The readers
 * append to the value they are given, so it has to start empty.
 */
#include "app/json/json.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace json {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_space(parse_state& st) {
    while (st.pos < st.end && is_space(*st.pos))
        ++st.pos;
}

// The length is compared first so that memcmp stays inside the text. Only a prefix is matched;
// what comes after the word is left to the caller.
bool at_word(const parse_state& st, std::string_view word) {
    return static_cast<std::size_t>(st.end - st.pos) >= word.size() &&
           std::memcmp(st.pos, word.data(), word.size()) == 0;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Numbers on the wire always use a decimal point, whatever the process's
// locale says; convert them in the C locale.
locale_t c_numeric_locale() {
    // Made once, on first use, and kept for the life of the process.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool parse_number(parse_state& st, value& out) {
    // strtod_l needs a terminated string and the text being parsed need not be one, so up to 32
    // characters are copied, with room for the NUL.
    char run[33];
    std::size_t n = 0;
    while (n < 32 && st.pos + n < st.end && is_number_char(st.pos[n])) {
        run[n] = st.pos[n];
        ++n;
    }
    if (n == 0)
        return false;
    run[n] = '\0';
    locale_t loc = c_numeric_locale();
    if (!loc)
        return false;
    char* stop = nullptr;
    double d = strtod_l(run, &stop, loc);
    // The run may hold more than one number's characters: "1-2" uses only 1, and the cursor then
    // stops at the '-', which an enclosing array or object rejects.
    std::size_t used = static_cast<std::size_t>(stop - run);
    // Fails on a run with no number in it, such as "-", and on one that overflows to infinity,
    // such as "1e999".
    if (used == 0 || !std::isfinite(d))
        return false;
    out.kind = kind_number;
    out.number = d;
    st.pos += used;
    return true;
}

bool parse_array(parse_state& st, value& out) {
    out.kind = kind_array;
    ++st.pos;
    skip_space(st);
    if (st.pos < st.end && *st.pos == ']') {
        ++st.pos;
        return true;
    }
    for (;;) {
        // The item is added first and parsed in place. Nested arrays grow their own items, so this
        // reference stays valid during the call. After a comma a value must follow: in "[1,]" the
        // ']' reaches parse_number, which finds no digits and fails.
        out.items.emplace_back();
        if (!parse_value(st, out.items.back()))
            return false;
        skip_space(st);
        if (st.pos >= st.end)
            return false;
        char c = *st.pos++;
        if (c == ']')
            return true;
        if (c != ',')
            return false;
    }
}

bool parse_object(parse_state& st, value& out) {
    out.kind = kind_object;
    ++st.pos;
    skip_space(st);
    if (st.pos < st.end && *st.pos == '}') {
        ++st.pos;
        return true;
    }
    for (;;) {
        skip_space(st);
        // Also reached after a comma, so a trailing one as in {"a":1,} fails here.
        if (st.pos >= st.end || *st.pos != '"')
            return false;
        std::string key;
        if (!parse_string(st, key))
            return false;
        skip_space(st);
        if (st.pos >= st.end || *st.pos != ':')
            return false;
        ++st.pos;
        // A key given twice keeps its last value: start the member afresh.
        value& slot = out.members[key];
        // Without the reset the readers would add to the old value: {"a":[1],"a":[2]} would end as
        // [1,2].
        slot = value{};
        if (!parse_value(st, slot))
            return false;
        skip_space(st);
        if (st.pos >= st.end)
            return false;
        char c = *st.pos++;
        if (c == '}')
            return true;
        if (c != ',')
            return false;
    }
}

// Counts one level for as long as a parse_value call lasts; the destructor lowers the count on
// every return, failures included.
struct depth_guard {
    parse_state& st;
    explicit depth_guard(parse_state& s) : st(s) { ++st.depth; }
    ~depth_guard() { --st.depth; }
};

}  // namespace

// Returning a shared null rather than failing lets lookups be chained: member("a").member("b") is
// null when "a" is absent or no object. A found member is returned by reference and lives only as
// long as this value.
const value& value::member(std::string_view key) const {
    static const value null_value;
    if (kind == kind_object) {
        auto it = members.find(key);
        if (it != members.end())
            return it->second;
    }
    return null_value;
}

std::string value::text() const {
    return kind == kind_string ? str : std::string();
}

bool parse_string(parse_state& st, std::string& out) {
    ++st.pos;  // the opening quote
    while (st.pos < st.end) {
        char c = *st.pos++;
        if (c == '"')
            return true;
        // Other bytes are copied as they stand, including raw control characters and those of 0x80
        // and above.
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (st.pos >= st.end)
            return false;
        char e = *st.pos++;
        switch (e) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            // Exactly four hexadecimal digits, and the string must go on after them.
            if (st.end - st.pos <= 4)
                return false;
            unsigned code = 0;
            for (int i = 0; i < 4; ++i) {
                int d = hex_digit(st.pos[i]);
                if (d < 0)
                    return false;
                code = code * 16 + static_cast<unsigned>(d);
            }
            // A NUL is not kept either: one name sent by any client must
            // not fail a whole answer (a room list) for everyone.
            out.push_back(code != 0 && code < 128 ? static_cast<char>(code) : '?');
            st.pos += 4;
            break;
        }
        // Covers the quote, backslash and slash; an unknown escape also keeps just its letter, so
        // \q reads as q.
        default: out.push_back(e); break;
        }
    }
    return false;
}

bool parse_value(parse_state& st, value& out) {
    // Tested before this level is counted: the 32nd nested value still enters with depth 31, the
    // 33rd finds 32 and fails. This bounds the recursion on hostile or broken input.
    if (st.depth >= max_depth)
        return false;
    depth_guard guard(st);
    skip_space(st);
    if (st.pos >= st.end)
        return false;
    switch (*st.pos) {
    case '"':
        out.kind = kind_string;
        return parse_string(st, out.str);
    case '[':
        return parse_array(st, out);
    case '{':
        return parse_object(st, out);
    default:
        break;
    }
    if (at_word(st, "true") || at_word(st, "false")) {
        out.kind = kind_boolean;
        out.boolean = *st.pos == 't';
        st.pos += out.boolean ? 4 : 5;
        return true;
    }
    if (at_word(st, "null")) {
        out.kind = kind_null;
        st.pos += 4;
        return true;
    }
    return parse_number(st, out);
}

bool parse(std::string_view text, value& out) {
    out = value{};
    parse_state st;
    st.pos = text.data();
    st.end = text.data() + text.size();
    return parse_value(st, out);
}

}  // namespace json
