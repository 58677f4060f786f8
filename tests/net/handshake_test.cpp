// The handshake between two sessions in one thread over loopback UDP, on a
// virtual clock.
#include "net/session.h"
#include "net/snapshot_pool.h"
#include "tests/support/net_counting_link.h"
#include "tests/support/net_match.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using namespace qv::net;
using vfnet::Session;

// The first term repeats every 256 bytes and would make all 1024-byte chunks alike. Adding i /
// 1024 makes neighbouring chunks differ, so a swapped or doubled chunk shows up in the comparison.
std::vector<uint8_t> block_of(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = uint8_t(i * 7 + i / 1024);
  return b;
}

// Both sides of a match in one thread. The links and games are declared before the sessions that
// hold their addresses, so they are destroyed after them.
struct Pair {
  VirtualClock clock;
  FakeGame host_game, guest_game;
  vfnet::UdpLink host_udp, guest_udp;
  CountingLink host_link{&host_udp}, guest_link{&guest_udp};
  std::unique_ptr<Session> host, guest;
  std::vector<std::string> host_log, guest_log;

  Pair(vfnet::PeerIdentity host_id, vfnet::PeerIdentity guest_id, std::vector<uint8_t> block,
       Session::Config host_cfg = {}, Session::Config guest_cfg = {}) {
    std::string error;
    // Port 0 lets the system choose a free port, which the guest then asks for with local_port().
    EXPECT_TRUE(host_udp.open_host(0, error)) << error;
    EXPECT_TRUE(guest_udp.open_join("127.0.0.1", host_udp.local_port(), error)) << error;
    host = std::make_unique<Session>(&host_link, &host_game, host_id, host_cfg, true, std::move(block));
    // The guest starts with an empty block: what it begins with has to come over the link.
    guest = std::make_unique<Session>(&guest_link, &guest_game, guest_id, guest_cfg, false,
                                      std::vector<uint8_t>{});
    host->log = [this](const std::string& l) { host_log.push_back(l); };
    guest->log = [this](const std::string& l) { guest_log.push_back(l); };
  }

  // Polls both every dt until both left the handshake or the time is up.
  void run(double until_ms, double dt = 10) {
    // The limit is a point on the virtual clock, not a duration. State 0 is the handshake, and the
    // loop goes on while either side is still in it.
    while (virtual_now_ms < until_ms && (host->state == 0 || guest->state == 0)) {
      virtual_now_ms += dt;
      host->poll(virtual_now_ms);
      guest->poll(virtual_now_ms);
    }
  }
};

std::string last_text(const Session& s) { return s.events.empty() ? "" : s.events.back().text; }

// The sizes stand around the 1024-byte chunk: none, exactly one, one byte over and a long block.
TEST(Handshake, BlocksOfEverySizeReachTheGuestWhole) {
  for (size_t size : {size_t(0), size_t(1024), size_t(1025), size_t(32908)}) {
    auto block = block_of(size);
    Pair p(test_identity("HOSTNAME"), test_identity(""), block);
    p.run(5000);
    ASSERT_EQ(p.host->state, 1) << size;
    ASSERT_EQ(p.guest->state, 1) << size;
    EXPECT_EQ(p.guest_game.begun_with, block) << size;
    EXPECT_EQ(p.host_game.begun_with, block) << size; // apply_flags' growth cut back
    EXPECT_EQ(p.host->events.front().kind, Session::begun);
    EXPECT_EQ(p.host->events.front().text, "PLAYER 2"); // the guest sent no name
    EXPECT_EQ(p.guest->events.front().text, "HOSTNAME");
    EXPECT_EQ(p.host_link.settles, 1);
    EXPECT_EQ(p.guest_link.settles, 1);
    // Rounded up to whole chunks: 1025 bytes take 2, 32908 take 33 and an empty block takes none.
    // An exact count also shows that no chunk is sent twice on a clean link.
    EXPECT_EQ(p.host_link.sent_by_type[vfnet::settings_chunk], int((size + 1023) / 1024)) << size;
    EXPECT_EQ(p.host_log.front(), "a player's hello: PLAYER 2; sending the settings");
    EXPECT_EQ(p.guest_log.front(),
              "the host answered (HOSTNAME): its settings, " + std::to_string(size) + " bytes");
    EXPECT_EQ(p.host_log.back(), "the match begins (input delay 2)");
    // All nine snapshot slots are tagged -1, meaning that they hold no frame yet.
    EXPECT_EQ(p.host->snapshot_frames, std::vector<int32_t>(9, -1));
    // Two empty inputs cover the first two frames, matching the input delay of 2 in the log.
    EXPECT_EQ(p.host->local_inputs, std::vector<uint16_t>(2, 0));
    // Start: three round trips and the pacing, far under a second here.
    EXPECT_LT(virtual_now_ms, 1000) << size;
  }
}

// Each case spoils one field of the guest's identity. The guest ends with its own message in all
// of them; the host's part depends on how the match was arranged. With a lobby id the opponent is
// fixed, so the host ends too, while by address it keeps waiting.
TEST(Handshake, Refusals) {
  struct Case {
    const char* what;
    vfnet::PeerIdentity guest;
    uint64_t lobby_id; // 0: hosting by address
    std::string guest_text, host_text;
  } cases[] = {
      {"version", {"vf4 test", "t2 beta!", 0x1234, "G", ""}, 0,
       "The host has t1, you have t2 beta!: you both need the same version.", ""},
      {"game", {"other", "t1", 0x1234, "G", ""}, 0, "The host is playing another game.", ""},
      {"rom", {"vf4 test", "t1", 0x9999, "G", ""}, 0,
       "Your game files (the ROM) aren't the same as the host's.", ""},
      {"lobby version", {"vf4 test", "t2 beta!", 0x1234, "G", ""}, 77,
       "The host has t1, you have t2 beta!: you both need the same version.",
       "Your opponent has t2beta, you have t1: you both need the same version."},
      {"lobby game", {"other", "t1", 0x1234, "G", ""}, 77, "The host is playing another game.",
       "Your opponent is playing another game."},
      {"lobby rom", {"vf4 test", "t1", 0x9999, "G", ""}, 77,
       "Your game files (the ROM) aren't the same as the host's.",
       "Your game files (the ROM) aren't the same as your opponent's."},
  };
  for (const auto& c : cases) {
    Session::Config cfg;
    // Both sides get the same id, since it stands for one shared lobby.
    cfg.session_id = c.lobby_id;
    Pair p(test_identity("H"), c.guest, block_of(10), cfg, cfg);
    p.run(3000);
    EXPECT_EQ(p.guest->state, 2) << c.what;
    EXPECT_EQ(p.guest->end_reason, Session::not_started) << c.what;
    EXPECT_EQ(last_text(*p.guest), c.guest_text) << c.what;
    // The refusal is sent twice, as a single UDP packet may be lost.
    EXPECT_EQ(p.host_link.sent_by_type[vfnet::refusal], 2) << c.what;
    if (c.host_text.empty()) {
      // Hosting by address: a refused hello does not end the wait.
      EXPECT_EQ(p.host->state, 0) << c.what;
      // Taking over the refused guest's session id would shut out the right guest later.
      EXPECT_FALSE(p.host->session_id_known) << c.what;
      ASSERT_FALSE(p.host_log.empty()) << c.what;
      EXPECT_NE(p.host_log.back().find("still waiting"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(p.host->end_reason, Session::not_started) << c.what;
      EXPECT_EQ(last_text(*p.host), c.host_text) << c.what;
    }
  }
}

TEST(Handshake, AStrangersRefusalLeavesTheHostForTheRealGuest) {
  Pair p(test_identity("H"), {"vf4 test", "old", 0x1234, "X", ""}, block_of(100));
  p.run(500);
  ASSERT_EQ(p.guest->state, 2);
  ASSERT_EQ(p.host->state, 0);
  // The right guest, from another socket, now joins the same host.
  vfnet::UdpLink second;
  std::string error;
  ASSERT_TRUE(second.open_join("127.0.0.1", p.host_udp.local_port(), error));
  FakeGame g;
  Session guest(&second, &g, test_identity("REAL"), {}, false, {});
  // At most 300 rounds of 10 ms, three virtual seconds, so a failed join ends the loop instead of
  // hanging the test.
  for (int i = 0; i < 300 && (guest.state == 0 || p.host->state == 0); ++i) {
    virtual_now_ms += 10;
    p.host->poll(virtual_now_ms);
    guest.poll(virtual_now_ms);
  }
  EXPECT_EQ(p.host->state, 1);
  EXPECT_EQ(guest.state, 1);
  EXPECT_EQ(p.host->peer_name, "REAL");
}

// The side whose game fails reports it as not started, while the other sees its opponent leave.
TEST(Handshake, GameStartFailures) {
  struct Case {
    const char* what;
    bool host_begins, guest_begins;
    std::string host_text, guest_text;
    int host_reason, guest_reason;
  } cases[] = {
      {"guest", true, false, "Your opponent left the match.",
       "The game couldn't start from the host's settings.", Session::peer_left, Session::not_started},
      {"host", false, true, "The game couldn't start.", "Your opponent left the match.",
       Session::not_started, Session::peer_left},
  };
  for (const auto& c : cases) {
    Pair p(test_identity("H"), test_identity("G"), block_of(2000));
    p.host_game.begin_result = c.host_begins;
    p.guest_game.begin_result = c.guest_begins;
    // The limit lies beyond the 15-second time-out, so a side that missed the bye would end late
    // and fail the time check below.
    p.run(20000);
    EXPECT_EQ(last_text(*p.host), c.host_text) << c.what;
    EXPECT_EQ(last_text(*p.guest), c.guest_text) << c.what;
    EXPECT_EQ(p.host->end_reason, c.host_reason) << c.what;
    EXPECT_EQ(p.guest->end_reason, c.guest_reason) << c.what;
    // Told at once, not after the handshake time-out.
    EXPECT_LT(virtual_now_ms, 2000) << c.what;
    // When the host's game begins, the failing side is the guest, so it is the guest's link that
    // must have sent the byes.
    const auto& failing = c.host_begins ? p.guest_link : p.host_link;
    EXPECT_EQ(failing.sent_by_type[vfnet::bye], 3) << c.what;
  }
}

// A bye with reason 0 is 13 bytes long; another reason makes it one byte longer. The host must
// read a short one as reason 0.
TEST(Handshake, LeaveAndByeReasons) {
  struct Case {
    uint8_t reason;
    size_t bye_size;
  } cases[] = {{0, 13}, {2, 14}};
  for (const auto& c : cases) {
    Pair p(test_identity("H"), test_identity("G"), block_of(10));
    p.run(3000);
    ASSERT_EQ(p.host->state, 1);
    p.guest->leave(c.reason);
    EXPECT_EQ(p.guest->end_reason, Session::you_left);
    EXPECT_EQ(last_text(*p.guest), "You left the match.");
    EXPECT_EQ(p.guest_link.sent.back().size(), c.bye_size);
    int byes = p.guest_link.sent_by_type[vfnet::bye];
    // Three copies go out at once, because the leaving side won't be there to answer a repeat.
    EXPECT_EQ(byes, 3);
    p.guest->leave(1); // after the end: nothing
    EXPECT_EQ(p.guest_link.sent_by_type[vfnet::bye], 3);
    virtual_now_ms += 10;
    p.host->poll(virtual_now_ms);
    EXPECT_EQ(p.host->end_reason, Session::peer_left);
    EXPECT_EQ(p.host->peer_bye_reason, c.reason);
    EXPECT_EQ(last_text(*p.host), "Your opponent left the match.");
    EXPECT_EQ(p.host_log.back(), "ended: Your opponent left the match.");
  }
}

TEST(Handshake, TimeOuts) {
  // A guest with nobody there gives up after the handshake time.
  {
    VirtualClock clock;
    vfnet::UdpLink nowhere;
    std::string error;
    vfnet::UdpLink unused;
    // This socket holds its port open but is never read, so the guest's packets reach a real
    // address and nobody answers.
    ASSERT_TRUE(unused.open_host(0, error));
    uint16_t port = unused.local_port();
    ASSERT_TRUE(nowhere.open_join("127.0.0.1", port, error));
    CountingLink counted(&nowhere);
    FakeGame g;
    Session guest(&counted, &g, test_identity("G"), {}, false, {});
    guest.poll(0);
    // A first poll at time 0 is stored as a tiny value, which keeps the field different from zero.
    EXPECT_EQ(guest.handshake_start, 1e-9);
    guest.poll(99);
    // The first poll does not send at once: the first hello goes out at 100 ms, and 150 is too
    // soon for another.
    EXPECT_EQ(counted.sent_by_type[vfnet::hello], 0);
    guest.poll(100);
    EXPECT_EQ(counted.sent_by_type[vfnet::hello], 1);
    guest.poll(150);
    EXPECT_EQ(counted.sent_by_type[vfnet::hello], 1);
    for (double t = 200; t <= 15000; t += 100)
      guest.poll(t);
    // Exactly 15 seconds is still within the limit; one millisecond more ends it.
    EXPECT_EQ(guest.state, 0);
    guest.poll(15001);
    EXPECT_EQ(guest.end_reason, Session::no_answer);
    EXPECT_EQ(last_text(guest),
              "Couldn't reach the host: check the address, and that the host's game is waiting.");
  }
  // A waiting host has none; one whose guest stops half-way ends 15 s after the hello.
  {
    Pair p(test_identity("H"), test_identity("G"), block_of(5000));
    for (double t = 20; t < 40000; t += 50)
      p.host->poll(t);
    EXPECT_EQ(p.host->state, 0); // no hello yet: waits for ever
    virtual_now_ms = 40000;
    // Unlike the guest above, this one sends on its first poll, since the clock is already far
    // past the 100 ms spacing.
    p.guest->poll(40000); // sends a hello
    p.host->poll(40001);  // accepts it
    ASSERT_TRUE(p.host->session_id_known);
    // The guest is no longer polled. The host accepted it at 40001, so 15 seconds are reached at
    // 55001 and passed by the poll at 55002.
    for (double t = 40050; t <= 55001; t += 50)
      p.host->poll(t);
    p.host->poll(55002);
    EXPECT_EQ(p.host->end_reason, Session::no_answer);
    EXPECT_EQ(last_text(*p.host), "Your opponent couldn't finish connecting.");
    // Some 300 polls go by in this time, so the host must stop repeating its answer and not send
    // one on each poll.
    EXPECT_LE(p.host_link.sent_by_type[vfnet::host_answer], 10);
  }
}

// The ring's buffers go back to the pool when a session ends and the next
// session's ring is made of them: the same storage, so the next match start
// neither allocates nor faults in fresh memory.
TEST(Handshake, ASecondSessionFillsTheFirstOnesSnapshotBuffers) {
  // The pool is shared by the whole process, so buffers left by earlier tests have to go before
  // anything is counted.
  vfnet::release_snapshot_buffers();
  std::set<const unsigned char*> storage;
  {
    // The pair lives in a block of its own: the sessions must be destroyed, handing back their
    // buffers, before the pool is looked at.
    Pair p(test_identity("H"), test_identity("G"), block_of(100));
    p.run(5000);
    ASSERT_EQ(p.host->state, 1);
    ASSERT_EQ(p.guest->state, 1);
    for (const Session* s : {p.host.get(), p.guest.get()})
      for (const auto& slot : s->snapshots) {
        ASSERT_EQ(slot.size(), FakeGame::state_bytes);
        storage.insert(slot.data());
      }
  }
  // Two sessions with nine slots each, all with different addresses.
  ASSERT_EQ(storage.size(), 18u);
  EXPECT_EQ(vfnet::kept_snapshot_buffers(), 18u);
  EXPECT_GE(vfnet::kept_snapshot_bytes(), 18 * FakeGame::state_bytes);
  Pair p(test_identity("H"), test_identity("G"), block_of(100));
  // The new sessions take all 18 while they are being made, before the first poll.
  EXPECT_EQ(vfnet::kept_snapshot_buffers(), 0u);
  p.run(5000);
  ASSERT_EQ(p.host->state, 1);
  ASSERT_EQ(p.guest->state, 1);
  for (const Session* s : {p.host.get(), p.guest.get()})
    for (const auto& slot : s->snapshots) {
      EXPECT_EQ(storage.count(slot.data()), 1u) << "a slot got fresh storage";
      EXPECT_EQ(slot.size(), FakeGame::state_bytes);
    }
  // The reused buffers may still hold the old match's bytes, so the tags alone say whether a slot
  // is valid.
  for (const Session* s : {p.host.get(), p.guest.get()})
    for (int32_t tag : s->snapshot_frames)
      EXPECT_EQ(tag, -1) << "an old session's states are never taken for this one's";
}

TEST(Handshake, TheSnapshotPoolLendsTheLargestBuffersAndKeepsAtMost64) {
  vfnet::release_snapshot_buffers();
  vfnet::SnapshotSlots slots(70);
  // Each capacity is 100 plus the slot's index, so the size of a lent buffer tells which slot it
  // came from.
  for (size_t i = 0; i < slots.size(); ++i)
    slots[i].reserve(100 + i);
  // Swapping with a temporary really gives up the storage; clear() would keep the capacity.
  std::vector<unsigned char>().swap(slots[3]); // no storage: nothing to keep
  vfnet::keep_snapshot_buffers(slots);
  // 69 slots have storage and the first 64 of them are kept: 0 to 64 without 3. The slots from 65
  // on are larger but come too late.
  EXPECT_EQ(vfnet::kept_snapshot_buffers(), 64u);
  // The slots over the limit must be emptied too, not just those whose buffers were taken.
  for (const auto& slot : slots)
    EXPECT_EQ(slot.capacity(), 0u);
  vfnet::SnapshotSlots want(3);
  want[1].reserve(5); // has its own: left alone
  vfnet::lend_snapshot_buffers(want);
  // The largest kept buffer came from slot 64; the next slot in need gets the one from 63.
  EXPECT_EQ(want[0].capacity(), 100u + 64);
  EXPECT_EQ(want[1].capacity(), 5u);
  EXPECT_EQ(want[2].capacity(), 100u + 63);
  // Two of the 64 were lent, and the slot that had its own storage took none.
  EXPECT_EQ(vfnet::kept_snapshot_buffers(), 62u);
  vfnet::release_snapshot_buffers();
  EXPECT_EQ(vfnet::kept_snapshot_buffers(), 0u);
}

} // namespace
