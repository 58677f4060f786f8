// The watcher's decisions: the seen answer, the next match, the ends of a
// watch, the live feed's fallbacks, the status line and status texts.
#include "net/watch/watching.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace vfnet::watch;

// Each row runs take_seen_answer on a new watch set to lobby match 5, 9 watchers and a last
// contact at 1000 ms. The defaults in Case repeat those starting values, so a row that leaves them
// out also checks that the call didn't touch them.
TEST(Watching, SeenAnswers) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    bool viewer;
    uint64_t watch_match;
    double age_ms; // since the last lobby contact
    Verdict verdict;
    bool contact;
    uint64_t lobby_match = 5;
    double poll_ms = 1000;
    int32_t watchers = 9;
    bool release = false;
  };
  // No answer (status 0) ends the watch only once the last contact is over 20 s old, hence the
  // rows at 19 s and 21 s. A match id counts only as exactly 16 hex digits; otherwise lobby match
  // 5 stays. poll_ms is held to 500..10000 and watchers to 10000000, and a 200 without watchers
  // sets them to 0.
  const Case cases[] = {
      {"no answer at 19 s", 0, "", true, 5, 19000, Verdict::none, false},
      {"no answer at 21 s", 0, "", true, 5, 21000, Verdict::lobby_gone, false},
      {"404 after a match", 404, R"({"error":"no_match"})", true, 5, 21000, Verdict::none, true},
      {"404 before any match", 404, R"({"error":"no_match"})", false, 0, 0, Verdict::nothing, true},
      {"503 off", 503, R"({"error":"off"})", true, 5, 0, Verdict::off, true},
      {"503 other", 503, R"({"error":"down"})", true, 5, 0, Verdict::none, true},
      {"404 bad", 404, R"({"error":"bad"})", false, 0, 0, Verdict::off, true},
      {"429 full", 429, R"({"error":"full"})", true, 5, 0, Verdict::full, true},
      {"429 busy", 429, R"({"error":"busy"})", true, 5, 0, Verdict::busy, true},
      {"429 other", 429, R"({"error":7})", true, 5, 0, Verdict::none, true},
      {"match of 16", 200, R"({"match":"00000000000000ab","watchers":3})", true, 5, 0, Verdict::none, true, 0xab,
       1000, 3},
      {"match of 15", 200, R"({"match":"0000000000000ab"})", true, 5, 0, Verdict::none, true, 5, 1000, 0},
      {"match of 17", 200, R"({"match":"000000000000000ab"})", true, 5, 0, Verdict::none, true, 5, 1000, 0},
      {"match not hex", 200, R"({"match":"00000000000000xy"})", true, 5, 0, Verdict::none, true, 5, 1000, 0},
      {"poll_ms 50", 200, R"({"poll_ms":50})", true, 5, 0, Verdict::none, true, 5, 500, 0},
      {"poll_ms 60000", 200, R"({"poll_ms":60000,"watchers":2e9})", true, 5, 0, Verdict::none, true, 5, 10000,
       10000000},
      {"poll_ms without a viewer", 200, R"({"poll_ms":50})", false, 5, 0, Verdict::none, true, 5, 1000, 0},
      {"not live", 200, R"({"live":false})", true, 5, 0, Verdict::none, true, 5, 1000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watching w;
    begin(w, 0);
    w.watch_match = c.watch_match;
    w.lobby_match = 5;
    w.watchers = 9;
    w.lobby_contact_ms = 1000;
    Viewer v;
    // Starts as true, so the rows that expect false show that the call writes the flag itself,
    // even when there was no answer.
    bool release = true;
    EXPECT_EQ(take_seen_answer(w, c.viewer ? &v : nullptr, c.status, c.body, 1000 + c.age_ms, release), c.verdict);
    // Any HTTP status counts as contact, a 503 too. That is why the 404 row at 21 s gives no
    // lobby_gone while the unanswered row of the same age does.
    EXPECT_EQ(w.lobby_contact_ms, c.contact ? 1000 + c.age_ms : 1000);
    EXPECT_EQ(w.lobby_match, c.lobby_match);
    // Without a viewer the call gets a null pointer, and v keeps its own 1000 although the answer
    // asks for 50.
    EXPECT_EQ(v.poll_ms, c.poll_ms);
    EXPECT_EQ(w.watchers, c.watchers);
    EXPECT_EQ(release, c.release);
    EXPECT_EQ(w.live, !c.release);
  }
}

// The lobby is asked again after 2 s while there is no viewer or between matches, and after 15 s
// while frames come in. Times are passed in by hand, so each limit can be hit to the millisecond.
TEST(Watching, SeenPaceAndTheNextMatch) {
  Watching w;
  begin(w, 0);
  EXPECT_EQ(next_seen_at(w, nullptr, 100), 2100);
  w.lobby_match = 7;
  EXPECT_TRUE(take_up_next(w, nullptr, 100)) << "no viewer: at once";
  // Moves the lobby's match into watch_match. From then on the two ids are equal, and take_up_next
  // refuses until the lobby names another match.
  took_up(w, 100);
  EXPECT_EQ(w.watch_match, 7u);
  EXPECT_FALSE(take_up_next(w, nullptr, 100));

  Viewer v; // buffer_ms 100
  v.state = Viewer::playing;
  v.inputs.assign(20, 0);
  // The 20 inputs are more than were there before, so this stamps frames_grew_ms with 1000. The
  // waits below are counted from that stamp.
  note_growth(w, &v, 1000);
  EXPECT_EQ(w.frames_grew_ms, 1000);
  EXPECT_EQ(next_seen_at(w, &v, 1000), 16000);
  w.lobby_match = 8;
  // Frames stopped: 1.1 s is enough once the lobby has no more, else 3 s.
  EXPECT_FALSE(take_up_next(w, &v, 2100));
  // The limit is strict: 4000 - 1000 is exactly 3 s and still waits, 4001 is past it.
  EXPECT_FALSE(take_up_next(w, &v, 4000));
  EXPECT_TRUE(take_up_next(w, &v, 4001));
  w.lobby_has_no_more = true;
  EXPECT_TRUE(take_up_next(w, &v, 2101));
  EXPECT_TRUE(between_matches(w, v, 2101));
  EXPECT_EQ(next_seen_at(w, &v, 2101), 4101);
  v.state = Viewer::over;
  w.lobby_has_no_more = false;
  // No time has passed since the frames grew at 1000, so here the over state alone allows the next
  // match.
  EXPECT_TRUE(take_up_next(w, &v, 1000)) << "over: at once";
}

// Both two-minute limits are strict. Without a match the time runs from begin: 1000 + 120000 =
// 121000 is still fine, 121001 is not. Once a match is found it runs from match_found_ms instead,
// so 125000 passes although begin was 124 s ago.
TEST(Watching, EndsOfAWatch) {
  Watching w;
  begin(w, 1000);
  EXPECT_EQ(judge(w, nullptr, 121000), Verdict::none);
  EXPECT_EQ(judge(w, nullptr, 121001), Verdict::none_started);

  Viewer v;
  w.match_found_ms = 5000;
  EXPECT_EQ(judge(w, &v, 125000), Verdict::none);
  EXPECT_EQ(judge(w, &v, 125001), Verdict::none_started) << "no start in two minutes";

  // Out of step: once from the start of the same match, then the end.
  w.watch_match = 7;
  v.state = Viewer::out_of_step;
  // The first loss of step clears watch_match, so the lobby's same match counts as new and can be
  // taken up again. out_of_step_count remembers that this chance is used, and the second loss ends
  // the watch.
  EXPECT_EQ(judge(w, &v, 200), Verdict::restart);
  EXPECT_EQ(w.watch_match, 0u);
  EXPECT_EQ(w.out_of_step_count, 1);
  EXPECT_EQ(judge(w, &v, 300), Verdict::out_of_step);
  v.state = Viewer::failed;
  EXPECT_EQ(judge(w, &v, 300), Verdict::failed);

  // Over: 45 s after it first looked over.
  for (int32_t state : {int32_t(Viewer::over), int32_t(Viewer::playing)}) {
    SCOPED_TRACE(state);
    Watching o;
    begin(o, 0);
    Viewer p;
    p.state = state;
    o.lobby_has_no_more = state != Viewer::over;
    // For the playing case the frames are 1 s old at 9000, too fresh to be between matches, and 2
    // s old at 10000. So over_since_ms is 9000 for over but 10000 for playing.
    o.frames_grew_ms = 8000;
    EXPECT_EQ(judge(o, &p, 9000), Verdict::none);
    EXPECT_EQ(o.over_since_ms, state == Viewer::over ? 9000 : 0) << "playing: not between matches yet";
    EXPECT_EQ(judge(o, &p, 10000), Verdict::none);
    // Read only after the second judge, since the playing case has no over time before it. The
    // ends are then 54001 and 55001.
    const double since = o.over_since_ms;
    EXPECT_EQ(judge(o, &p, since + 45000), Verdict::none);
    EXPECT_EQ(judge(o, &p, since + 45001), Verdict::match_over);
  }
}

TEST(Watching, LiveFeedFallbacks) {
  Watching w;
  begin(w, 0);
  Viewer v;
  v.state = Viewer::playing;
  EXPECT_TRUE(may_open_feed(w, v, 0));
  // Status 101 means the upgrade had worked, so sockets stay in use and only a 3 s pause follows:
  // 1000 + 3000 = 4000.
  socket_ended(w, 101, 1000); // was open, then ended
  EXPECT_FALSE(w.ws_off);
  EXPECT_FALSE(may_open_feed(w, v, 3999));
  EXPECT_TRUE(may_open_feed(w, v, 4000));
  socket_ended(w, 404, 5000); // refused at its upgrade
  EXPECT_TRUE(w.ws_off);
  EXPECT_TRUE(may_open_feed(w, v, 5000)) << "the stream, at once";
  // A 429 asks for a longer pause, 60 s instead of 3 s: 6000 + 60000 = 66000. The plain end at
  // 7000 below goes back to 3 s.
  stream_ended(w, 429, 6000);
  EXPECT_FALSE(may_open_feed(w, v, 65999));
  EXPECT_TRUE(may_open_feed(w, v, 66000));
  stream_ended(w, 200, 7000);
  EXPECT_TRUE(may_open_feed(w, v, 10000));
  begin(w, 20000);
  EXPECT_TRUE(w.ws_off) << "kept for the rest of this watch's life";
  // At 30000 every earlier pause has run out, so the refusals from here on come from the state or
  // the flags, not from the clock.
  for (int32_t s : {int32_t(Viewer::fresh), int32_t(Viewer::start_loaded), int32_t(Viewer::over)}) {
    v.state = s;
    EXPECT_FALSE(may_open_feed(w, v, 30000)) << s;
  }
  v.state = Viewer::catching_up;
  w.live = false;
  EXPECT_FALSE(may_open_feed(w, v, 30000));
  // Put back before the next check, so that lobby_has_no_more is the reason tested there.
  w.live = true;
  w.lobby_has_no_more = true;
  EXPECT_FALSE(may_open_feed(w, v, 30000));
}

TEST(Watching, StatusLineOnlyOnceCaughtUpAndEveryTenSeconds) {
  Watching w;
  begin(w, 0);
  w.watchers = 3;
  Viewer v;
  v.started = true;
  v.done = 600;
  v.lobby_frames = 660;
  v.hashes_matched = 4;
  v.frames_unseen = 12;
  // Being refused before caught_up does not use up the ten seconds: the next call, at the same
  // 5000, gives a line.
  EXPECT_EQ(status_line(w, v, 5000), "");
  w.caught_up = true;
  // 660 - 600 = 60 frames, shown as 1.0 s. This line also starts the ten seconds, so the next one
  // is due at 15000.
  EXPECT_EQ(status_line(w, v, 5000),
            "watching: frame 600 of the lobby's 660, 1.0 s behind, 4 of the players' hashes matched, 3 watching, "
            "12 frames run unseen");
  EXPECT_EQ(status_line(w, v, 14999), "");
  EXPECT_NE(status_line(w, v, 15000), "");
  // The largest numbers make the longest line, which must stay within 199 characters. At 30000 the
  // last line is 15 s old, so a new one is due.
  w.watchers = 2000000000;
  v.frames_unseen = ~0ull;
  v.done = v.lobby_frames = v.hashes_matched = 4000000000u;
  EXPECT_LE(status_line(w, v, 30000).size(), 199u);
}

TEST(Watching, StatusTexts) {
  struct Case {
    bool viewer;
    uint64_t watch_match;
    int32_t state;
    uint32_t done, lobby_frames;
    bool no_more;
    Status status;
    int pct;
  };
  // 333 of 1000 frames gives 33, rounded down, and 1200 of 1000 is held to 100. Catching up with
  // no lobby frames known yet reads as starting, since there is no total to take a percentage of.
  const Case cases[] = {
      {false, 0, 0, 0, 0, false, Status::looking, 0},
      {false, 7, 0, 0, 0, false, Status::getting, 0},
      {true, 7, Viewer::fresh, 0, 0, false, Status::starting, 0},
      {true, 7, Viewer::start_loaded, 0, 0, false, Status::starting, 0},
      {true, 7, Viewer::catching_up, 0, 0, false, Status::starting, 0},
      {true, 7, Viewer::catching_up, 333, 1000, false, Status::catching_up, 33},
      {true, 7, Viewer::catching_up, 1200, 1000, false, Status::catching_up, 100},
      {true, 7, Viewer::buffering, 0, 0, false, Status::buffering, 0},
      {true, 7, Viewer::playing, 0, 0, false, Status::on, 0},
      {true, 7, Viewer::over, 0, 0, false, Status::between, 0},
      {true, 7, Viewer::playing, 0, 0, true, Status::between, 0},
  };
  for (const Case& c : cases) {
    Watching w;
    begin(w, 0);
    w.watch_match = c.watch_match;
    w.lobby_has_no_more = c.no_more;
    Viewer v;
    v.state = c.state;
    v.done = c.done;
    v.lobby_frames = c.lobby_frames;
    // Starts at -1, so a 0 in the table shows that status_of sets it for every status.
    int pct = -1;
    EXPECT_EQ(status_of(w, c.viewer ? &v : nullptr, 5000, pct), c.status) << int(c.status);
    EXPECT_EQ(pct, c.pct);
  }
}

} // namespace

namespace {

// The room rules while watching a table, on hand-made room states.
TEST(WatchingRoom, LetGoAndTheThirtySecondRule) {
  struct Case {
    const char* name;
    const char* room;
    bool caught_up;
    int32_t state;
    bool no_more;
    double progress_age_ms; // since the viewer's done last changed
    bool let_go;
    uint64_t watch_match;   // after
    const char* line;
  };
  // After a let go in a PLAYING room watch_match is 0, which leaves the lobby's match 9 open to be
  // taken up. In the other rooms it becomes 9, so that match counts as already had and isn't taken
  // up again.
  const Case cases[] = {
      {"playing on", "PLAYING", true, Viewer::playing, false, 1000, false, 7, ""},
      {"stalled while playing", "PLAYING", true, Viewer::playing, false, 6001, true, 0,
       "watching WAT-CHA: no frame for 6 s: let go"},
      {"stalled, not caught up", "PLAYING", false, Viewer::playing, false, 9000, false, 7, ""},
      {"stalled, room not playing", "WAITING", true, Viewer::playing, false, 6001, true, 9,
       "watching WAT-CHA: no frame for 6 s: let go"},
      {"next pair connecting, over", "CONNECTING", false, Viewer::over, false, 100, true, 9,
       "watching WAT-CHA: the next pair connecting: the last match let go"},
      {"next pair connecting, between", "CONNECTING", false, Viewer::playing, true, 100, true, 9,
       "watching WAT-CHA: the next pair connecting: the last match let go"},
      {"next pair connecting, still playing", "CONNECTING", false, Viewer::playing, false, 100, false, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watching w;
    begin(w, 0);
    w.watch_match = 7;
    w.lobby_match = 9;
    w.caught_up = c.caught_up;
    w.lobby_has_no_more = c.no_more;
    // The frames stopped 5 s ago. Together with no_more that makes the playing viewer count as
    // between matches; without it, the last row is still playing.
    w.frames_grew_ms = 10000 - 5000;
    Viewer v;
    v.state = c.state;
    v.done = 50;
    RoomWatch r;
    // Equal to the viewer's done, so room_step sees no progress and measures the stall from
    // progress_ms. The 6 s limit is passed at 6001.
    r.progress_frames = 50;
    r.progress_ms = 10000 - c.progress_age_ms;
    const RoomStep s = room_step(w, r, &v, c.room, 10000, "WAT-CHA");
    EXPECT_EQ(s.let_go, c.let_go);
    EXPECT_FALSE(s.give_up);
    EXPECT_EQ(s.line, c.line);
    EXPECT_EQ(w.watch_match, c.watch_match);
    if (c.let_go) {
      EXPECT_FALSE(w.caught_up);
    }
  }

  // 30 s without a frame caught up while the room plays: the watch ends.
  Watching w;
  begin(w, 0);
  // RoomWatch carries the count from call to call, so one watch must pass the same object each
  // time.
  RoomWatch r;
  Viewer v;
  v.state = Viewer::catching_up;
  v.done = 120;
  v.lobby_frames = 900;
  EXPECT_FALSE(room_step(w, r, &v, "PLAYING", 1000, "WAT-CHA").give_up); // starts the count
  // Exactly 30 s after the start at 1000 is still allowed; one millisecond more gives up.
  EXPECT_FALSE(room_step(w, r, &v, "PLAYING", 31000, "WAT-CHA").give_up);
  RoomStep s = room_step(w, r, &v, "PLAYING", 31001, "WAT-CHA");
  EXPECT_TRUE(s.give_up);
  EXPECT_EQ(s.line, "watching WAT-CHA: no frame caught up in 30 s (at frame 120 of the lobby's 900): let go");
  // Any change starts it again: a frame, the room not playing, caught up.
  RoomWatch again;
  EXPECT_FALSE(room_step(w, again, nullptr, "PLAYING", 0, "WAT-CHA").give_up);
  // WAITING moves the start of the count to 20000. The call at 40000 is therefore only 20 s in,
  // and 50001 is 30001 ms in and gives up.
  EXPECT_FALSE(room_step(w, again, nullptr, "WAITING", 20000, "WAT-CHA").give_up);
  EXPECT_FALSE(room_step(w, again, nullptr, "PLAYING", 40000, "WAT-CHA").give_up);
  s = room_step(w, again, nullptr, "PLAYING", 50001, "WAT-CHA");
  EXPECT_TRUE(s.give_up);
  EXPECT_EQ(s.line, "watching WAT-CHA: no frame caught up in 30 s (no match had): let go");
  w.caught_up = true;
  // Being caught up stops the rule, even 70 s after the count last started.
  EXPECT_FALSE(room_step(w, again, nullptr, "PLAYING", 90000, "WAT-CHA").give_up);
}

} // namespace
