// The swatch worker on fake previews and a clock that runs when slept on:
// the page's calls and their queues, job order and preemption, timeouts,
// a failed preview, a thread that cannot be made, and a game change while
// a job is rendering.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <system_error>

#include "tests/ui/cards/swatch_fake.h"
#include "ui/cards/swatches.h"

namespace {

using qv::FakePort;
using qv::SwatchScene;
using qv::SwatchView;
using swatches::Book;
using Under = swatches::Book::Under;

// Slot 0's choice 8 changes every pixel, so slot 0 gets a colour.
SwatchScene plain(const SwatchView& v) {
    SwatchScene s;
    // Pixels keep red in the low byte, so 0x402010 is red 16, green 32, blue 64. As a swatch
    // colour, with red on top, the same values read 0x102040, which the tests below expect.
    s.frame = qv::flat(8, 8, 0x402010);
    // The check on slot 1 leaves out the renders that give every slot the same choice; those stay
    // flat, so each choice yields the same colour. Adding 60 lifts red from 16 to 76 without a
    // carry into green.
    if (v.look.colours[0] == 8 && !v.look.colours[1])
        for (auto& p : s.frame.pixels) p += 60;
    return s;
}

// Waits on another thread's progress; the bound only keeps a broken build
// from hanging.
template <class F>
bool until(F f) {
    // The pauses are real time, not the fake clock's, and add up to at least 20 seconds. The
    // condition runs on the test thread, so it has to take the locks for whatever it reads.
    for (int i = 0; i < 20000; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Time that never passes: only a stop or the frame ends a wait.
swatches::Clock still_clock() {
    // The reported time stays 0, so a timeout measured on it cannot expire. The sleep is a real
    // 100 microseconds, which keeps a waiting worker from spinning.
    return {[] { return int64_t(0); }, [](int64_t) { std::this_thread::sleep_for(std::chrono::microseconds(100)); }};
}

// A book wired to fake previews and a fake clock. The clock's functions point into `time`, which
// is therefore declared before `book` and destroyed after it.
struct Worker {
    qv::FakeClock time;
    std::unique_ptr<Book> book = std::make_unique<Book>();
    std::mutex m;
    // Borrowed pointers: each port belongs to whoever received it from make_port, so an entry is
    // good only while that owner keeps it.
    std::vector<FakePort*> ports;
    std::function<SwatchScene(const SwatchView&)> script = plain;
    std::function<bool(const SwatchView&)> hold;
    bool fail = false;

    explicit Worker(bool hair_eyes = false) {
        naomi2::init_look_tables();
        book->clock = time.clock();
        book->has_hair_eyes = hair_eyes;
        // Runs when a preview is needed and copies script, hold and fail into the new port. Set
        // them before the first call that queues work; a later change does not reach a port
        // already made.
        book->make_port = [this] {
            auto p = std::make_unique<FakePort>();
            p->script = script;
            p->hold = hold;
            p->fail = fail;
            std::lock_guard<std::mutex> l(m);
            ports.push_back(p.get());
            return std::unique_ptr<swatches::PreviewPort>(std::move(p));
        };
    }
    // The fighters of the looks handed to the preview, in order.
    std::vector<int> fighters() {
        // The list lock is taken first, then the port's own, since the worker may be adding a look
        // meanwhile. Only the first port is read, and the result is empty until one exists, so a
        // non-empty answer means that a render has been asked for.
        std::lock_guard<std::mutex> l(m);
        std::vector<int> out;
        if (ports.empty()) return out;
        std::lock_guard<std::mutex> pl(ports[0]->m);
        for (const auto& r : ports[0]->renders) out.push_back(r.fighter);
        return out;
    }
    // Keys are twice the fighter plus the costume's side: fighter 3 costume 0 is 6, fighter 7
    // costume 1 is 15. A provisional set does not count as complete.
    bool complete(int key) {
        std::lock_guard<std::mutex> l(book->mutex);
        auto it = book->sets.find(key);
        return it != book->sets.end() && !it->second.provisional;
    }
    bool idle() {
        // The four queues and the busy flag are read under one lock, so the answer describes a
        // single moment.
        std::lock_guard<std::mutex> l(book->mutex);
        return book->requests.empty() && book->item_requests.empty() && book->background.empty() &&
               book->background_items.empty() && !book->busy;
    }
    void no_thread() {
        // A default-made thread has no body to run and is not joinable. Queued work thus stays
        // where the page calls put it, and the test can read the book without locking.
        book->spawn = [](std::function<void()>) { return std::thread(); };
    }
};

// One job hands over many looks of the same fighter, so runs are folded into one entry: 5 5 1 1 5
// becomes 5 1 5. A fighter that comes back later is listed again, which is how a restarted job
// shows.
std::vector<int> firsts(const std::vector<int>& seq) {
    std::vector<int> out;
    for (int f : seq)
        if (out.empty() || out.back() != f) out.push_back(f);
    return out;
}

naomi2::Vf4Look worn(uint8_t head, uint8_t face, uint32_t hair_rgb) {
    naomi2::Vf4Look l{};
    l.items[0] = head;
    l.items[1] = face;
    l.hair_rgb = hair_rgb;
    return l;
}

TEST(SwatchWorker, PageCallsAndTheirQueues) {
    Worker w(true);
    w.no_thread();
    Book& b = *w.book;
    swatches::Set done;
    done.slots[1][0] = 0x123456;
    b.sets[6] = done;
    b.sets[8].provisional = true;
    b.sets[8].slots[0][0] = 0x654321;

    swatches::Set out;
    EXPECT_TRUE(swatches::swatches_start(b, 3, 0, out));  // complete: at once, nothing queued
    EXPECT_EQ(out.slots[1][0], 0x123456);
    EXPECT_TRUE(b.requests.empty());
    EXPECT_TRUE(swatches::swatches_start(b, 4, 2, out));  // provisional: its data, and queued
    EXPECT_EQ(out.slots[0][0], 0x654321);
    EXPECT_EQ(b.wanted, 8);
    // Each new key goes to the front: 1, then 3, then 5, ahead of the 8 already waiting.
    for (int f : {0, 1, 2}) EXPECT_FALSE(swatches::swatches_start(b, f, 1, out));
    EXPECT_EQ(b.requests, (std::deque<int>{5, 3, 1, 8}));
    // Asking again moves key 1 to the front instead of adding it twice.
    EXPECT_FALSE(swatches::swatches_start(b, 0, 1, out));
    EXPECT_EQ(b.requests, (std::deque<int>{1, 5, 3, 8}));
    b.busy = true;
    // Key 20 is fighter 10 costume 0, the set asked for next. As the current job it is not queued
    // again, so the four entries remain.
    b.current = 20;
    EXPECT_FALSE(swatches::swatches_start(b, 10, 0, out));  // rendering right now
    EXPECT_EQ(b.requests.size(), 4u);
    b.busy = false;

    // Item jobs: only with an own hair or eye colour, head then face, nine
    // asked leave the eight newest.
    b.sets[6].unders[5];
    // A hair colour of 0 means no colour of its own, so neither item is queued.
    swatches::swatches_queue_items(b, 3, 0, worn(5, 9, 0));
    EXPECT_TRUE(b.item_requests.empty());
    // Head item 5 already has an entry in the set, made just above, and is skipped. Face items are
    // numbered from 256, so face 9 becomes 265.
    swatches::swatches_queue_items(b, 3, 0, worn(5, 9, naomi2::kLookColourSet));
    EXPECT_EQ(b.item_requests, (std::deque<Under>{{6, 256 + 9}}));
    // These eight bring the total asked to nine. The oldest, face 9 of key 6, falls off the back,
    // leaving head items 8 down to 1; face 0 is no item and adds nothing.
    for (int i = 1; i <= 8; ++i) swatches::swatches_queue_items(b, 7, 1, worn(uint8_t(i), 0, 0x1000001));
    ASSERT_EQ(b.item_requests.size(), 8u);
    EXPECT_EQ(b.item_requests.front(), (Under{15, 8}));
    EXPECT_EQ(b.item_requests.back(), (Under{15, 1}));

    swatches::swatches_queue_start(b, {4, 2}, {{2, 3}});
    EXPECT_EQ(b.background, (std::deque<int>{4, 2}));
    EXPECT_EQ(b.background_items.size(), 1u);
    EXPECT_FALSE(b.background_cancelled);
    // Two empty lists cancel the background work, where the call before, with work in it, left the
    // flag false.
    swatches::swatches_queue_start(b, {}, {});
    EXPECT_TRUE(b.background_cancelled);
    swatches::swatches_warm_up(b);
    EXPECT_TRUE(b.keep_preview);

    // Without hair and eye support, item jobs are dropped whether the page or the background list
    // asks for them.
    Worker plain_version(false);
    plain_version.no_thread();
    swatches::swatches_queue_items(*plain_version.book, 3, 0, worn(5, 9, naomi2::kLookColourSet));
    swatches::swatches_queue_start(*plain_version.book, {}, {{2, 3}});
    EXPECT_TRUE(plain_version.book->item_requests.empty());
    EXPECT_TRUE(plain_version.book->background_items.empty());
}

TEST(SwatchWorker, NoWorkerWhenTheThreadCannotBeMade) {
    Worker w(true);
    w.book->spawn = [](std::function<void()>) -> std::thread {
        // The same exception type that the std::thread constructor throws when the system cannot
        // start a thread.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    swatches::Set out;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(EXPECT_FALSE(swatches::swatches_start(*w.book, 1, 0, out)));
    EXPECT_NO_THROW(swatches::swatches_queue_items(*w.book, 1, 0, worn(2, 0, naomi2::kLookColourSet)));
    EXPECT_NO_THROW(swatches::swatches_queue_start(*w.book, {3}, {}));
    EXPECT_NO_THROW(swatches::swatches_warm_up(*w.book));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("swatches: no worker ("), std::string::npos) << log;
    EXPECT_FALSE(w.book->worker.joinable());
    // Key 2 is the page's request for fighter 1 costume 0. The background key 3 is not in this
    // queue.
    EXPECT_EQ(w.book->requests, (std::deque<int>{2}));  // kept for a later try
}

// Starts the worker only when the gate opens.
struct Gate {
    std::promise<void> open;
    // Shared because the lambda below is stored in a std::function, which needs a copyable
    // callable; a plain future can only be moved.
    std::shared_future<void> opened = open.get_future().share();
    void hold(Book& b) {
        b.spawn = [f = opened](std::function<void()> body) {
            return std::thread([f, body] {
                f.wait();
                body();
            });
        };
    }
};

TEST(SwatchWorker, TheNewestRequestIsServedFirst) {
    Worker w;
    Gate gate;
    gate.hold(*w.book);
    swatches::Set out;
    testing::internal::CaptureStderr();
    // With the gate shut, all three requests are queued before any is served. The queue then reads
    // 4, 2, 0, hence fighters 2, 1, 0 in the renders.
    for (int f : {0, 1, 2}) swatches::swatches_start(*w.book, f, 0, out);
    gate.open.set_value();
    // A set shows complete before its colours are applied and the
    // generation moves: wait for the third generation too.
    ASSERT_TRUE(until([&] {
        return w.complete(0) && w.complete(2) && w.complete(4) && w.book->generation.load() >= 3;
    }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(firsts(w.fighters()), (std::vector<int>{2, 1, 0}));
    EXPECT_NE(log.find("swatches: fighter 2 costume 0 made in "), std::string::npos) << log;
    EXPECT_EQ(naomi2::swatch_colours[2][0][0].load(), 0x102040);
    EXPECT_EQ(w.book->generation.load(), 3u);
}

TEST(SwatchWorker, PageRequestsPreemptBackgroundWork) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "background cancelled" : "page request");
        Worker w;
        std::atomic<bool> release{false};
        // Frames of fighter 5, the background set with key 10, are withheld until release; other
        // fighters' frames come at once.
        w.hold = [&](const SwatchView& v) { return v.fighter != 5 || release.load(); };
        swatches::swatches_queue_start(*w.book, {10}, {});
        // Waits for the background job to have asked for a render, so that what follows interrupts
        // a running job and not a queued one.
        ASSERT_TRUE(until([&] { return !w.fighters().empty(); }));
        swatches::Set out;
        if (cancel) {
            swatches::swatches_queue_start(*w.book, {}, {});
            ASSERT_TRUE(until([&] { return w.idle(); }));
            // Released only once the worker is idle, so the cancelled job must have ended without
            // its frame.
            release = true;
            swatches::swatches_start(*w.book, 1, 0, out);
            ASSERT_TRUE(until([&] { return w.complete(2); }));
            EXPECT_FALSE(w.complete(10));
            EXPECT_EQ(firsts(w.fighters()), (std::vector<int>{5, 1}));
        } else {
            swatches::swatches_start(*w.book, 1, 0, out);
            ASSERT_TRUE(until([&] { return w.complete(2); }));
            release = true;
            ASSERT_TRUE(until([&] { return w.complete(10); }));
            // The second 5 is the interrupted background job starting over after the page's set.
            EXPECT_EQ(firsts(w.fighters()), (std::vector<int>{5, 1, 5}));
        }
    }
}

TEST(SwatchWorker, ItemJobsWaitForTheirSet) {
    Worker w(true);
    testing::internal::CaptureStderr();
    swatches::swatches_queue_items(*w.book, 3, 0, worn(5, 0, naomi2::kLookColourSet));
    ASSERT_TRUE(until([&] {
        std::lock_guard<std::mutex> l(w.book->mutex);
        // The count comes first so that indexing never creates set 6 as a side effect of polling.
        return w.book->sets.count(6) && w.book->sets[6].unders.count(5) && !w.book->busy;
    }));
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t set = log.find("swatches: fighter 3 costume 0 made in");
    const size_t item = log.find("swatches: fighter 3 costume 0 (item 5 on the head) made in");
    EXPECT_NE(set, std::string::npos) << log;
    EXPECT_NE(item, std::string::npos) << log;
    EXPECT_LT(set, item);
    EXPECT_TRUE(w.complete(6));
}

TEST(SwatchWorker, GivenUpRendersDropTheirJobs) {
    struct Case {
        const char* what;
        bool fail;
    };
    for (const Case c : {Case{"a render that never comes", false}, Case{"a preview that failed", true}}) {
        SCOPED_TRACE(c.what);
        Worker w(true);
        w.fail = c.fail;
        // Fighter 3 covers the set with key 6 and both item jobs on it; fighter 0 still renders.
        if (!c.fail) w.hold = [](const SwatchView& v) { return v.fighter != 3; };
        swatches::swatches_queue_items(*w.book, 3, 0, worn(5, 7, naomi2::kLookColourSet));
        swatches::swatches_queue_start(*w.book, {6, 0}, {{6, 9}});
        // A failed preview completes nothing, so that case waits for the queues to drain. In the
        // other, a complete key 0 shows that the worker got past the renders that never came.
        ASSERT_TRUE(until([&] { return c.fail ? w.idle() && w.fighters().size() >= 3 : w.complete(0); }));
        // Declared after the worker fixture, so the mutex is released before the book holding it
        // is destroyed.
        std::lock_guard<std::mutex> l(w.book->mutex);
        EXPECT_FALSE(w.book->sets.count(6));
        EXPECT_EQ(w.book->sets.count(0), c.fail ? 0u : 1u);
        EXPECT_TRUE(w.book->item_requests.empty());
        EXPECT_TRUE(w.book->background_items.empty());
    }
}

TEST(SwatchWorker, DestroyingTheBookEndsARender) {
    Worker w;
    w.hold = [](const SwatchView&) { return false; };
    w.book->clock = still_clock();
    swatches::Set out;
    swatches::swatches_start(*w.book, 4, 1, out);
    ASSERT_TRUE(until([&] { return !w.fighters().empty(); }));
    // With frames refused and the clock still, only the stop can end the render; without it this
    // line would hang.
    w.book.reset();  // joins the worker, which gives the render up
    EXPECT_FALSE(w.book);
}

TEST(SwatchWorker, AGameChangeDuringAJobKeepsItsResultsOut) {
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("qv_swatch_change_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "swatches.txt").string();
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);

    naomi2::init_look_tables();
    naomi2::set_swatch_colour(9, 1, 3, 0x123);  // so that emptying the tables is seen
    // Taken after the colour is set, so the next change of this count is the emptying of the
    // tables.
    const uint64_t before = naomi2::swatch_generation.load();
    auto old = std::make_unique<Book>();
    std::atomic<bool> ended{false};
    old->spawn = [&](std::function<void()> body) {
        return std::thread([&ended, body] {
            body();
            ended = true;
        });
    };
    // Time stands still here, so only a stop or the emptied tables let the
    // job's last render end.
    old->clock = still_clock();
    // Written by the worker's thread in make_port and polled by the test's, hence atomic.
    std::atomic<FakePort*> port{nullptr};
    old->make_port = [&] {
        auto p = std::make_unique<FakePort>();
        p->script = plain;
        p->hold = [before](const SwatchView& v) {
            // Choice 15 in slot 0 is held until the generation moves. The job is then one frame
            // from finishing when the game changes, the moment at which its results could land in
            // the emptied tables.
            return v.look.colours[0] != 15 || naomi2::swatch_generation.load() != before;
        };
        port = p.get();
        return std::unique_ptr<swatches::PreviewPort>(std::move(p));
    };
    swatches::Set out;
    swatches::swatches_start(*old, 2, 1, out);
    ASSERT_TRUE(until([&] {
        FakePort* p = port.load();
        if (!p) return false;
        std::lock_guard<std::mutex> l(p->m);
        return !p->renders.empty() && p->renders.back().look.colours[0] == 15;
    }));
    // The file is read once the old worker has either stored its job or
    // ended; a FIFO there is not read (nor waited on).
    std::string made_for = "/roms/old.zip";
    uint64_t seen = 3;
    swatches::FileRequest q;
    q.facts = {true, 16, false};
    q.owner = &old;
    q.made_for = &made_for;
    q.game_path = "/roms/new.zip";
    q.game_folder = dir.string();
    q.last_seen = &seen;
    // Gives the old worker time to do its worst: it returns when that thread has ended or a colour
    // of fighter 2 costume 1 has appeared. The check for -1 below tells the two apart.
    q.cleared = [&] { until([&] { return ended.load() || naomi2::swatch_colours[2][1][0].load() != -1; }); };
    testing::internal::CaptureStderr();
    swatches::read_swatch_file(q);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(file + " is not a regular file"), std::string::npos) << log;
    EXPECT_EQ(naomi2::swatch_colours[2][1][0].load(), -1);
    EXPECT_EQ(old->game_path, "/roms/new.zip");
    std::filesystem::remove_all(dir);
}

}  // namespace

// The worker's stores into the game's tables while the game thread reads
// them as the look recolouring does (the colours bare, the masks under the
// looks mutex), with page calls coming in on this thread.
TEST(SwatchWorker, SetsReachTheGameTablesWhileTheGameReadsThem) {
    Worker w;
    w.script = [](const SwatchView& v) {
        SwatchScene s = plain(v);
        // Slot 0's choice 8 swaps texture 1 for texture 2, so texture 1 is masked for slot 0, with
        // one mask entry for each of its 4 x 4 texels.
        s.textures.push_back(qv::solid(v.look.colours[0] == 8 ? 2 : 1, 4, 4, 0xFF00FF00u));
        return s;
    };
    std::atomic<bool> done{false};
    std::atomic<uint64_t> seen{0};
    std::thread game([&] {
        while (!done) {
            for (int f = 0; f < 4; ++f) {
                // Bits 0 to 3 record a colour seen for each fighter, bits 4 to 7 a mask. Fighter 2
                // sets 4 and 64, and all eight bits make 0xFF.
                if (naomi2::swatch_colours[f][0][0].load() != -1) seen.fetch_or(1u << f);
                std::lock_guard<std::mutex> lock(naomi2::looks_mutex);
                // The slots' masks start at index 2, so this is slot 0's list.
                for (const auto& m : naomi2::swatch_masks[f][0][2])
                    if (m->hash == 1 && m->mask.size() == 16) seen.fetch_or(16u << f);
            }
            std::this_thread::yield();
        }
    });
    swatches::swatches_queue_start(*w.book, {0, 2, 4, 6}, {});
    swatches::Set out;
    for (int round = 0; round < 50; ++round)
        for (int f = 0; f < 4; ++f) {
            swatches::swatches_start(*w.book, f, 0, out);
            // This worker has no hair and eye support, so the call queues no item job; it only
            // adds a page call alongside the worker.
            swatches::swatches_queue_items(*w.book, f, 0, worn(3, 0, 0x01102030));
        }
    const bool all = until([&] { return w.complete(0) && w.complete(2) && w.complete(4) && w.complete(6); });
    // Complete sets alone are not enough, as the tables are filled after that; the reading thread
    // must have seen each fighter's colour and mask.
    ASSERT_TRUE(until([&] { return seen.load() == 0xFFu; }));
    done = true;
    game.join();
    ASSERT_TRUE(all);
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(naomi2::swatch_colours[f][0][0].load(), 0x102040) << f;
        std::lock_guard<std::mutex> lock(naomi2::looks_mutex);
        // Exactly one mask, however often the page asked for the set.
        ASSERT_EQ(naomi2::swatch_masks[f][0][2].size(), 1u) << f;
    }
}
