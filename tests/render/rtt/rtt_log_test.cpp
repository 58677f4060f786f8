// The render-to-texture switches and their lines, and the raster choice's
// message on this platform. The switches are read once per process, so each
// case runs in a child with its own environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "render/renderer.h"
#include "render/renderer_impl.h"
#include "tests/render/gpu/test_raster.h"

namespace {

using naomi2::Ta;
using naomi2::rend::Renderer;

void set_reg(Ta::Frame& f, uint32_t offset, uint32_t v) { std::memcpy(&f.regs[offset], &v, 4); }

// Runs one of the DISABLED_ cases below in a fresh process of this test
// program (a forked copy would keep the switches its parent already read),
// with the variables set; returns what it wrote to standard error, with
// "exit N" appended when it failed.
std::string in_child(const char* test, std::initializer_list<std::pair<const char*, const char*>> env) {
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const std::string filter = std::string("--gtest_filter=RttLogChild.DISABLED_") + test;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        for (const auto& [name, value] : env) setenv(name, value, 1);
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), "--gtest_also_run_disabled_tests",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "exit " + std::to_string(WEXITSTATUS(status));
    return out;
}

struct Scenario {
    Ta::Frame request, picture;
    std::vector<uint8_t> vram = std::vector<uint8_t>(0x1000000, 0);
    Renderer r;
    Scenario() {
        set_reg(request, 0x060, 1u << 24 | 0x40000);
        set_reg(request, 0x068, 31u << 16);
        set_reg(request, 0x06C, 31u << 16);
        set_reg(request, 0x13C, 63u | 15u << 16);
    }
    void render() { r.draw_picture(&request, vram.data(), 0); }
    void draw() { r.draw_picture(&picture, vram.data(), 0); }
};

TEST(RttLogChild, DISABLED_Lines) {
    Scenario t;
    t.render();
    for (size_t i = 0; i < 100; ++i) t.vram[0x40000 + 8 + i] ^= 1;
    t.draw();
    for (size_t i = 0; i < 1000; ++i) t.vram[0x40000 + 500 + i] ^= 1;
    t.draw();
}

TEST(RttLog, LinesForChangedMemoryAndFewerImages) {
    std::string err = in_child("Lines", {{"VF4_RTTLOG", ""}, {"VF4_RTTDBG", "1"}});
    const std::string size_line = "rtt 32x32 at 040000\n";
    ASSERT_EQ(err.compare(0, size_line.size(), size_line), 0) << err;
    const std::string image = "rtt image ";
    ASSERT_EQ(err.compare(size_line.size(), image.size(), image), 0) << err;
    const size_t rest = size_line.size() + image.size() + 16;
    ASSERT_GT(err.size(), rest);
    EXPECT_EQ(err[rest], '\n');
    EXPECT_EQ(err.substr(rest + 1),
              "rttlog: video RAM under the render to a texture at 040000 changed: 100 of 2048 bytes, first at +8, "
              "0 frame(s) after it was drawn (blend 1.00): kept\n"
              "rttlog: video RAM under the render to a texture at 040000 changed: 1100 of 2048 bytes, first at "
              "+8, 1 frame(s) after it was drawn (blend 1.00): dropped\n"
              "rttlog: a picture (blend 1.00) drawn with 0 render(s) to a texture laid over, the one before with "
              "1 (none was waiting to be finished)\n");
}

// A GPU render kept in flight behind an older image of its size, with the
// raster busy: the picture after it.
void deferred(Scenario& t, qvtest::TestRaster*& raster) {
    auto made = std::make_unique<qvtest::TestRaster>();
    raster = made.get();
    t.r.impl->raster = std::move(made);
    t.r.impl->raster_chosen = 1;
    t.r.gpu_allowed = 1;
    t.r.defer_rtt = 1;
    t.render();
    t.draw();  // finishes the first: no older image yet
    raster->idle = false;
    t.render();
    t.draw();
}

TEST(RttLogChild, DISABLED_Wait) {
    Scenario t;
    qvtest::TestRaster* raster;
    deferred(t, raster);
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 0);
    EXPECT_EQ(t.r.stats.rtt_finished, 2u);
}

TEST(RttLogChild, DISABLED_NoWait) {
    Scenario t;
    qvtest::TestRaster* raster;
    deferred(t, raster);
    EXPECT_EQ(t.r.impl->pending_rtt.pending, 1);
    EXPECT_EQ(t.r.stats.rtt_finished, 1u);
    t.r.finish_rtt();  // three in flight: the render, and a picture either side
}

TEST(RttLog, WaitFinishesEveryPendingRenderBeforeThePicture) {
    std::string err = in_child("Wait", {{"VF4_RTT_WAIT", "1"}});
    EXPECT_EQ(err, "");
    err = in_child("NoWait", {{"VF4_RTT_WAIT", "0"}, {"VF4_RTTLOG", "1"}});
    EXPECT_EQ(err,
              "rttlog: 3 of the GPU's in flight as a render to a texture is finished: the oldest taken may not "
              "be it\n");
}

TEST(RasterChoice, WithoutMetalTheCpuDrawsAfterOneMessage) {
    Scenario t;
    t.r.gpu_allowed = 1;
    testing::internal::CaptureStderr();
    t.draw();
    t.draw();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Metal is not available: drawing on the CPU\n");
    EXPECT_EQ(t.r.fell_back_to_cpu, 1);
    EXPECT_EQ(t.r.impl->raster, nullptr);
}

}  // namespace
