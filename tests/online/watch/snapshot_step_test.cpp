// The per-field step and a snapshot job in a running match: a job still
// reading the ring slot that the next frame reuses is stopped before that
// frame runs, and a new job starts at the next field without the gap.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/online/match_pair.h"
#include "tests/online/wait.h"

namespace {

using qv::online_test::Pair;

TEST(SnapshotStep, AJobStillCopyingIsStoppedBeforeItsSlotIsReused) {
    Pair pair;
    for (auto* p : {&pair.host, &pair.guest})
        p->game.version = 1;
    ASSERT_TRUE(pair.start());
    // Published; nothing listens there, so the pushes only fail.
    pair.host.online.lobby_base = "http://127.0.0.1:1";
    pair.host.online.watch_code = "STEPSS";
    pair.host.online.watch_key = std::string(32, 'i');
    ASSERT_TRUE(pair.run_frames(200, 30000));
    ASSERT_TRUE(pair.host.online.watch_publish.on);
    Online& o = pair.host.online;
    vfnet::Session& session = *o.session;
    vfnet::watch::Snapper& s = o.watch_snapper;
    // A job that copies until it is told to stop, as a long copy would.
    auto job = std::make_shared<vfnet::watch::Snapper::Job>();
    s.state = 1;
    s.job = job;
    s.snap_frame = session.frame - 1;
    s.ring_span = std::uint32_t(session.snapshots.size());
    s.last_job_ms = qv::net::virtual_now_ms;
    const std::uint32_t reused_at = s.snap_frame + s.ring_span;
    std::atomic<std::int64_t> frame_at_stop{-1};
    std::thread copier([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!job->cancel.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        // The main thread waits in the step meanwhile.
        frame_at_stop = job->cancel.load() ? std::int64_t(session.frame) : -2;
        job->copying = false;
    });
    const bool stopped = pair.run_frames(reused_at + 1, 30000);
    copier.join();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(frame_at_stop.load(), std::int64_t(reused_at)) << "stopped before the frame that reuses the slot";
    EXPECT_GE(s.wait_ms, 0);
    // The next field started a new job from a newer frame, without the gap.
    ASSERT_TRUE(qvtest::wait_until([&] {
        pair.pass();
        return s.state != 0 && s.job != job;
    }));
    EXPECT_GT(s.snap_frame, reused_at - s.ring_span);
    EXPECT_GE(s.last_job_ms, qv::net::virtual_now_ms - 1000);
    pair.host.online.stop();
    pair.guest.online.stop();
    EXPECT_TRUE(qvtest::online_threads_gone());
}

}  // namespace
