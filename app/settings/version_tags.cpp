/*
 * Reads version texts into numbers and a suffix, orders two of them, and tests addresses of
 * release pages. split_version_tags does the checking: compare_versions relies on parts it has
 * accepted. prerelease_tail gives the offset that cuts a suffix in two; the label before it is
 * compared first, the beta or rc tail after it last. The helpers pass string_views into the
 * caller's text, which must stay alive while they are used.
 */
#include "app/settings/version_tags.h"

namespace {

// Plain range tests take a negative char too, where std::isdigit would need it converted to
// unsigned first.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// True for an empty text, so a caller that needs at least one digit must test for that itself.
bool all_digits(std::string_view s) {
    for (char c : s)
        if (!is_digit(c))
            return false;
    return true;
}

// Gives at least one piece: "" yields one empty piece, and "a..b" split at dots yields "a", "" and
// "b". The pieces are views into s, not copies.
std::vector<std::string_view> split_at(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

// Up to nine digits, so the value always fits.
std::int64_t digits_value(std::string_view s) {
    // An empty text gives 0, so "beta" counts the same as "beta0".
    std::int64_t v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

bool valid_suffix(std::string_view suffix) {
    if (suffix.empty() || suffix.size() > 40 || !is_letter(suffix[0]))
        return false;
    for (char c : suffix)
        if (!is_letter(c) && !is_digit(c) && c != '-' && c != '.')
            return false;
    // An empty piece means a doubled or trailing "-". "dirty" is refused only as a whole piece, so
    // "dirty2" passes.
    std::vector<std::string_view> pieces = split_at(suffix, '-');
    for (std::string_view p : pieces)
        if (p.empty() || p == "dirty")
            return false;
    // "<tag>-<distance>-g<hash>": a development build, not a release.
    if (pieces.size() >= 2) {
        std::string_view last = pieces.back();
        std::string_view before = pieces[pieces.size() - 2];
        // In "rc1-5-gab12f" the last piece is "g" with at least four hex digits and the one before
        // it is all digits, so the suffix is refused.
        bool hash = last.size() >= 5 && last[0] == 'g';
        for (std::size_t i = 1; hash && i < last.size(); ++i)
            hash = is_hex(last[i]);
        if (hash && all_digits(before))
            return false;
    }
    return true;
}

// The suffix without its pre-release tail and the "-" before it.
std::string_view base_label(std::string_view suffix, int tail) {
    if (tail < 0)
        return suffix;
    // The whole suffix is the tail, as in "rc1". This also keeps the subtraction below from
    // wrapping round at 0.
    if (tail == 0)
        return {};
    // For "test-rc1" the tail starts at 5, so the first 4 characters, "test", remain.
    return suffix.substr(0, static_cast<std::size_t>(tail) - 1);
}

int sign(std::int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Digit runs longer than nine are compared as text, which keeps digits_value within range.
bool numeric_piece(std::string_view p) { return !p.empty() && p.size() <= 9 && all_digits(p); }

// Numbers compare by value, so "9" is older than "10"; a number is older than any other text; two
// other texts compare by bytes.
int compare_pieces(std::string_view a, std::string_view b) {
    bool na = numeric_piece(a), nb = numeric_piece(b);
    if (na && nb)
        return sign(digits_value(a) - digits_value(b));
    if (na != nb)
        return na ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int compare_bases(std::string_view a, std::string_view b) {
    // A plain version is newer than any labelled one of the same numbers.
    if (a.empty() || b.empty())
        return a.empty() == b.empty() ? 0 : a.empty() ? 1 : -1;
    std::vector<std::string> pa = split_dots(a), pb = split_dots(b);
    std::size_t n = pa.size() < pb.size() ? pa.size() : pb.size();
    for (std::size_t i = 0; i < n; ++i)
        if (int c = compare_pieces(pa[i], pb[i]))
            return c;
    // All shared pieces are equal here, so the label with fewer pieces is older: "a" comes before
    // "a.1".
    return sign(static_cast<std::int64_t>(pa.size()) - static_cast<std::int64_t>(pb.size()));
}

int compare_tails(std::string_view a, int ta, std::string_view b, int tb) {
    // With equal labels, a version without a tail is newer than one with a beta or rc tail.
    if (ta < 0 || tb < 0)
        return ta < 0 && tb < 0 ? 0 : ta < 0 ? 1 : -1;
    std::string_view wa = a.substr(static_cast<std::size_t>(ta));
    std::string_view wb = b.substr(static_cast<std::size_t>(tb));
    // The first letter is enough, because prerelease_tail accepts only "beta" and "rc".
    bool beta_a = wa[0] == 'b', beta_b = wb[0] == 'b';
    if (beta_a != beta_b)
        return beta_a ? -1 : 1;
    std::size_t word = beta_a ? 4 : 2;
    return sign(digits_value(wa.substr(word)) - digits_value(wb.substr(word)));
}

}  // namespace

// "v1.2-rc1" gives the numbers 1 and 2 and the suffix "rc1". On false, out may still hold the
// numbers read up to that point.
bool split_version_tags(std::string_view text, version_parts& out) {
    out = version_parts{};
    if (text.empty() || text.size() > 64)
        return false;
    std::size_t i = 0;
    if (text[0] == 'v' || text[0] == 'V')
        ++i;
    if (i >= text.size())
        return false;
    for (;;) {
        std::size_t start = i;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        std::size_t len = i - start;
        // A length of 0 catches "v", "1." and "1..2"; the last test refuses a fifth number.
        if (len == 0 || len > 9 || out.numbers.size() == 4)
            return false;
        out.numbers.push_back(digits_value(text.substr(start, len)));
        if (i < text.size() && text[i] == '.') {
            ++i;
            continue;
        }
        break;
    }
    if (i == text.size())
        return true;
    // Only a "-" may follow the numbers, so "1.2b" is refused.
    if (text[i] != '-')
        return false;
    std::string_view suffix = text.substr(i + 1);
    if (!valid_suffix(suffix))
        return false;
    out.suffix = std::string(suffix);
    return true;
}

int prerelease_tail(std::string_view suffix) {
    if (suffix.empty())
        return -1;
    std::size_t dash = suffix.rfind('-');
    std::size_t start = dash == std::string_view::npos ? 0 : dash + 1;
    std::string_view piece = suffix.substr(start);
    std::size_t word = piece.substr(0, 4) == "beta" ? 4 : piece.substr(0, 2) == "rc" ? 2 : 0;
    // The digits may be missing, so a bare "rc" counts as a tail. The words are matched in lower
    // case only.
    if (word == 0 || piece.size() > word + 9 || !all_digits(piece.substr(word)))
        return -1;
    return static_cast<int>(start);
}

int compare_versions(const version_parts& a, const version_parts& b) {
    // The shorter list is filled up with zeros, so 1.2 and 1.2.0 have equal numbers.
    std::size_t n = a.numbers.size() > b.numbers.size() ? a.numbers.size() : b.numbers.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t x = i < a.numbers.size() ? a.numbers[i] : 0;
        std::int64_t y = i < b.numbers.size() ? b.numbers[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    int ta = prerelease_tail(a.suffix), tb = prerelease_tail(b.suffix);
    // The label decides before the tail: 1.2-rc1 has an empty label and is therefore newer than
    // 1.2-test.
    if (int c = compare_bases(base_label(a.suffix, ta), base_label(b.suffix, tb)))
        return c;
    return compare_tails(a.suffix, ta, b.suffix, tb);
}

std::vector<std::string> split_dots(std::string_view text) {
    std::vector<std::string> out;
    for (std::string_view p : split_at(text, '.'))
        out.emplace_back(p);
    return out;
}

std::string strip_version_prefix(std::string_view text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V'))
        text.remove_prefix(1);
    return std::string(text);
}

bool is_release_url(std::string_view address, std::string_view repository) {
    if (address.size() > 300 || address.substr(0, release_site_prefix.size()) != release_site_prefix)
        return false;
    // The first piece is the repository, the second must be "releases", and at least one more has
    // to follow.
    std::vector<std::string_view> pieces = split_at(address.substr(release_site_prefix.size()), '/');
    if (pieces.size() < 3)
        return false;
    // An empty repository argument accepts any repository under the prefix.
    if (!repository.empty() && pieces[0] != repository)
        return false;
    if (pieces[1] != "releases")
        return false;
    for (std::string_view p : pieces) {
        // A trailing "/" leaves an empty last piece and fails here. Dot pieces are refused because
        // they would change the path; the character test below leaves no room for a query, a
        // fragment or an escape.
        if (p.empty() || p.size() > 100 || p == "." || p == "..")
            return false;
        for (char c : p)
            if (!is_letter(c) && !is_digit(c) && c != '+' && c != '-' && c != '.' && c != '_')
                return false;
    }
    return true;
}
