// A match published through the lobby stand-in and watched from its start:
// two sessions on FakeGames play, the host's publication pushes its records,
// and a watcher on a FakeGame of its own loads the start and plays the frames
// that come over the watch WebSocket, the live stream or frames requests,
// matching the players' hashes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "net/http/http.h"
#include "net/watch/live_stream.h"
#include "net/watch/publish.h"
#include "net/watch/viewer.h"
#include "plat/libcurl.h"
#include "tests/support/lobby_process.h"
#include "tests/support/net_match.h"

namespace {

using namespace vfnet;
using namespace vfnet::watch;

const std::string code = "WATCHA";
// Parentheses matter: this is 32 copies of 'f', while braces would make a string of two
// characters.
const std::string key(32, 'f');

// Each test gets a lobby process of its own, because gtest builds a new fixture for each one.
// SetUp registers code with its key there before the test body uses them.
class StandInWatch : public testing::Test {
protected:
  void SetUp() override {
    http::use_curl_for_tests(plat::libcurl());
    if (!http::load_curl())
      GTEST_SKIP() << "no libcurl on this system";
    http::quitting = false;
    ASSERT_TRUE(lobby.ok());
    ASSERT_EQ(qvtest::lobby_call(lobby.port(), "POST", "/_test/watch_code",
                                 R"({"code":")" + code + R"(","key":")" + key + R"("})")
                  .status,
              200);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(lobby.port()) + path;
  }
  qvtest::LobbyProcess lobby;
};

// The host's publishing over HTTPS, one push at a time, answered at once.
struct Publisher {
  Publication p;
  Snapper snapper;
  http::Client client;
  int pushes = 0, accepted = 0;

  // Returns at once when push_payload has nothing due. Kind 1 goes to the start path, any other
  // kind to push. A status other than 200 is read as an empty answer and still handed to
  // apply_push_answer, so the publication hears of failures too.
  void poll(const std::string& base, double now) {
    Payload pay;
    if (!push_payload(p, pay, now))
      return;
    http::Result r;
    client.request(r, "POST",
                   base + (pay.kind == 1 ? "/v1/watch/start" : "/v1/watch/push") + "?w=" + code + "&k=" + key,
                   std::string(pay.bytes.begin(), pay.bytes.end()), 3000);
    ++pushes;
    accepted += apply_push_answer(p, snapper, pay, now, read_push_answer(r.status == 200 ? r.body : ""), now);
  }
};

// Sixteen digits with leading zeros, plus the terminating zero, fill b: 77 becomes
// 000000000000004d. The lobby's answer is searched for exactly this form.
std::string hex_id(uint64_t id) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(id));
  return b;
}

TEST_F(StandInWatch, AMatchWatchedFromItsStartByEachFeed) {
  // The players: 1,500 frames, published every 200 ms of their clock.
  qv::net::Match m({}, 4);
  Publisher host;
  host.p.on = true;
  host.p.start.id = new_id();
  host.p.start.info.game = "vf4 test";
  double next_push = 0;
  const std::string base = url("");
  // Ends at 1,500 kept frames or at two minutes of the virtual clock, so a stalled match can't run
  // on without end.
  while (qv::net::virtual_now_ms < 120000 && host.p.kept() < 1500) {
    m.tick();
    keep_input(host.p, *m.host.session);
    if (host.p.start.boot.empty() && !m.host.game.begun_with.empty())
      host.p.start.boot = m.host.game.begun_with;
    // Pushing waits for the boot data, which each watcher's game begins from; begun_with is empty
    // until the host's game has begun.
    if (!host.p.start.boot.empty() && qv::net::virtual_now_ms >= next_push) {
      host.poll(base, qv::net::virtual_now_ms);
      next_push = qv::net::virtual_now_ms + 200;
    }
    ASSERT_NE(m.host.session->state, 2);
  }
  // The final push, at once.
  host.p.flags |= 1;
  host.p.every_ms = 0;
  // At most five polls, each 1 ms later than the one before. Every kept frame must be
  // acknowledged, since the watchers below play until they have done that many.
  for (int i = 0; i < 5 && host.p.acked_frames < host.p.kept(); ++i)
    host.poll(base, qv::net::virtual_now_ms + i);
  ASSERT_EQ(host.p.acked_frames, host.p.kept());
  EXPECT_EQ(host.accepted, host.pushes);
  const uint32_t frames = host.p.kept();
  const std::string match = hex_id(host.p.start.id);

  enum Feed { socket_feed, stream_feed, requests_only };
  // The finished match is watched three times from frame 0, each time by a new game and viewer.
  // The watcher ids differ, so the lobby counts three at the end.
  for (Feed feed : {socket_feed, stream_feed, requests_only}) {
    SCOPED_TRACE(feed);
    const std::string watcher = "00000000000000a" + std::to_string(int(feed));
    http::Result r;
    http::request(r, "POST", url("/v1/watch/seen?w=" + code + "&s=" + watcher), "", 5000, 4096);
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.body.find(R"("match": ")" + match + "\""), std::string::npos) << r.body;

    http::request(r, "GET", url("/v1/watch/start?w=" + code + "&m=" + match), "", 10000, 4202496);
    ASSERT_EQ(r.status, 200);
    StartInfo start;
    ASSERT_TRUE(read_start(reinterpret_cast<const unsigned char*>(r.body.data()), r.body.size(), start));
    EXPECT_EQ(start.id, host.p.start.id);
    EXPECT_EQ(start.info.game, "vf4 test");

    qv::net::FakeGame game;
    ASSERT_TRUE(game.begin(start.boot));
    Viewer v;
    v.game = &game;
    v.match_id = start.id;
    v.boot = start.boot;
    // take_frames ignores records until a viewer has started, so this must be set before the first
    // chunk arrives.
    v.started = true;
    v.state = Viewer::start_loaded;

    const std::string from = "&from=0&s=" + watcher;
    std::unique_ptr<http::Socket> ws;
    // Made for every feed, though only stream_feed reads from it, so stop can be set below without
    // a check. Shared ownership lets the reader thread hold it too.
    auto stream = std::make_shared<LiveStream>();
    std::thread reader;
    if (feed == socket_feed) {
      ws = std::make_unique<http::Socket>();
      ws->start(url("/v1/watch/ws?w=" + code + "&m=" + match + from));
    } else if (feed == stream_feed) {
      reader = std::thread(run_live_stream, stream, url("/v1/watch/live?w=" + code + "&m=" + match + from));
    }
    // The viewer's clock moves 17 ms a pass whatever the real time; the 30 s limit uses the real
    // clock.
    double now = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (v.done < frames && v.state != Viewer::out_of_step && std::chrono::steady_clock::now() < until) {
      now += 17;
      std::vector<Bytes> chunks;
      if (ws) {
        http::Message msg;
        while (ws->take(msg))
          if (msg.binary)
            chunks.emplace_back(msg.text.begin(), msg.text.end());
      } else if (feed == stream_feed) {
        stream->take(chunks);
      } else if (v.known() < frames) {
        // Asks from the first frame not yet known, so the answers follow on without a gap.
        http::request(r, "GET", url("/v1/watch/frames?w=" + code + "&m=" + match + "&from=" + std::to_string(v.known())),
                      "", 3000, 65536);
        ASSERT_EQ(r.status, 200);
        chunks.emplace_back(r.body.begin(), r.body.end());
      }
      for (const Bytes& c : chunks) {
        FrameBatch b;
        ASSERT_TRUE(read_frames(c, b));
        take_frames(v, b, now);
      }
      // Plays everything known before looking for more. The state check is needed to leave the
      // loop: a viewer out of step stops advancing, so done would never reach known.
      while (v.done < v.known() && v.state != Viewer::out_of_step)
        play_input(v, false);
      if (chunks.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stream->stop = true;
    if (reader.joinable())
      reader.join();
    ws.reset();
    EXPECT_NE(v.state, Viewer::out_of_step) << v.why;
    EXPECT_EQ(v.done, frames);
    EXPECT_EQ(v.lobby_frames, frames);
    EXPECT_EQ(v.ended, 2) << "the lobby's last record after the final push";
    // The players' hashes come every 120 frames, so 1,500 frames need at least 1500 / 120 - 1 = 11
    // matches. A check gives its verdict four frames after it begins, so one near the end may stay
    // unfinished.
    EXPECT_GE(v.hashes_matched, frames / 120 - 1);
    // The players' state after the last frame is the watcher's.
    EXPECT_EQ(game.history.back(), m.straight_run(frames).back());
  }
  // Three watchers seen within 30 s.
  EXPECT_NE(qvtest::lobby_call(lobby.port(), "GET", "/_test/watch_state").body.find(R"("watchers": 3)"),
            std::string::npos);
}

TEST_F(StandInWatch, TheHostsFeedAnswersEachRecordAndWakesForTheFirstWatcher) {
  http::Socket feed;
  feed.start(url("/v1/watch/feed?w=" + code + "&k=" + key));
  Publication p;
  p.on = true;
  p.start.id = 0x0102030405060708ull;
  p.inputs = {1, 2, 3, 4};
  Snapper s;
  // Looks for the next message up to 2000 times, 2 ms apart, so it gives up after about 4 s or
  // more.
  auto answer = [&](http::Message& m) {
    for (int i = 0; i < 2000; ++i) {
      if (feed.take(m))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  for (int i = 0; i < 2000 && feed.state() == http::Socket::connecting; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(feed.state(), http::Socket::open);
  // Kind 1, the start, has to go before the frames. The clock reads 10000 for the first and 20000
  // for the second, further apart than the 2000 ms push interval.
  for (uint8_t kind : {1, 0}) {
    Payload pay;
    ASSERT_TRUE(push_payload(p, pay, 10000.0 * (kind == 0 ? 2 : 1)));
    ASSERT_EQ(pay.kind, kind);
    feed.send(std::string(pay.bytes.begin(), pay.bytes.end()), true);
    http::Message m;
    ASSERT_TRUE(answer(m));
    ASSERT_FALSE(m.binary);
    EXPECT_TRUE(apply_push_answer(p, s, pay, 0, read_push_answer(m.text), 1)) << m.text;
  }
  EXPECT_EQ(p.acked_frames, 2u);
  EXPECT_EQ(p.every_ms, 2000) << "nobody watches yet";
  http::Result r;
  // Nothing is sent on the feed here: the first watcher alone makes the lobby send the next
  // message, which cuts the interval from 2000 to 200 ms.
  http::request(r, "POST", url("/v1/watch/seen?w=" + code + "&s=0000000000000001"), "", 5000, 4096);
  http::Message m;
  ASSERT_TRUE(answer(m));
  const PushAnswer wake = read_push_answer(m.text);
  EXPECT_TRUE(wake.wake);
  EXPECT_EQ(every_from(wake), 200);
  // The watch key never reaches the request log.
  EXPECT_EQ(qvtest::lobby_call(lobby.port(), "GET", "/_test/log").body.find(key), std::string::npos);
}

TEST_F(StandInWatch, UnknownCodesAndMatches) {
  struct Case {
    const char* method;
    std::string path;
    int status;
    const char* has;
  };
  // Order matters: the first request registers a watcher and the last expects a count of one, so
  // the unknown code in between mustn't add to it.
  const Case cases[] = {
      {"POST", "/v1/watch/seen?w=" + code + "&s=1", 200, R"("live": true)"},
      {"POST", "/v1/watch/seen?w=NOPENO&s=1", 404, "not_found"},
      {"POST", "/v1/watch/start?w=" + code + "&k=wrong", 404, "bad"},
      {"GET", "/v1/watch/frames?w=" + code + "&m=0000000000000009&from=0", 404, "no_match"},
      {"GET", "/v1/watch/count?w=" + code, 200, R"("watchers": 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto a = qvtest::lobby_call(lobby.port(), c.method, c.path);
    EXPECT_EQ(a.status, c.status);
    EXPECT_NE(a.body.find(c.has), std::string::npos) << a.body;
    // The quotes are part of the search, so the no_match answer doesn't trip it.
    EXPECT_EQ(a.body.find("\"match\""), std::string::npos) << "nothing published yet";
  }
  http::Socket ws;
  // An unknown match is refused at the HTTP stage, so the socket ends without opening and keeps
  // the 404 for http_status.
  ws.start(url("/v1/watch/ws?w=" + code + "&m=0000000000000009&from=0"));
  for (int i = 0; i < 2000 && ws.state() != http::Socket::ended; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(ws.state(), http::Socket::ended);
  EXPECT_EQ(ws.http_status(), 404);
}

} // namespace
