// Arbitrary bytes through the online service's text rules. The first byte
// picks a status for the error line; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/lobby/room_row.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool all_in(const std::string& s, std::string_view letters) {
    for (char c : s)
        if (letters.find(c) == std::string_view::npos)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int status = data[0] * 3;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string r = redact_addresses(text);
    check(r.size() <= text.size() + 5 * (text.size() / 3 + 1));
    (void)hide_address(text);
    (void)join_comma({text, text});

    std::string code = normalise_code(text);
    check(code.size() <= 6 && all_in(code, room_code_letters));
    check(normalise_code(code) == code);
    std::string name = normalise_player_name(text);
    check(name.size() <= 10 && all_in(name, name_letters));
    check(name.empty() || (name.front() != ' ' && name.back() != ' '));
    std::string country = country_code(text);
    check(country.empty() || country.size() == 2);
    (void)is_token(text, 0);

    tr::line l = lobby_error_line({status, text}, code, "vf4-online-27", "vf4tuned");
    check(l.id > 0);
    for (const auto& [arg, value] : l.args)
        check(value.literal.size() <= text.size() + 64);

    // The text as one element of "rooms", and as a whole answer.
    json::value v;
    if (json::parse(text, v)) {
        RoomRow row;
        if (room_row_from(v, "vf4tuned", row)) {
            check(row.code.empty() || row.code.size() == 6);
            check(row.watch.empty() || row.watch.size() == 6);
            check(row.region.empty() || row.region.size() == 2);
            check(row.name.size() <= 16 && row.p1.size() <= 10 && row.p2.size() <= 10);
            // A Rooms 2 room may have no one at its table.
            check(row.room2 || !row.p1.empty());
            check(row.s1 >= 0 && row.s1 <= 99 && row.watchers >= 0 && row.watchers <= 10000000);
        }
    }
    RoomListAnswer a = read_room_list(200, text, "vf4tuned");
    check(a.rows.size() <= max_room_rows);
    return 0;
}
