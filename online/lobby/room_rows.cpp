/*
 * Turns the lobby's JSON answer into a bounded list of RoomRow. read_room_list walks the "rooms"
 * array and passes each element to room_row_from, which drops other games and picks one of two
 * readers by the element's "v". Both readers finish through figures for the fields they share, and
 * a false from either drops the element. The functions work on their arguments alone, which lets
 * browse_poll run them on a fetch's thread.
 */
#include <cmath>

#include "app/json/json.h"
#include "app/settings/settings.h"
#include "online/online_text.h"
#include "online/lobby/room_row.h"

namespace {

// A number clamped to lo..hi and truncated toward zero; 0 when missing.
std::int32_t clamped(const json::value& v, std::int32_t lo, std::int32_t hi) {
    // NaN compares false with both bounds and would reach the cast, so it is caught here.
    if (v.kind != json::kind_number || std::isnan(v.number))
        return 0;
    // The bounds are tested while the value is still a double, because casting one outside the
    // int32 range is undefined. With 0..99, 12.9 gives 12, 150 gives 99 and -3 gives 0.
    double n = std::trunc(v.number);
    if (n < lo)
        return lo;
    if (n > hi)
        return hi;
    return std::int32_t(n);
}

// Only a JSON true counts; a 1 or the string "true" reads as false.
bool flag(const json::value& v) { return v.kind == json::kind_boolean && v.boolean; }

// A code that is not six characters long after normalising becomes empty, which the readers treat
// as no code.
std::string six_letters(const json::value& v) {
    std::string c = normalise_code(v.text());
    return c.size() == 6 ? c : std::string();
}

void player(const json::value& who, std::string& name, std::string& country) {
    name = normalise_player_name(who.member("name").text());
    country = country_code(who.member("country").text());
}

// What rooms and Rooms 2 rooms share.
void figures(const json::value& e, RoomRow& r) {
    const json::value& score = e.member("score");
    // A score without exactly two items is ignored whole, leaving both sides at the 0 from the
    // fresh row.
    if (score.kind == json::kind_array && score.items.size() == 2) {
        r.s1 = clamped(score.items[0], 0, 99);
        r.s2 = clamped(score.items[1], 0, 99);
    }
    r.round = clamped(e.member("round"), 0, 99);
    r.watchers = clamped(e.member("watchers"), 0, 10000000);
    r.since = clamped(e.member("since"), 0, 10000000);
    const json::value& region = e.member("region");
    if (region.kind == json::kind_string && region.str.size() == 2)
        r.region = region.str;
    r.older = flag(e.member("older"));
}

bool plain_room(const json::value& e, RoomRow& r) {
    r.playing = e.member("state").kind == json::kind_string && e.member("state").str == "playing";
    r.code = six_letters(e.member("code"));
    r.watch = six_letters(e.member("watch"));
    r.locked = flag(e.member("locked"));
    r.random = flag(e.member("random"));
    // A random match is not offered for joining, so its code is dropped. It is listed only while
    // being played and with a watch code.
    if (r.random)
        r.code.clear();
    if (r.random && !(r.playing && !r.watch.empty()))
        return false;
    // With neither code there is nothing to join or watch; a locked room is still listed.
    if (r.code.empty() && r.watch.empty() && !r.locked)
        return false;
    if (!r.random)
        r.name = online_menu::clean_room_name(e.member("name").text());
    r.queue = clamped(e.member("queue"), 0, 99);
    player(e.member("p1"), r.p1, r.c1);
    player(e.member("p2"), r.p2, r.c2);
    // A waiting room needs its first player's name, a playing one needs both. A name that
    // normalises to empty counts as missing.
    if (r.p1.empty() || (r.playing && r.p2.empty()))
        return false;
    figures(e, r);
    return true;
}

// Unlike plain_room, this keeps a room whose table is empty, and the codes sit inside the "room2"
// object.
bool rooms2_room(const json::value& e, RoomRow& r) {
    r.room2 = true;
    r.playing = e.member("state").kind == json::kind_string && e.member("state").str == "playing";
    r.code = six_letters(e.member("room2").member("code"));
    r.watch = six_letters(e.member("room2").member("watch"));
    r.locked = flag(e.member("locked"));
    if (r.code.empty() && !r.locked)
        return false;
    r.name = online_menu::clean_room_name(e.member("name").text());
    const json::value& table = e.member("table");
    if (table.kind == json::kind_array) {
        if (table.items.size() > 0)
            player(table.items[0], r.p1, r.c1);
        if (table.items.size() > 1)
            player(table.items[1], r.p2, r.c2);
    }
    // A lone player in the second seat moves to the first, country included, so p1 is empty only
    // when both are.
    if (r.p1.empty() && !r.p2.empty()) {
        std::swap(r.p1, r.p2);
        std::swap(r.c1, r.c2);
    }
    r.queue = clamped(e.member("line"), 0, 99);
    r.streak = clamped(e.member("streak"), 0, 9999);
    figures(e, r);
    // A room that says it is playing but lacks a usable name on either side is shown as not
    // playing.
    if (r.p1.empty() || r.p2.empty())
        r.playing = false;
    return true;
}

}  // namespace

// browse_poll raises browse_changes by this comparison, so a new member of RoomRow has to be added
// here or its changes go unnoticed.
bool RoomRow::same_as(const RoomRow& o) const {
    return playing == o.playing && older == o.older && locked == o.locked && random == o.random &&
           name == o.name && code == o.code && watch == o.watch && p1 == o.p1 && p2 == o.p2 && c1 == o.c1 &&
           c2 == o.c2 && region == o.region && s1 == o.s1 && s2 == o.s2 && round == o.round &&
           watchers == o.watchers && queue == o.queue && room2 == o.room2 && streak == o.streak;
}

bool room_row_from(const json::value& e, const std::string& game, RoomRow& out) {
    // The readers leave a member alone when its JSON is missing or malformed, so the row must
    // start from the defaults.
    out = RoomRow{};
    const json::value& g = e.member("game");
    if (g.kind != json::kind_string || g.str != game)
        return false;
    const json::value& v = e.member("v");
    // Anything but the number 2, a missing "v" included, is read as a plain room.
    if (v.kind == json::kind_number && v.number == 2)
        return rooms2_room(e, out);
    return plain_room(e, out);
}

RoomListAnswer read_room_list(int status, const std::string& body, const std::string& game) {
    RoomListAnswer a;
    json::value v;
    // The status is tested first, so the body of an error answer is not parsed. The caller sees
    // parsed still false.
    if (status != 200 || !json::parse(body, v))
        return a;
    a.parsed = true;
    const json::value& watch = v.member("features").member("watch");
    a.watch = watch.kind == json::kind_boolean && watch.boolean;
    const json::value& rooms = v.member("rooms");
    a.has_rooms = rooms.kind == json::kind_array;
    for (const json::value& e : rooms.items) {
        // The cap counts kept rows, not elements: of 150 elements with 60 for other games, all 90
        // others fit.
        if (a.rows.size() >= max_room_rows)
            break;
        RoomRow r;
        if (room_row_from(e, game, r))
            a.rows.push_back(std::move(r));
    }
    const json::value& you = v.member("you");
    if (you.kind == json::kind_string && you.str.size() == 2)
        a.you = you.str;
    return a;
}
