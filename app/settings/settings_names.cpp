/*
 * Reduces typed text to a fixed alphabet and length by folding case, dropping other bytes and, for
 * names, trimming spaces.
 */
#include "app/settings/settings.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folding precedes the lookup, so each alphabet needs one case only. The limit counts kept bytes:
// "Bob_Smith 12345" with a limit of 10 gives "BOBSMITH 1".
std::string keep(std::string_view text, std::string_view alphabet, std::size_t most, char (*fold)(char)) {
    std::string out;
    for (char c : text) {
        if (out.size() == most)
            break;
        char f = fold(c);
        if (alphabet.find(f) != std::string_view::npos)
            out.push_back(f);
    }
    return out;
}

std::string trim_spaces(std::string s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::string clean_online_name(std::string_view text) {
    // Trimming after the cut also removes a space that the limit left at the end.
    return trim_spaces(keep(text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-!?", 10, upper));
}

std::string to_address_text(std::string_view text) {
    return keep(text, "0123456789.:abcdefghijklmnopqrstuvwxyz-[]", 64, lower);
}

namespace online_menu {

std::string clean_room_name(std::string_view text) {
    return trim_spaces(keep(text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-!?'", 16, upper));
}

}  // namespace online_menu
