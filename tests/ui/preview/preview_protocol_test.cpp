#include "ui/preview/preview.h"
#include "ui/preview/preview_impl.h"

#include "preview_fake.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using vf4test::FakeMachine;

// Starts `p` on a fake game; the fake stays reachable through the result
// while the preview lives.
FakeMachine* start(vf4preview::Preview& p, const std::function<void(FakeMachine&)>& setup = {}) {
    auto fake = std::make_unique<FakeMachine>();
    FakeMachine* raw = fake.get();
    raw->working = [&p] { return p.impl->drawing == 0; };
    if (setup)
        setup(*raw);
    auto holder = std::make_shared<std::unique_ptr<FakeMachine>>(std::move(fake));
    p.start("/x/vf4evoct.zip", [holder](const std::string&, vf4preview::Version& v, std::string&) {
        v = vf4preview::Version{vf4test::kWordA, vf4test::kStage, 0, vf4test::kScene, -1, vf4test::kBlock, false, vf4test::kTable, vf4test::kIndex};
        std::unique_ptr<vf4preview::Machine> m = std::move(*holder);
        return m;
    });
    return raw;
}

// Stops the thread so its own fields can be read.
void halt(vf4preview::Preview& p) {
    {
        std::lock_guard<std::mutex> lock(p.impl->mutex);
        p.impl->stop = 1;
    }
    p.impl->wake.notify_all();
    p.impl->thread.join();
}

void wait_ready(vf4preview::Preview& p, FakeMachine* f, uint64_t request) {
    // 3 stays from the request before until the thread takes this one.
    f->wait([&] { return p.taken() == request && p.state.load() == 3; });
}

TEST(PreviewProtocol, SetLookEquality) {
    vf4preview::Preview p;
    EXPECT_EQ(p.impl->request, 1u);
    EXPECT_EQ(p.impl->taken, 0u);
    naomi2::Vf4Look plain{};
    // Nothing taken yet: even an equal look is a new request.
    EXPECT_EQ(p.set_look(0, 0, plain), 2u);
    p.impl->taken = 2;
    EXPECT_EQ(p.set_look(0, 0, plain), 2u);
    EXPECT_EQ(p.set_look(0, 1, plain), 3u);
    p.impl->taken = 3;
    naomi2::Vf4Look own{};
    own.own_rgb[2] = 0x01102030;
    EXPECT_EQ(p.set_look(0, 1, own), 4u);
    p.impl->taken = 4;
    EXPECT_EQ(p.set_look(0, 1, own), 4u);
    naomi2::swatch_generation.fetch_add(1);
    EXPECT_EQ(p.set_look(0, 1, own), 5u);  // own colours must be applied again
    p.impl->taken = 5;
    naomi2::swatch_generation.fetch_add(1);
    own.own_rgb[2] = 0;
    EXPECT_EQ(p.set_look(0, 1, own), 6u);
    p.impl->taken = 6;
    naomi2::swatch_generation.fetch_add(1);
    EXPECT_EQ(p.set_look(0, 1, own), 6u);  // no own colours: the generation does not matter
    p.set_stage(-1);
    EXPECT_EQ(p.impl->request, 6u);
    p.set_stage(4);
    EXPECT_EQ(p.impl->request, 7u);
}

TEST(PreviewProtocol, FirstRequestReachesReadyWithItemLists) {
    vf4preview::Preview p;
    FakeMachine* f = start(p);
    wait_ready(p, f, 1);
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(p.ready_picture(1, px, w, h));
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(p.item_list(3, 2), (std::vector<uint8_t>{3, 2}));
    EXPECT_TRUE(p.item_list(16, 0).empty());
    f->wait([&] { return p.take_due_picture(INT64_MAX); });
    halt(p);
    EXPECT_EQ(p.impl->loading_fighter, 0);
    EXPECT_GE(p.impl->settle_fields, 160u);
    EXPECT_EQ(p.impl->short_way[0].fighter, 0);  // filled on the first full run
}

TEST(PreviewProtocol, ColourShortcutAtTheByteLimit) {
    struct Case {
        uint32_t paint;
        bool shortcut;
    } cases[] = {{0x40000, true}, {0x40001, false}};
    for (const Case& c : cases) {
        vf4preview::Preview p;
        FakeMachine* f = start(p, [&](FakeMachine& m) { m.paint_bytes = c.paint; });
        wait_ready(p, f, 1);
        const uint32_t before = f->fight_fields_working.load();
        naomi2::Vf4Look look{};
        look.colours[0] = 5;
        ASSERT_EQ(p.set_look(0, 0, look), 2u);
        wait_ready(p, f, 2);
        std::vector<uint32_t> px;
        uint32_t w, h;
        ASSERT_TRUE(p.ready_picture(2, px, w, h));
        EXPECT_EQ(px[0], 6u) << c.paint;  // painted from the new colour
        EXPECT_EQ(f->fight_fields_working.load() == before, c.shortcut) << c.paint;
        halt(p);
        EXPECT_EQ(p.impl->slow_parts.count(0), c.shortcut ? 0u : 1u) << c.paint;
    }
}

// A loading that goes straight into the fight, with no screen between,
// still gives the settling length, so a colour change runs no fight field.
TEST(PreviewProtocol, LoadingStraightIntoTheFightStillTakesTheShortcut) {
    vf4preview::Preview p;
    FakeMachine* f = start(p, [](FakeMachine& m) { m.versus_screen = false; });
    wait_ready(p, f, 1);
    const uint32_t before = f->fight_fields_working.load();
    naomi2::Vf4Look look{};
    look.colours[1] = 3;
    ASSERT_EQ(p.set_look(0, 0, look), 2u);
    wait_ready(p, f, 2);
    EXPECT_EQ(f->fight_fields_working.load(), before);
    halt(p);
    EXPECT_GE(p.impl->settle_fields, 160u);
}

// The shown fight ends: the fight's snapshot is loaded again and shown
// from the same field, its pictures six fields later.
TEST(PreviewProtocol, AFightsEndReloadsReady) {
    vf4preview::Preview p;
    FakeMachine* f = start(p, [](FakeMachine& m) { m.fight_length = 80; });
    wait_ready(p, f, 1);
    const int loads = f->loads.load();
    const uint32_t at = f->fields_run.load();
    // 80 fields of fight, 45 of them before Ready: two ends within 100.
    f->wait([&] { return f->fields_run.load() >= at + 100; });
    halt(p);
    EXPECT_GE(f->loads.load(), loads + 2);
    EXPECT_EQ(p.state.load(), 3);
    EXPECT_LE(p.impl->field_count, p.impl->ready_field + 40);
    EXPECT_EQ(p.impl->first_drawn_field, p.impl->ready_field + 6);
}

// Idle, the thread runs no field; woken, it paces from the wake and does
// not run the fields it missed.
TEST(PreviewProtocol, IdleStopsFieldsAndPacingResumesFromTheWake) {
    vf4preview::Preview p;
    // A fight that does not end while the test looks.
    FakeMachine* f = start(p, [](FakeMachine& m) { m.fight_length = 1000000; });
    wait_ready(p, f, 1);
    p.set_shown(true);
    f->wait([&] {
        std::lock_guard<std::mutex> lock(p.impl->mutex);
        return p.impl->idle_waits == 1;
    });
    const uint32_t idle_at = f->fields_run.load();
    const int64_t wake = f->now.fetch_add(10000000000) + 10000000000;  // ten seconds idle
    EXPECT_EQ(f->fields_run.load(), idle_at);
    p.set_shown(false);
    f->wait([&] { return f->fields_run.load() >= idle_at + 3; });
    halt(p);
    ASSERT_GE(f->field_starts.size(), size_t{idle_at} + 3);
    EXPECT_EQ(f->field_starts[idle_at], wake);
    EXPECT_EQ(f->field_starts[idle_at + 1], wake + vf4preview::kFieldNs);
    EXPECT_EQ(f->field_starts[idle_at + 2], wake + 2 * vf4preview::kFieldNs);
}

// The owner's stop ends the thread within one field, wherever it is: at
// most the field under way when it came ends after it.
TEST(PreviewProtocol, StopWithinAField) {
    struct Case {
        const char* where;
        uint32_t field;       // the field held until the stop has come
        bool colour_request;  // after the first Ready, a colour alone (the shortcut's fields)
    } cases[] = {{"booting", 100, false},
                 {"driving to the fight", 950, false},
                 {"the last fields before Ready", 1120, false},
                 {"showing", 1400, false},
                 {"the colour shortcut", 0, true}};
    for (const Case& c : cases) {
        auto fields = std::make_shared<std::atomic<uint32_t>>(0);
        auto after_stop = std::make_shared<std::atomic<uint32_t>>(0);
        auto held = std::make_shared<std::atomic<bool>>(false);
        auto p = std::make_unique<vf4preview::Preview>();
        vf4preview::Preview* raw = p.get();
        FakeMachine* f = start(*p, [=](FakeMachine& m) {
            m.on_field = [=](FakeMachine&) {
                const uint32_t n = fields->fetch_add(1) + 1;
                bool hold = false;
                for (;;) {
                    std::lock_guard<std::mutex> lock(raw->impl->mutex);
                    if (raw->impl->stop) {
                        after_stop->fetch_add(1);
                        break;
                    }
                    hold = hold || (c.colour_request ? raw->impl->taken == 2 && !held->load() : n == c.field);
                    if (!hold)
                        break;
                    held->store(true);
                }
            };
        });
        if (c.colour_request) {
            wait_ready(*p, f, 1);
            naomi2::Vf4Look look{};
            look.colours[2] = 4;
            p->set_look(0, 0, look);
        }
        while (!held->load())
            std::this_thread::yield();
        p.reset();
        EXPECT_LE(after_stop->load(), 1u) << c.where;
    }
}

TEST(PreviewProtocol, ItemChangeRestartsFromTheLoading) {
    vf4preview::Preview p;
    p.impl->test_log = 1;
    FakeMachine* f = start(p);
    wait_ready(p, f, 1);
    testing::internal::CaptureStderr();
    naomi2::Vf4Look look{};
    look.items[0] = 2;
    p.set_look(0, 0, look);
    wait_ready(p, f, 2);
    halt(p);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(test) preview: to Ready from the loading in"),
              std::string::npos);
}

TEST(PreviewProtocol, ShortWayProvedUsedAndRefused) {
    for (bool leak : {false, true}) {
        vf4preview::Preview p;
        p.impl->test_log = 1;
        FakeMachine* f = start(p, [&](FakeMachine& m) { m.leak_in_loading = leak; });
        wait_ready(p, f, 1);
        p.set_look(1, 0, {});
        wait_ready(p, f, 2);
        testing::internal::CaptureStderr();
        p.set_look(2, 0, {});
        wait_ready(p, f, 3);
        const std::string log = testing::internal::GetCapturedStderr();
        halt(p);
        EXPECT_EQ(p.impl->short_way[0].valid, leak ? 0 : 1) << leak;
        EXPECT_EQ(p.impl->short_way[0].refused, leak ? 1 : 0) << leak;
        EXPECT_EQ(log.find("the short way") != std::string::npos, !leak) << log;
        EXPECT_EQ(p.impl->loading_fighter, 2);
        EXPECT_EQ(f->ram_[0x5000], 2);
    }
}

TEST(PreviewProtocol, StageChangeIsANewRequest) {
    vf4preview::Preview p;
    // The game's stage word, read on the preview thread after each field.
    std::atomic<uint32_t> stage{99};
    FakeMachine* f = start(p, [&](FakeMachine& m) {
        m.on_field = [&](FakeMachine& g) { stage.store(g.get32(vf4test::kStage)); };
    });
    wait_ready(p, f, 1);
    EXPECT_EQ(stage.load(), 0u);  // -1 leaves the game's own
    p.set_stage(7);
    wait_ready(p, f, 2);
    f->wait([&] { return stage.load() == 7; });
    halt(p);
}

TEST(PreviewProtocol, ReadyTimesOutThenANewRequestWorksAgain) {
    vf4preview::Preview p;
    // Seen on the preview thread: a fast thread can pass through state 2
    // between two looks from the test.
    std::atomic<bool> saw_loading{false};
    FakeMachine* f = start(p, [&](FakeMachine& m) { m.on_field = [&](FakeMachine& g) {
                                                       if (p.state.load() == 2)
                                                           saw_loading = true;
                                                       if (g.get32(vf4test::kScene) == 0)
                                                           g.put32(vf4test::kLoadLeft, 1000);
                                                   }; });
    f->wait([&] { return p.state.load() == 4; });
    saw_loading = false;
    p.set_look(3, 0, {});
    f->wait([&] { return saw_loading.load(); });
    f->wait([&] { return p.state.load() == 4; });
    halt(p);
    EXPECT_TRUE(p.impl->loading_snapshot.empty());
}

TEST(PreviewProtocol, FailedLoadResetsAndRetakesTheRequest) {
    struct Case {
        int failures;
        int32_t state;
    } cases[] = {{1, 3}, {2, 4}};
    for (const Case& c : cases) {
        vf4preview::Preview p;
        std::atomic<int> arm{0};
        FakeMachine* f = start(p, [&](FakeMachine& m) {
            // Moved on the preview thread, between two fields.
            m.on_field = [&](FakeMachine& g) {
                if (int n = arm.exchange(0))
                    g.fail_loads = n;
            };
        });
        wait_ready(p, f, 1);
        naomi2::Vf4Look look{};
        look.items[1] = 3;
        arm = c.failures;
        f->wait([&] { return arm.load() == 0; });
        p.set_look(0, 0, look);
        if (c.state == 3) {
            // A half-restored board would run on to a picture as well.
            wait_ready(p, f, 2);
            halt(p);
            ASSERT_EQ(f->resets.load(), 1);
            EXPECT_EQ(p.impl->load_failures, 0);
            EXPECT_FALSE(p.impl->title_snapshot.empty());
        } else {
            p.impl->thread.join();  // the thread ends on the second failure
            EXPECT_EQ(p.state.load(), 4);
            EXPECT_EQ(p.error(), "a snapshot didn't load");
        }
    }
}

TEST(PreviewProtocol, OutOfMemoryEndsThePreviewQuietly) {
    vf4preview::Preview p;
    start(p, [](FakeMachine& m) { m.throw_on_save = true; });
    p.impl->thread.join();
    EXPECT_EQ(p.state.load(), 4);
    EXPECT_EQ(p.error(), "out of memory");
}

TEST(PreviewProtocol, LoadingFailureEndsWithItsText) {
    vf4preview::Preview p;
    p.start("/x/a.zip", [](const std::string&, vf4preview::Version&, std::string& e) {
        e = "no preview for this version";
        return std::unique_ptr<vf4preview::Machine>();
    });
    p.impl->thread.join();
    EXPECT_EQ(p.state.load(), 4);
    EXPECT_EQ(p.error(), "no preview for this version");
}

TEST(PreviewProtocol, VersionTable) {
    struct Case {
        const char* serial;
        bool gdrom, ok;
        uint32_t word_a, boot;
    } cases[] = {
        {"BDM", false, true, 0x163674, 150}, {"BDM", true, true, 0x16825C, 150}, {"BFB", false, true, 0x241B78, 0},
        {"BFB", true, true, 0x24CAD0, 0},    {"BHX", true, true, 0x292550, 0},   {"BHX", false, false, 0, 0},
        {"XYZ", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        vf4preview::Version v;
        ASSERT_EQ(vf4preview::preview_version(c.serial, c.gdrom, v), c.ok) << c.serial;
        if (c.ok) {
            EXPECT_EQ(v.word_a, c.word_a) << c.serial;
            EXPECT_EQ(v.boot_offset, c.boot) << c.serial;
        }
    }
}

}  // namespace
