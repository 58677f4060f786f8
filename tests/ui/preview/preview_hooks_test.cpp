// The preview's test hooks on the scripted game: the test log's field line,
// and VF4PREVIEW_SPIN, VF4PREVIEW_NOHIDE and VF4PREVIEW_DUMP, each read once
// per process (CTest runs this file again with each of them set).
#include "ui/preview/preview.h"
#include "ui/preview/preview_impl.h"

#include "preview_fake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

using vf4test::FakeMachine;

FakeMachine* start(vf4preview::Preview& p) {
    auto holder = std::make_shared<std::unique_ptr<FakeMachine>>(std::make_unique<FakeMachine>());
    FakeMachine* raw = holder->get();
    p.start("/x/vf4evoct.zip", [holder](const std::string&, vf4preview::Version& v, std::string&) {
        v = vf4preview::Version{vf4test::kWordA, vf4test::kStage, 0, vf4test::kScene, -1, vf4test::kBlock, false,
                                vf4test::kTable, vf4test::kIndex};
        std::unique_ptr<vf4preview::Machine> m = std::move(*holder);
        return m;
    });
    return raw;
}

// Runs a preview to Ready and then `shown` more fields.
struct ShownRun {
    std::unique_ptr<vf4preview::Preview> owner;
    vf4preview::Preview& p;
    FakeMachine* f = nullptr;
    std::string log;

    static std::unique_ptr<vf4preview::Preview> logged() {
        ::setenv("OMBREL_TEST_LOG", "1", 1);
        auto p = std::make_unique<vf4preview::Preview>();
        ::unsetenv("OMBREL_TEST_LOG");
        return p;
    }

    explicit ShownRun(uint32_t shown) : owner(logged()), p(*owner) {
        testing::internal::CaptureStderr();
        f = start(p);
        f->wait([&] { return p.taken() == 1 && p.state.load() == 3; });
        const uint32_t at = f->fields_run.load();
        f->wait([&] { return f->fields_run.load() >= at + shown; });
        p.set_shown(true);  // the thread waits: its fields can be read
        f->wait([&] {
            std::lock_guard<std::mutex> lock(p.impl->mutex);
            return p.impl->idle == 1;
        });
        {
            std::unique_lock<std::mutex> lock(p.impl->mutex);
            p.impl->stop = 1;
        }
        p.impl->wake.notify_all();
        p.impl->thread.join();
        log = testing::internal::GetCapturedStderr();
    }
};

TEST(PreviewHooks, TestLogFieldLine) {
    ShownRun r(300);
    // The scripted game takes 1 ms a field on its clock and draws nothing
    // of its own time.
    const std::regex line(
        "\\(test\\) preview: [0-9]+\\.[0-9] fields a second, 1\\.0 ms a field, drawing 0\\.0 \\(build 0\\.0, gpu "
        "0\\.0\\)\n");
    EXPECT_TRUE(std::regex_search(r.log, line)) << r.log;
}

TEST(PreviewHooks, SpinHideAndDump) {
    const char* spin = std::getenv("VF4PREVIEW_SPIN");
    const char* dump = std::getenv("VF4PREVIEW_DUMP");
    if (dump) {
        std::filesystem::remove_all(dump);
        std::filesystem::create_directories(dump);
    }
    ShownRun r(20);
    const float rate = spin ? float(std::atof(spin)) : 0.0f;
    EXPECT_EQ(r.f->hiding.load(), std::getenv("VF4PREVIEW_NOHIDE") ? 0 : 1);
    // The yaw grows by the rate once a shown field.
    const float yaw = r.p.impl->yaw.load();
    if (rate == 0)
        EXPECT_EQ(yaw, 0.0f);
    else
        EXPECT_GE(yaw, rate * 20);
    if (!dump)
        return;
    std::ifstream in(std::string(dump) + "/p000000_1of1.ppm", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The scripted game's pictures are 2 x 2.
    ASSERT_EQ(bytes.size(), std::string("P6\n2 2\n255\n").size() + 12);
    EXPECT_EQ(bytes.substr(0, 11), "P6\n2 2\n255\n");
    EXPECT_TRUE(std::filesystem::exists(std::string(dump) + "/p000001_1of1.ppm"));
}

}  // namespace
