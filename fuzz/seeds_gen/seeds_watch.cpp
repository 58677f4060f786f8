// Seeds of the watch fuzzers: start, frames and snapshot records written by
// the program's writers (the lobby's frames record by the tests' builder),
// a snapshot of the tests' small game, and the watch and publishing
// conversations as the lobby would hold them.
#include <string>

#include "fuzz/seeds_gen/seeds.h"
#include "net/packet.h"
#include "net/watch/record.h"
#include "net/watch/snapshot.h"
#include "online/online.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_watch_records.h"

namespace fuzz_seeds {
namespace {

using namespace vfnet::watch;

// The same id as the sixteen hex digits in `seen`, 00000000000000a1; the two must change together,
// or the lobby's answer would name another match than the records.
constexpr std::uint64_t match_id = 0xA1;

// Start records and snapshots share this start: snapshot_bytes begins its game with the same 64
// boot bytes that start_bytes sends to the viewer.
StartInfo match_start(bool snap) {
    StartInfo s;
    s.id = match_id;
    s.info.game = "vf4tuned";
    s.info.terms = online_protocol_tag;
    s.info.content = "0123456789abcdef";
    s.info.build = online_protocol_tag;
    s.info.p1 = "AKIRA";
    s.info.p2 = "LAU";
    s.info.c1 = "GB";
    s.info.c2 = "JP";
    s.info.snap = snap;
    s.boot.assign(64, 0x42);
    return s;
}

// `snap` is off unless asked for; the seeds that go on to a snapshot pass true.
Bytes start_bytes(bool snap = false) { return write_start(match_start(snap)); }

// Frames first.. of a match of `total` frames, with hashes every 60 frames
// when asked (values of no game: they show a match out of step).
Bytes frames_bytes(std::uint32_t first, std::uint32_t count, std::uint32_t total, bool hashes, std::uint8_t state = 1) {
    FrameBatch b;
    b.id = match_id;
    b.state = state;
    // The total is only announced and need not match what is carried: frames_bytes(0, 300, 1200,
    // false) brings frames 0 to 299 of 1200.
    b.lobby_frames = total;
    b.watchers = 3;
    b.score = {1, 0, 2, 1};
    b.first = first;
    for (std::uint32_t f = first; f < first + count; ++f) {
        // Two words for each frame, one per player, so the batch ends up with twice `count` words.
        // They vary with the frame number, so a shifted or repeated frame shows.
        b.words.push_back(std::uint16_t(f * 3));
        b.words.push_back(std::uint16_t(f * 5));
        // Tests the match's frame number, not the place in the batch: a batch of 100 from frame
        // 100 has hashes at 120 and 180.
        if (hashes && f % 60 == 0)
            b.hashes.push_back({f, 0x1234567890ull + f});
    }
    return qvtest::lobby_frames(b);
}

// The tests' small game at `frame`, packed as the players' worker packs it.
Bytes snapshot_bytes(std::uint32_t frame, std::size_t extra = 0) {
    // The game takes 40 steps whatever `frame` says; the number is only passed to pack_snapshot.
    // The snapshots for frames 900 and 2000 therefore come from the same steps under different
    // labels.
    qv::net::FakeGame g;
    g.version = 1;
    g.begin(match_start(true).boot);
    const unsigned short words[2] = {7, 9};
    for (std::uint32_t f = 0; f < 40; ++f)
        g.advance(words, false);
    std::vector<unsigned char> state;
    g.save_state(state);
    // The hash is taken over the unpacked state, leaving out what hash_skip names, and must come
    // from the same bytes that are packed below.
    const std::uint64_t hash = snapshot_hash(state.data(), state.data() + state.size(), g.hash_skip());
    Bytes out;
    // `extra` adds that many bytes of 0x33 as a separate part beside the state; by default there
    // are none.
    pack_snapshot(match_id, frame, 1, hash, state.data(), state.size(), Bytes(extra, 0x33), out);
    return out;
}

// The live stream's framing has a 32-bit length, unlike the 16-bit one of the socket messages.
// Empty bytes still give a record, of four length bytes alone.
Bytes with_length(const Bytes& b) {
    Bytes out;
    vfnet::put_u32(out, std::uint32_t(b.size()));
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// A socket message for the watch and room fuzzers: a type byte, a 16-bit
// length, the bytes.
Bytes typed_message(bool binary, const Bytes& b) {
    // The 16-bit length limits a message to 65,535 bytes. The 300-frame batches sent this way have
    // 1200 bytes of words and fit easily.
    return join({{std::uint8_t(binary ? 1 : 0), std::uint8_t(b.size()), std::uint8_t(b.size() >> 8)}, b});
}
// Has no type byte, because the publishing conversation is made of text messages only;
// typed_message is for the fuzzers that take both sorts.
Bytes text_message(const std::string& t) {
    return join({{std::uint8_t(t.size()), std::uint8_t(t.size() >> 8)}, text_bytes(t)});
}

const std::string seen = R"({"match":"00000000000000a1","watchers":2,"live":true,"random":false,"poll_ms":1000})";

}  // namespace

// A leading 0 goes with the start records and 1 with the frames. The last seed runs from frame 600
// to 2647 and has 35 hashes, at 600, 660 and so on up to 2640.
Seeds watch_record() {
    return {
        {"start", join({{0}, start_bytes()})},
        {"start_snap", join({{0}, start_bytes(true)})},
        {"frames", join({{1}, frames_bytes(0, 300, 300, false)})},
        {"frames_hashes", join({{1}, frames_bytes(600, 2048, 5000, true, 2)})},
    };
}

// No leading byte here: the input is the packed snapshot itself, once bare and once with 500 extra
// bytes.
Seeds watch_snapshot() {
    return {{"state", snapshot_bytes(900)}, {"state_extra", snapshot_bytes(1200, 500)}};
}

Seeds watch_viewer() {
    const Bytes time = record(2, {60});
    // 0x32: kind 2 as above, with two higher bits set as well.
    const Bytes more_time = record(2 | 0x30, {200});
    // Each seed begins with the start record, as the frames belong to the match it opens. The
    // hashes in the second are made up, so playing its frames cannot agree with them. In the third
    // the frames begin at 1000, the snapshot's own number, which leaves no gap.
    return {
        {"frames_played", join({record(0, start_bytes()), record(0, frames_bytes(0, 300, 300, false)), time, time,
                                record(0, frames_bytes(300, 300, 600, false, 2)), more_time, more_time})},
        {"hashes_out_of_step", join({record(0, start_bytes()), record(0, frames_bytes(0, 400, 400, true)), more_time,
                                     more_time, more_time})},
        {"snapshot", join({record(0, start_bytes(true)), record(1, snapshot_bytes(1000)),
                           record(0, frames_bytes(1000, 200, 1200, false)), time, more_time})},
    };
}

Seeds watch_live_stream() {
    // Two leading bytes come before the first length. The second seed puts an empty record between
    // frames 0 to 49 and 50 to 59, so a reader has to get past a zero length and still find the
    // next record.
    return {
        {"three_records", join({{0, 0}, with_length(frames_bytes(0, 100, 300, false)),
                                with_length(frames_bytes(100, 100, 300, true)), with_length(frames_bytes(200, 100, 300, false))})},
        {"in_pieces", join({{57, 201}, with_length(frames_bytes(0, 50, 50, false)), with_length({}),
                            with_length(frames_bytes(50, 10, 60, false))})},
    };
}

Seeds online_watch() {
    // Frames 0 to 599 here and 600 to 1199 in `later` join without a gap and fill the announced
    // 1200.
    const Bytes frames = frames_bytes(0, 600, 1200, false);
    const Bytes later = frames_bytes(600, 600, 1200, false, 2);
    // The conversations keep one order: the lobby names the match, the start record follows, then
    // frames. In "snapshot" the frames jump from 99 to 2000, so the answer's "frame":2000, the
    // packed snapshot and the next batch must all give that number. "socket_off" names match a2 on
    // the socket, which is not the match being watched.
    return {
        {"by_requests", join({event(0, 0, 0, 1, text_bytes(seen)), event(1, 0, 0, 1, start_bytes()),
                              event(2, 0, 3, 10, frames), event(7, 0, 20, 31, {}), event(2, 0, 0, 31, later),
                              event(7, 0, 60, 31, {}), event(0, 4, 0, 4, text_bytes(R"({"error":"no_match"})"))})},
        // The feed opens once frames came by request (a second or two after
        // the start), so those come first and time passes after.
        {"over_the_socket",
         join({event(0, 0, 0, 1, text_bytes(seen)), event(1, 0, 0, 2, start_bytes()),
               event(2, 0, 3, 4, frames_bytes(0, 300, 1200, false)),
               event(3, 0, 9, 12, join({typed_message(true, frames_bytes(300, 300, 1200, false)),
                                        typed_message(false, text_bytes(R"({"watchers":5,"random":true})")),
                                        typed_message(true, later)})),
               event(7, 0, 80, 31, {}), event(7, 0, 80, 31, {}), event(7, 0, 80, 31, {}), event(7, 0, 80, 31, {})})},
        {"socket_off",
         join({event(0, 0, 0, 1, text_bytes(seen)), event(1, 0, 0, 2, start_bytes()),
               event(2, 0, 3, 4, frames_bytes(0, 300, 1200, false)),
               event(3, 0, 9, 12, join({typed_message(false, text_bytes(R"({"match":"00000000000000a2"})")),
                                        typed_message(false, text_bytes(R"({"error":"off"})"))})),
               event(7, 0, 80, 31, {}), event(7, 0, 80, 31, {}), event(7, 0, 80, 31, {}), event(7, 0, 80, 31, {})})},
        {"live_stream", join({event(0, 0, 0, 1, text_bytes(seen)), event(1, 0, 0, 2, start_bytes()),
                              event(3, 5, 0, 3, {}), event(4, 0, 5, 12, join({with_length(frames), with_length(later)})),
                              event(7, 0, 80, 31, {})})},
        {"snapshot", join({event(0, 0, 0, 1, text_bytes(seen)), event(1, 0, 0, 2, start_bytes(true)),
                           event(2, 0, 0, 2, frames_bytes(0, 100, 3000, false)),
                           event(5, 0, 0, 2, text_bytes(R"({"frame":2000,"pending":false})")),
                           event(6, 0, 11, 4, snapshot_bytes(2000)),
                           event(2, 0, 0, 20, frames_bytes(2000, 600, 3000, false))})},
        {"refusals", join({event(0, 6, 0, 1, text_bytes(R"({"error":"off"})")), event(0, 5, 0, 1, text_bytes(R"({"error":"full"})"))})},
    };
}

Seeds online_publish() {
    // Sent twice in the first conversation, so the same acknowledgement, "has" 60 included, comes
    // again after the wake and snap messages.
    const std::string ok = R"({"ok":true,"has":60,"watchers":2,"every":500})";
    // Each leading byte opens a different conversation: 0 over the feed, 2 over HTTPS, 3 for the
    // guest's count. In the second, "has" goes from 120 to -1 with "ok" false, so the lobby's
    // count falls back after frames were taken.
    return {
        {"over_the_feed",
         join({{0}, event(0, 0, 3, 4, join({text_message(ok), text_message(R"({"wake":true,"every":300})"),
                                             text_message(R"({"snap":true})"), text_message(ok)})),
               event(3, 0, 0, 3, {}), event(5, 0, 200, 6, {}), event(3, 0, 0, 3, {})})},
        {"over_https",
         join({{2}, event(1, 0, 0, 2, text_bytes(R"({"ok":true,"every":1000})")),
               event(2, 0, 0, 3, text_bytes(R"({"ok":true,"has":120,"watchers":1})")), event(5, 0, 200, 4, {}),
               event(2, 0, 0, 3, text_bytes(R"({"ok":false,"has":-1})")), event(3, 6, 0, 3, {}),
               event(2, 0, 0, 2, text_bytes(R"({"off":true})"))})},
        {"guest_count", join({{3}, event(4, 0, 0, 2, text_bytes(R"({"watchers":4})"))})},
    };
}

}  // namespace fuzz_seeds
