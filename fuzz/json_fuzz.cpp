// Fuzzes the JSON reader on what the release feed and the lobby may answer:
// any bytes are read or refused, never past their end, never deeper than
// its stated depth, and a value read twice reads the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/json/json.h"

namespace {

int depth(const json::value& v) {
    int d = 0;
    for (const json::value& i : v.items) d = std::max(d, depth(i));
    for (const auto& [key, m] : v.members) d = std::max(d, depth(m));
    return d + 1;
}

bool same(const json::value& a, const json::value& b) {
    if (a.kind != b.kind || a.boolean != b.boolean || a.str != b.str || a.items.size() != b.items.size() ||
        a.members.size() != b.members.size())
        return false;
    if (a.kind == json::kind_number && a.number != b.number && (a.number == a.number || b.number == b.number))
        return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!same(a.items[i], b.items[i])) return false;
    for (auto x = a.members.begin(), y = b.members.begin(); x != a.members.end(); ++x, ++y)
        if (x->first != y->first || !same(x->second, y->second)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    json::value v, again;
    if (!json::parse(text, v)) return 0;
    if (depth(v) > json::max_depth) std::abort();
    if (!json::parse(text, again) || !same(v, again)) std::abort();
    // The readers' accessors on whatever came.
    (void)v.member("tag_name").text();
    (void)v.member("assets").member("name").text();
    return 0;
}
