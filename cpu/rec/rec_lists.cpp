// The recompiler's recorded lists in a file (see rec_lists.h).
#include "cpu/rec/rec_lists.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "base/regular_file.h"
#include "base/safe_file.h"

namespace sh4rec {

namespace {

const char kHeader[] = "quorvane recompiler lists 1";

bool parse_address(const std::string& text, uint32_t& out) {
    if (text.size() != 8) return false;
    uint32_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    out = v;
    return true;
}

}  // namespace

bool parse_rec_lists(const std::string& text, sh4rec::Rec::Lists& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    // A file edited on another system may end its lines with CR LF.
    auto next = [&in, &line] {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    if (!next() || line != kHeader) {
        error = "no header line";
        return false;
    }
    sh4rec::Rec::Lists l;
    int number = 1;
    while (next()) {
        ++number;
        if (line.empty()) continue;  // a blank line (an editor's last one) says nothing
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        uint32_t a = 0;
        std::vector<uint32_t>* list = kind == "entry" ? &l.entries : kind == "boot" ? &l.boots : nullptr;
        if (list == nullptr || space == std::string::npos || !parse_address(line.substr(space + 1), a) ||
            (a & 1) != 0 || a < 0x0C000000 || a > 0x0DFFFFFE) {
            error = "line " + std::to_string(number) + " is not an entry or boot address";
            return false;
        }
        if (!list->empty() && a <= list->back()) {
            error = "line " + std::to_string(number) + " is out of order";
            return false;
        }
        list->push_back(a);
    }
    for (uint32_t a : l.boots) {
        if (std::binary_search(l.entries.begin(), l.entries.end(), a)) {
            error = "an address is in both lists";
            return false;
        }
    }
    out = std::move(l);
    return true;
}

std::string format_rec_lists(const sh4rec::Rec::Lists& lists) {
    std::string s = std::string(kHeader) + "\n";
    char line[32];
    for (uint32_t a : lists.entries) {
        std::snprintf(line, sizeof line, "entry %08X\n", a);
        s += line;
    }
    for (uint32_t a : lists.boots) {
        std::snprintf(line, sizeof line, "boot %08X\n", a);
        s += line;
    }
    return s;
}

sh4rec::Rec::Lists read_rec_lists(const std::string& path) {
    std::string text, error;
    switch (read_regular_file(path, text, error, kRecListsMaxBytes)) {
    case FileRead::missing:
        return {};
    case FileRead::too_long:
        std::fprintf(stderr, "rec: ignoring recompiler lists %s: larger than %llu bytes\n", path.c_str(),
                     static_cast<unsigned long long>(kRecListsMaxBytes));
        return {};
    case FileRead::refused:
        std::fprintf(stderr, "rec: ignoring recompiler lists: %s\n", error.c_str());
        return {};
    case FileRead::ok:
        break;
    }
    sh4rec::Rec::Lists l;
    if (!parse_rec_lists(text, l, error)) {
        std::fprintf(stderr, "rec: ignoring damaged recompiler lists %s: %s\n", path.c_str(), error.c_str());
        return {};
    }
    return l;
}

bool write_rec_lists(const std::string& path, const sh4rec::Rec::Lists& lists, const SaveFileOps& ops) {
    const std::string text = format_rec_lists(lists);
    return save_file_whole(path, text.data(), text.size(), ops);
}

}  // namespace sh4rec
