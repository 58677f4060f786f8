// The live stream's queue fed directly, then the streaming GET through the
// real libcurl against a server the test runs on 127.0.0.1.
#include "net/watch/live_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/http/http.h"
#include "net/watch/record.h"
#include "plat/libcurl.h"
#include "tests/net/http/loopback.h"
#include "tests/support/net_watch_records.h"

namespace {

using vfnet::Bytes;
using vfnet::watch::LiveStream;

// A record is its length in four bytes, lowest byte first, then the body: "abc" becomes 3, 0, 0, 0
// and the three letters, 7 bytes in all.
std::string framed(const std::string& body) {
  std::string out(4, '\0');
  const uint32_t n = uint32_t(body.size());
  for (int i = 0; i < 4; ++i)
    out[i] = char(n >> (8 * i));
  return out + body;
}

// A length with no body behind it, to show that a record too large is refused on its length alone.
std::string length_only(uint32_t n) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i)
    out[i] = char(n >> (8 * i));
  return out;
}

// Feeds the bytes in pieces of at most piece bytes; the number of chunks
// waiting, or -1 once append answered false.
int feed(LiveStream& s, const std::string& bytes, size_t piece) {
  for (size_t at = 0; at < bytes.size(); at += piece)
    if (!s.append(bytes.data() + at, std::min(piece, bytes.size() - at)))
      return -1;
  std::vector<Bytes> out;
  s.take(out);
  return int(out.size());
}

TEST(LiveStreamQueue, RecordsFromAnySplit) {
  const std::string mib8(8388608, 'r');
  const std::string mib6(6 * 1048576, 's');
  // The limits are inclusive: 8 MiB in one record and 16 MiB waiting still pass. The partial
  // record is cut to 7 bytes, its length and three of six letters, and so gives no chunk yet.
  struct Case {
    const char* what;
    std::string bytes;
    int chunks; // -1: the stream ends
  } cases[] = {
      {"three records, an empty entry skipped", framed("abc") + framed("") + framed("defg") + framed("h"), 3},
      {"a record of 8 MiB", framed(mib8), 1},
      {"a length of 8 MiB and one more", length_only(8388609), -1},
      {"only a part of a record", framed("abcdef").substr(0, 7), 0},
      {"two 8 MiB records waiting: 16 MiB", framed(mib8) + framed(mib8), 2},
      {"waiting chunks past 16 MiB", framed(mib6) + framed(mib6) + framed(mib6), -1},
  };
  for (const auto& c : cases)
    for (size_t piece : {size_t(1) << 30, size_t(16384), size_t(3)}) {
      // Pieces of 3 bytes split even the four length bytes, but an 8 MiB record would take about
      // 2.8 million calls.
      if (piece == 3 && c.bytes.size() > 100000)
        continue;
      LiveStream s;
      EXPECT_EQ(feed(s, c.bytes, piece), c.chunks) << c.what << " in pieces of " << piece;
    }
}

TEST(LiveStreamQueue, TakingMakesRoomAndStopEnds) {
  LiveStream s;
  const std::string mib6 = framed(std::string(6 * 1048576, 's'));
  ASSERT_TRUE(s.append(mib6.data(), mib6.size()));
  ASSERT_TRUE(s.append(mib6.data(), mib6.size()));
  // Only the bodies count towards the waiting bytes, not the four length bytes of each record.
  EXPECT_EQ(s.waiting_bytes(), 12u * 1048576);
  std::vector<Bytes> out;
  s.take(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].size(), 6u * 1048576);
  EXPECT_EQ(s.waiting_bytes(), 0u);
  // Without the take this third record would bring the queue to 18 MiB and be refused.
  EXPECT_TRUE(s.append(mib6.data(), mib6.size())) << "room again once taken";

  // At most 4096 chunks wait, however small.
  LiveStream many;
  // 4096 bodies of one byte are only 4 KiB, so it is the number of chunks that refuses the next
  // one.
  const std::string one = framed("x");
  for (int i = 0; i < 4096; ++i)
    ASSERT_TRUE(many.append(one.data(), one.size())) << i;
  EXPECT_FALSE(many.append(one.data(), one.size()));

  LiveStream stopped;
  stopped.stop = true;
  EXPECT_FALSE(stopped.append(one.data(), one.size()));
}

// One connection: the request is read, the head and the body written, then
// the connection is held open until the client goes or hold_open ends.
class StreamServer {
public:
  StreamServer(std::string head, std::string body, bool hold)
      : thread_([this, head = std::move(head), body = std::move(body), hold] {
          const int fd = listener_.accept(10000);
          if (fd < 0)
            return;
          std::string in;
          // The request has no body, so the blank line ends it. A client that goes quiet or leaves
          // ends the loop too.
          while (in.find("\r\n\r\n") == std::string::npos && qvtest::read_more(fd, in, 5000)) {
          }
          // Stored before the answer is written, so it is there once the client has seen the
          // reply.
          request_ = in;
          qvtest::write_all(fd, head + body);
          if (hold)
            for (int i = 0; i < 600 && !done_; ++i) {
              // Readable with nothing to receive means that the client closed. 600 waits of 50 ms
              // bound the hold to about 30 seconds, and done_ ends it sooner.
              pollfd p{fd, POLLIN, 0};
              char c;
              if (::poll(&p, 1, 50) == 1 && ::recv(fd, &c, 1, 0) <= 0)
                break; // the client went
            }
          ::close(fd);
        }) {}
  ~StreamServer() {
    // The flag has to be set before the join, or the join could wait out the whole hold.
    done_ = true;
    thread_.join();
  }
  std::string url() const { return listener_.base() + "/v1/watch/live?w=ABCDEF"; }
  std::string request() {
    return request_;
  }

private:
  qvtest::Listener listener_;
  std::atomic<bool> done_{false};
  std::string request_;
  // Declared last because the thread starts in the constructor and uses the members above, which
  // must exist by then.
  std::thread thread_;
};

// Without a Content-Length the body lasts until the connection closes, so a held connection looks
// like a stream that is still open.
const char ok_head[] = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";

class LiveStreamCurl : public testing::Test {
protected:
  void SetUp() override {
    vfnet::http::use_curl_for_tests(plat::libcurl());
    if (!vfnet::http::load_curl())
      GTEST_SKIP() << "no libcurl on this system";
    // The flag is shared by the whole process, so each test clears it before its request.
    vfnet::http::quitting = false;
  }
  // Runs the reader thread as the watcher does and waits (bounded) for its end.
  static std::shared_ptr<LiveStream> run(const std::string& url, bool stop_after_start = false) {
    auto s = std::make_shared<LiveStream>();
    std::thread t(vfnet::watch::run_live_stream, s, url);
    if (stop_after_start) {
      // Waits up to 2 seconds for the request to be under way, so that the stop meets a running
      // transfer and not one that has yet to start.
      for (int i = 0; i < 400 && vfnet::http::in_flight.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      s->stop = true;
    }
    t.join();
    return s;
  }
};

TEST_F(LiveStreamCurl, RecordsArriveAndTheStatusIsKept) {
  vfnet::watch::FrameBatch b;
  b.id = 9;
  b.state = 1;
  b.lobby_frames = 2;
  b.words = {1, 2, 3, 4};
  const Bytes r1 = qvtest::lobby_frames(b);
  // The second batch differs in first and state, so reading it from chunks[1] also shows that the
  // order was kept.
  b.first = 2;
  b.state = 2;
  const Bytes r2 = qvtest::lobby_frames(b);
  StreamServer server(ok_head, framed(std::string(r1.begin(), r1.end())) + framed("") +
                                   framed(std::string(r2.begin(), r2.end())),
                      false);
  auto s = run(server.url());
  EXPECT_TRUE(s->ended);
  EXPECT_EQ(s->status, 200);
  std::vector<Bytes> chunks;
  s->take(chunks);
  // The empty entry between the two records leaves no chunk.
  ASSERT_EQ(chunks.size(), 2u);
  vfnet::watch::FrameBatch got;
  ASSERT_TRUE(vfnet::watch::read_frames(chunks[1], got));
  EXPECT_EQ(got.first, 2u);
  EXPECT_EQ(got.state, 2);
  EXPECT_EQ(vfnet::http::in_flight, 0);
  const std::string req = server.request();
  // A search backwards from position 0 can only match at the start, so this checks the request
  // line as a prefix.
  EXPECT_EQ(req.rfind("GET /v1/watch/live?w=ABCDEF HTTP/1.1\r\n", 0), 0u) << req;
  EXPECT_NE(req.find("User-Agent: Quorvane\r\n"), std::string::npos) << req;
}

TEST_F(LiveStreamCurl, EndedByTheQueueTheStopFlagOrAnAnswer) {
  const std::string mib6 = framed(std::string(6 * 1048576, 's'));
  // The status stays 200 when the client itself breaks off. In the 16 MiB case the third record is
  // refused at 18 MiB, and the two before it can still be taken.
  struct Case {
    const char* what;
    std::string head, body;
    bool stop;
    int status;
    size_t chunks;
  } cases[] = {
      {"a chunk of 8 MiB and one more", ok_head, length_only(8388609) + std::string(64, 'z'), false, 200, 0},
      {"waiting chunks past 16 MiB", ok_head, mib6 + mib6 + mib6, false, 200, 2},
      {"stopped while nothing comes", ok_head, "", true, 200, 0},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", "", false, 404, 0},
  };
  for (const auto& c : cases) {
    // Each of these servers holds the connection: only the client can end it.
    StreamServer server(c.head, c.body, c.status == 200);
    auto s = run(server.url(), c.stop);
    EXPECT_TRUE(s->ended) << c.what;
    EXPECT_EQ(s->status, c.status) << c.what;
    std::vector<Bytes> chunks;
    s->take(chunks);
    EXPECT_EQ(chunks.size(), c.chunks) << c.what;
    // However the stream ended, its request must no longer be counted as running.
    EXPECT_EQ(vfnet::http::in_flight, 0) << c.what;
  }
}

} // namespace
