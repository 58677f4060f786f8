/*
 * Checks and tidies short texts, and masks network addresses before they are logged. The checks
 * are byte by byte and ASCII only, and bad input gives an empty string or false, not an exception.
 * Masking has two routes: redact_addresses scans free text with the two position helpers, while
 * hide_address treats its whole input as one address and join_comma applies it to a list. No state
 * is kept between calls.
 */
#include "online/online_text.h"

#include <cstdio>

#include "app/settings/settings.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hex_digit(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of an IPv4 address at i (four groups of 1 to 3 digits, the byte
// after it neither a digit nor a dot), 0 when there is none; the start of
// its fourth group goes into last.
std::size_t ipv4_at(std::string_view t, std::size_t i, std::size_t& last) {
    std::size_t p = i;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            if (p >= t.size() || t[p] != '.')
                return 0;
            ++p;
        }
        if (group == 3)
            last = p;
        std::size_t n = 0;
        // Stops after three digits, so in "1234." the 4 stands where a dot is due and the match
        // fails. Values are not checked: 999 passes as a group.
        while (p < t.size() && digit(t[p]) && n < 3) {
            ++p;
            ++n;
        }
        if (n == 0)
            return 0;
    }
    if (p < t.size() && (digit(t[p]) || t[p] == '.'))
        return 0;
    return p - i;
}

// Position of the "]" closing a bracketed address at i, or npos.
std::size_t bracket_end_at(std::string_view t, std::size_t i) {
    constexpr std::string_view allowed = "0123456789abcdefABCDEF:.";
    std::size_t p = i + 1;
    while (p < t.size() && allowed.find(t[p]) != std::string_view::npos)
        ++p;
    // At least three characters must stand between the brackets, so "[12]" stays plain text.
    if (p >= t.size() || t[p] != ']' || p - i - 1 < 3)
        return std::string_view::npos;
    return p;
}

}  // namespace

std::string normalise_code(std::string_view text) {
    std::string out;
    for (char c : text) {
        char u = upper(c);
        if (room_code_letters.find(u) != std::string_view::npos) {
            out.push_back(u);
            if (out.size() == 6)
                break;
        }
    }
    return out;
}

// Comparing with the normalised form refuses lower case and foreign characters: "abcdef" becomes
// "ABCDEF" and no longer equals the input.
bool is_room_code(std::string_view text) { return text.size() == 6 && normalise_code(text) == text; }

std::string normalise_player_name(std::string_view text) { return clean_online_name(text); }

std::string code_text(std::string_view code) {
    if (code.size() != 6)
        return {};
    return std::string(code.substr(0, 3)) + "-" + std::string(code.substr(3));
}

std::string country_code(std::string_view text) {
    if (text.size() != 2)
        return {};
    for (char c : text)
        if (c < 'A' || c > 'Z')
            return {};
    return std::string(text);
}

bool is_token(std::string_view text, std::size_t length) {
    if (text.empty() || text.size() > 64 || (length != 0 && text.size() != length))
        return false;
    for (char c : text)
        if (!hex_digit(c))
            return false;
    return true;
}

std::string hex_id(std::uint64_t value) {
    // Sixteen digits and the terminator; 255 gives "00000000000000ff".
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
    return buf;
}

std::string redact_addresses(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        // A match may not start inside a longer run. In "1.2.3.4.5" the first digit fails on the
        // fifth group, and the later ones follow a dot, so the text stays whole.
        if (digit(c) && (i == 0 || !(digit(t[i - 1]) || t[i - 1] == '.'))) {
            std::size_t last = 0;
            if (std::size_t n = ipv4_at(t, i, last)) {
                out.append(t.substr(i, last - i));
                out.push_back('x');
                i += n;
                continue;
            }
        }
        if (c == '[') {
            std::size_t end = bracket_end_at(t, i);
            if (end != std::string_view::npos) {
                std::size_t first = t.find(':', i);
                // npos is the largest value, so a missing colon fails both tests. "[a:b:c]" has
                // colons at 2 and 4 and becomes "[a:b:...]"; with a single colon only "[:...]" is
                // left.
                std::size_t second = first < end ? t.find(':', first + 1) : std::string_view::npos;
                if (second < end)
                    out.append(t.substr(i, second - i));
                else
                    out.push_back('[');
                out.append(":...]");
                i = end + 1;
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

std::string hide_address(std::string_view text) {
    // An address a lobby or a peer gave may hold any bytes: none of its
    // control bytes reaches a log line, where a line break would forge one.
    std::string clean;
    clean.reserve(text.size());
    // As unsigned char, bytes from 0x80 up pass the test; a signed char would make them negative
    // and drop them.
    for (unsigned char c : text)
        if (c >= 0x20 && c != 0x7f)
            clean.push_back(char(c));
    const std::string_view a = clean;
    if (a.empty())
        return "none";
    if (a.front() == '[') {
        std::string out(a.substr(0, 10));
        std::size_t close = a.find(']');
        // The cut may keep the "]" itself: the shown head ends before it.
        std::size_t cut = out.find(']');
        // "[abc]" fits whole into the ten bytes; cut at 4 it gives "[abc...]" and not "[abc]...]".
        if (cut != std::string::npos)
            out.resize(cut);
        out += "...]";
        if (close != std::string_view::npos)
            out.append(a.substr(close + 1));
        return out;
    }
    std::size_t dot = a.rfind('.');
    if (dot != std::string_view::npos) {
        // "a.b.c:70" has its last dot at 3 and the colon at 5, giving "a.b.x:70".
        std::size_t colon = a.find(':', dot);
        if (colon != std::string_view::npos)
            return std::string(a.substr(0, dot + 1)) + "x" + std::string(a.substr(colon));
    }
    return std::string(a);
}

std::string join_comma(const std::vector<std::string>& addresses) {
    std::string out;
    for (const std::string& a : addresses) {
        // hide_address never returns an empty text, so out is empty only before the first entry,
        // and an empty entry still shows as "none".
        if (!out.empty())
            out += ", ";
        out += hide_address(a);
    }
    return out.empty() ? "none" : out;
}
