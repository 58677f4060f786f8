#pragma once
// One row of the lobby's room list, and the rules that turn the lobby's
// answer into rows. The lobby is not trusted: every text kept is cleaned or
// bounded, every number clamped.
#include <cstdint>
#include <string>
#include <vector>

namespace json {
struct value;
}

struct RoomRow {
    bool playing = false;
    bool older = false;
    bool locked = false;
    bool random = false;
    std::string name;
    std::string code;
    std::string watch;
    std::string p1;
    std::string p2;
    std::string c1;
    std::string c2;
    std::string region;
    std::int32_t s1 = 0;
    std::int32_t s2 = 0;
    std::int32_t round = 0;
    std::int32_t watchers = 0;
    std::int32_t since = 0;
    std::int32_t queue = 0;
    bool room2 = false;
    std::int32_t streak = 0;

    // Every member but `since`: a list that only ages is the same list.
    bool same_as(const RoomRow& o) const;
};

inline constexpr std::size_t max_room_rows = 100;
inline constexpr std::size_t room_list_cap = 1048576;

// One element of "rooms" for the running game; false when it is not kept.
bool room_row_from(const json::value& element, const std::string& game, RoomRow& out);

// An answer of GET /v1/online as the main thread takes it.
struct RoomListAnswer {
    bool parsed = false;     // status 200 and a JSON body
    bool has_rooms = false;  // "rooms" is an array
    bool watch = false;
    std::string you;  // two characters, else empty
    std::vector<RoomRow> rows;
};
RoomListAnswer read_room_list(int status, const std::string& body, const std::string& game);
