// Seeds of the fuzzers of the lobby's other answers, the sockets and the
// files: Rooms 2 entering and its room's state, a hosted room's guest, a
// WebSocket's opening and frames, the release feed, and the files the
// program writes (room2.txt, data_folder.txt, the state trailer, the
// recompiler's lists, looks.ini) written by its own writers.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/data/data_folder.h"
#include "app/settings/version_tags.h"
#include "cpu/rec/rec_lists.h"
#include "fuzz/seeds_gen/seeds.h"
#include "net/vf4/adapter.h"
#include "online/online.h"
#include "online/rooms2/room2.h"
#include "ui/profile/looks_file.h"

namespace fuzz_seeds {
namespace {

// mkdtemp fills in the X's inside the buffer it is given, so the template must be a writable local
// array; returning a string copies the name out before the array goes away.
std::string scratch_folder() {
    char t[] = "/tmp/qv-fuzz-seeds-XXXXXX";
    if (!mkdtemp(t))
        return "/tmp";
    return t;
}

// Returns the whole file and deletes it, so a caller can write the same name again and rmdir its
// folder afterwards, which works only on an empty one. A file that cannot be opened gives empty
// bytes, and main still writes those out as an empty seed.
Bytes read_back(const std::string& path) {
    Bytes out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[4096];
        std::size_t n;
        // fread may return less than a full buffer at the end, so only the n bytes just read are
        // kept.
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    return out;
}

// The length goes low byte first: 300 bytes of text start with 0x2C, 0x01. It has 16 bits, so a
// text must stay below 65,536 bytes or the next message would be looked for in the wrong place.
Bytes text_message(const std::string& t) {
    return join({{std::uint8_t(t.size()), std::uint8_t(t.size() >> 8)}, text_bytes(t)});
}
// The type byte 0 means text, as in the watch seeds, and stands ahead of the length.
Bytes typed_message(const std::string& t) { return join({{0}, text_message(t)}); }

// 32 characters, the length check_record asks of a member key. The strings from here down are
// built at start-up in the order they stand, so the key and the room state must stay above
// enter_answer, which copies both.
const std::string mkey(32, 'a');
// The values lie inside the ranges check_record tests: a 4-letter room name against 16, ready_ms
// 9000 between 1000 and 120000, ranking 1 between 0 and 2, a two-letter country. The last result
// belongs to match 3 while match 4 is being played.
const std::string room_state =
    R"({"seq":3,"room":{"name":"dojo","listed":true,"ready_ms":9000,"rules":{"max":4,"side":true,"ranking":1}},)"
    R"("table":{"a":{"name":"ann","country":"FR"},"b":{"name":"bob"},"phase":"PLAYING","hc":true,"streak":2,)"
    R"("holder":"a","n":4,"last":{"n":3,"result":"win","why":"","twice":false},"match":{"n":4,"holder":"ANN"}},)"
    R"("line":[{"name":"cy","ready":false},{"name":"fuzz"}],"watchers":2,"watch":"GHJKMN",)"
    R"("you":{"pos":2,"side":"","ready":true}})";
// The room state goes in unquoted, as a nested object, and the final brace closes the answer
// around it.
const std::string enter_answer = R"({"mid":"0123456789abcdef","mkey":")" + mkey +
                                 R"(","code":"ABCDEF","wid":"GHJKMN","back":false,"state":)" + room_state + "}";
// Takes the program's own protocol tag, so the guest still matches the program when the tag
// changes.
const std::string guest = R"({"guest":{"name":"BOB","country":"FR","as":")" + std::string(online_protocol_tag) +
                          R"(","cands":["192.168.1.20:7700"],"relay":""}})";

// One release object of the feed. The address is put together from the program's own prefix and
// repository constants, so the seed follows them; the prerelease flag is set apart from the tag,
// so the two can disagree.
std::string release(const std::string& tag, bool prerelease) {
    return R"({"tag_name":")" + tag + R"(","html_url":")" + std::string(release_site_prefix) +
           std::string(release_repository) + "/releases/tag/" + tag + R"(","draft":false,"prerelease":)" +
           (prerelease ? "true" : "false") + "}";
}

}  // namespace

// The first byte is the fuzzer's head: bit 0 set creates a room, clear joins ABCDEF, so only
// "created" starts with 1 and answers /v2/room/create. The first event has to serve the path of
// that opening request, or the client never gets into the room.
Seeds rooms2_poll() {
    const std::string poll = R"({"ok":true,"state":)" + room_state + "}";
    // Kind and status pick index the poll fuzzer's tables. In "member" the last event, (2, 5, 0,
    // 4), serves /v2/room/poll with statuses[5], 410, and runs five frames, since the count is
    // inclusive. "not_rooms2" goes through 404 on enter, 200 on the peek and 409 (pick 13) on the
    // join.
    return {
        {"member", join({{0}, event(0, 0, 0, 3, text_bytes(enter_answer)),
                         event(3, 0, 5, 10, join({text_message(R"({"state":)" + room_state + "}"),
                                                  text_message(R"({"error":"not_now","op":"ready"})")})),
                         event(2, 0, 0, 10, text_bytes(poll)), event(4, 0, 0, 10, text_bytes(R"({"ok":true})")),
                         event(2, 5, 0, 4, text_bytes(R"({"why":"kicked"})"))})},
        {"created", join({{1}, event(1, 0, 0, 3,
                                     text_bytes(R"({"mid":"42","mkey":")" + mkey + R"(","code":"BCDEFG","owner_key":")" +
                                                std::string(32, 'c') + R"(","state":)" + room_state + "}")),
                          event(5, 0, 0, 10, text_bytes(R"({"ok":false,"error":"owner"})"))})},
        {"not_rooms2", join({{0}, event(0, 4, 0, 3, text_bytes(R"({"error":"off"})")),
                             event(6, 0, 0, 3, text_bytes(R"({"state":"open","watch":false})")),
                             event(7, 13, 0, 5, text_bytes(R"({"queued":2,"of":3})"))})},
        {"older_room", join({{0}, event(0, 6, 0, 3, text_bytes(R"({"error":"room_version"})")),
                             event(7, 0, 0, 5, text_bytes(R"({"token":"12","name":"BOB","as":")" +
                                                          std::string(online_protocol_tag) + R"(","cands":[]})"))})},
        {"full", join({{0}, event(0, 6, 0, 3, text_bytes(R"({"error":"full"})"))})},
    };
}

Seeds online_room_socket() {
    // An event with {} still has its six header bytes, with a length of 0, so the events after it
    // are read from the right place.
    return {
        {"guest_over_socket",
         join({{0}, event(0, 0, 0, 4, join({typed_message(R"({"waiting":true})"), typed_message(guest)}))})},
        {"closes_then_https", join({{0}, event(0, 0, 0, 3, {}), event(0x80, 0, 3, 3, {}), event(0x80, 4, 3, 3, {}),
                                    event(0x80, 0, 3, 3, {}), event(0x80, 0, 3, 3, {}), event(0x80, 0, 3, 3, {}),
                                    event(0x81, 0, 3, 3, text_bytes(guest))})},
        {"no_room", join({{0}, event(0, 0, 0, 4, typed_message(R"({"error":"no_room"})"))})},
        {"refused", join({{0}, event(0, 7, 0, 4, {}), event(1, 0, 0, 4, text_bytes(guest))})},
    };
}

Seeds ws_socket() {
    // An unmasked server frame with a one-byte length. Payloads must stay under 126 bytes, as 126
    // and 127 in that byte announce a longer length field.
    auto frame = [](std::uint8_t first, const std::string& payload) {
        Bytes f = {first, std::uint8_t(payload.size())};
        f.insert(f.end(), payload.begin(), payload.end());
        return f;
    };
    // The right accept value depends on the key the client sends, so a fixed text cannot hold it
    // and carries a marker instead.
    const Bytes open = text_bytes(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: @ACCEPT@\r\n\r\n");
    // 0x01 opens a text message without the final bit and 0x80 ends it, so "ab" and "cd" make one
    // message, "abcd". The 0x89 frame is a ping, while the text "ping" is plain data. The 0x88
    // frame closes with 0x03E8, code 1000.
    return {
        {"messages", join({{0}, open, frame(0x81, "hello"), frame(0x82, "\x01\x02\x03"), frame(0x89, "pi"),
                           frame(0x81, "ping"), frame(0x01, "ab"), frame(0x80, "cd")})},
        {"in_pieces", join({{77}, open, frame(0x81, R"({"state":{}})"), frame(0x88, "\x03\xe8")})},
        {"refused", join({{0}, text_bytes("HTTP/1.1 429 Too Many Requests\r\nRetry-After: 3\r\n\r\n")})},
        {"wrong_key", join({{0}, text_bytes("HTTP/1.1 101 Switching Protocols\r\nsec-websocket-accept: x\r\n\r\n"),
                            frame(0x81, "no")})},
    };
}

Seeds update_answer() {
    // Neither sorted nor uniform: a beta newer than the first release, an older release, and a tag
    // with no "v" whose rc2 suffix is not backed by its prerelease flag.
    const std::string list = "[" + release("v1.2.0", false) + "," + release("v1.3.0-beta1", true) + "," +
                             release("v1.1.9", false) + "," + release("1.2.0-rc2", false) + "]";
    return {
        {"newer", join({{0, 0}, text_bytes(list)})},
        {"latest", join({{1, 0}, text_bytes(release("v1.2.0", false))})},
        {"prerelease_build", join({{2, 0}, text_bytes(list)})},
        {"rate_limit", join({{0, 6}, text_bytes(R"({"message":"API rate limit exceeded"})")})},
    };
}

// Both seeds use one file name, which works because read_back deletes the file after each. The
// last field is "-" for a plain member and a 32-character key for an owner.
Seeds room2_place() {
    const std::string dir = scratch_folder();
    Seeds out;
    room2_write_place(dir + "/room2.txt", "ABCDEF 0123456789abcdef " + mkey + " -", 1700000000000.0);
    out.push_back({"member", read_back(dir + "/room2.txt")});
    room2_write_place(dir + "/room2.txt", "BCDEFG 42 " + mkey + " " + std::string(32, 'c'), 1700000000000.0);
    out.push_back({"owner", read_back(dir + "/room2.txt")});
    ::rmdir(dir.c_str());
    return out;
}

// The note is looked for in the folder the choice names, under the program's own file name, so a
// renamed note is still found.
Seeds data_folder_note() {
    const std::string dir = scratch_folder();
    data_folder::Choice c;
    c.reason = data_folder::no_room;
    c.data_folder = dir;
    data_folder::write_said_note(c);
    Seeds out = {{"no_room", read_back(dir + "/" + std::string(data_folder::said_note_name))}};
    ::rmdir(dir.c_str());
    return out;
}

Seeds net_state() {
    naomi2::Vf4CardRecord cards[2];
    cards[0].fighters[1].wins = 3;
    cards[1].records[2][5] = 9;
    const std::array<std::uint8_t, 4> watch = {15, 1, 0, 0};
    // The leading byte agrees with the cards argument of append_trailer: 0 where it is null, 1
    // where two records are passed. The trailer is added behind that byte.
    Bytes plain = {0}, carded = {1};
    vf4net::append_trailer(plain, 1234, {{0x40, 1}, {0x80, 2}}, nullptr, watch.data());
    vf4net::append_trailer(carded, 99, {{0x100, 7}}, cards, watch.data());
    // An empty patch list, the smallest trailer of the three.
    Bytes none = {0};
    vf4net::append_trailer(none, 5, {}, nullptr, watch.data());
    return {{"patched", plain}, {"cards", carded}, {"nothing_patched", none}};
}

Seeds rec_lists() {
    sh4rec::Rec::Lists l;
    l.entries = {0x0C001000, 0x0C001234, 0x0C00F000};
    l.boots = {0x0C000100};
    // Both seeds hold the same text; only the leading byte differs.
    const std::string text = sh4rec::format_rec_lists(l);
    return {{"lists", join({{0}, text_bytes(text)})}, {"file", join({{1}, text_bytes(text)})}};
}

Seeds looks_file() {
    const std::string dir = scratch_folder();
    looks::Store s;
    // The store is reset before the few fields below are changed, so the file holds the defaults
    // plus one named profile, one named look and a choice for player 2.
    looks::looks_store_reset(s);
    s.profiles[1].name = "AKIRA";
    s.profiles[1].slots[3][2].name = "RED";
    s.profiles[1].slots[3][2].look.hair = 1;
    s.player2 = 2;
    looks::write_looks_file(s, dir + "/looks.ini");
    Seeds out = {{"looks", join({{0}, read_back(dir + "/looks.ini")})}};
    // A leftover looks.ini.new would keep rmdir from removing the folder; when there is none, the
    // remove does nothing.
    std::remove((dir + "/looks.ini.new").c_str());
    ::rmdir(dir.c_str());
    // The settings.ini of an older version, with its per-fighter looks.
    out.push_back({"legacy", join({{1}, text_bytes("game = vf4tuned\nlook_0 = 1 2 3 4 5 6 7 8 1 2\n"
                                                   "look_3 = 0 0 0 0 0 0 0 0 1 0\nlook_15 = 9 9 9 9 15 15 15 15 2 3\n")})});
    // The legacy seed needs no file on disk. It has a leading 1 in place of 0, and ten numbers for
    // each look.
    return out;
}

}  // namespace fuzz_seeds
