// The JSON writers of request bodies and of the watch start record's text.
#include <cstdio>

#include "app/json/json.h"

std::string json_quote(const std::string& text) {
    std::string out = "\"";
    // Unsigned, because with a signed char the bytes from 0x80 up would be negative and pass the
    // test for control characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(char(c));
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else {
            out.push_back(char(c));
        }
    }
    out.push_back('"');
    return out;
}

std::string json_list(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The comma goes before each text but the first, so an empty list gives "[]".
        if (i)
            out.push_back(',');
        out += json_quote(texts[i]);
    }
    return out + "]";
}
