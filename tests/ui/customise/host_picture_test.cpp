// The host's picture members on a software renderer: the take rule, the
// texture made once per size, the spinner's pixels, the magnification and
// aim, the preview's state as the page sees it, and the idling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ui/customise/host_picture.h"
#include "ui/preview/preview_impl.h"

namespace {

using customise::PictureHost;
using vf4preview::Picture;

struct Target {
    int w, h;
    SDL_Surface* surface;
    SDL_Renderer* r;
    Target(int width, int height)
        : w(width), h(height), surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888)),
          r(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {}
    ~Target() {
        if (r) SDL_DestroyRenderer(r);
        if (surface) SDL_FreeSurface(surface);
    }
    uint32_t at(int x, int y) {
        uint32_t px = 0;
        SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ABGR8888, &px, 4);
        return px;
    }
};

// Bytes R, G, B, A in memory order.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0xFF000000u; }

Picture picture(uint32_t w, uint32_t h, uint32_t colour, int64_t due, bool done = true) {
    Picture p;
    p.pixels.assign(size_t(w) * h, colour);
    p.width = w;
    p.height = h;
    p.due = due;
    p.done = done ? 1 : 0;
    return p;
}

struct Page {
    std::unique_ptr<vf4preview::Preview> preview = std::make_unique<vf4preview::Preview>();
    std::unique_ptr<swatches::Book> book;
    PictureHost host;
    uint64_t ms = 1000;
    int64_t ns = 1000000000;
    Page() {
        host.preview = &preview;
        host.book = &book;
        host.ticks_ms = [this] { return ms; };
        host.now_ns = [this] { return ns; };
        host.test_log = host.no_spinner = false;
        host.dump_path = nullptr;
    }
    ~Page() {
        if (host.state.texture) SDL_DestroyTexture(host.state.texture);
    }
    void queue(Picture p) {
        std::lock_guard<std::mutex> lock(preview->impl->mutex);
        preview->impl->pictures.queue.push_back(std::move(p));
    }
};

TEST(CustomiseHostPicture, TakeRule) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, bool>> queued;  // due, done
        int64_t now;
        uint32_t shown;  // the tag of the picture shown after, 0 none
        size_t left;
    } cases[] = {
        {"three queued, the third due: the first two go", {{100, true}, {200, true}, {300, true}}, 300, 2, 1},
        {"the third not finished: the first is taken", {{100, true}, {200, true}, {300, false}}, 300, 1, 2},
        {"the third not due yet", {{100, true}, {200, true}, {301, true}}, 300, 1, 2},
        {"due within a quarter field", {{300 + 4183400, true}}, 300, 1, 0},
        {"not due within a quarter field", {{301 + 4183400, true}}, 300, 0, 1},
        {"not finished", {{100, false}}, 300, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vf4preview::Preview p;
        customise::PictureState s;
        uint32_t tag = 1;
        for (auto [due, done] : c.queued) p.impl->pictures.queue.push_back(picture(2, 2, tag++, due, done));
        const bool copied = customise::take_preview_picture(p, s, c.now);
        EXPECT_EQ(copied, c.shown != 0);
        if (c.shown) {
            EXPECT_EQ(s.pixels, std::vector<uint32_t>(4, c.shown));
            EXPECT_EQ(s.picture_number, 1u);
        }
        EXPECT_EQ(p.impl->pictures.queue.size(), c.left);
        EXPECT_FALSE(customise::take_preview_picture(p, s, c.now - 1000000000));  // nothing new
    }
}

TEST(CustomiseHostPicture, TextureMadeOnceAndFilledWithThePicture) {
    Target t(160, 120);
    ASSERT_TRUE(t.r);
    Page page;
    const SDL_FRect box{40, 20, 80, 80};
    page.preview->state = 3;  // ready: no spinner over the picture
    page.queue(picture(64, 48, rgba(200, 30, 40), 0));
    customise::draw_picture(page.host, t.r, box);
    SDL_Texture* made = page.host.state.texture;
    ASSERT_TRUE(made);
    int marker = 0;  // a texture made again has none, wherever it lands
    SDL_SetTextureUserData(made, &marker);
    EXPECT_EQ(page.host.state.texture_width, 64);
    EXPECT_EQ(t.at(80, 60), rgba(200, 30, 40));
    EXPECT_FALSE(page.preview->impl->idle);  // drawing wakes the preview
    // The same size again: updated in place.
    page.queue(picture(64, 48, rgba(10, 220, 40), 0));
    customise::draw_picture(page.host, t.r, box);
    EXPECT_EQ(SDL_GetTextureUserData(page.host.state.texture), &marker);
    EXPECT_EQ(t.at(80, 60), rgba(10, 220, 40));
    EXPECT_EQ(page.host.state.picture_number, 2u);
    // No new picture: nothing uploaded, the last one drawn again.
    customise::draw_picture(page.host, t.r, box);
    EXPECT_EQ(page.host.state.picture_number, 2u);
    EXPECT_EQ(SDL_GetTextureUserData(page.host.state.texture), &marker);
    EXPECT_EQ(t.at(80, 60), rgba(10, 220, 40));
    // Another size: a new texture.
    page.queue(picture(32, 24, rgba(10, 20, 230), 0));
    customise::draw_picture(page.host, t.r, box);
    EXPECT_EQ(SDL_GetTextureUserData(page.host.state.texture), nullptr);
    EXPECT_EQ(page.host.state.texture_width, 32);
    EXPECT_EQ(page.host.state.texture_height, 24);
    EXPECT_EQ(t.at(80, 60), rgba(10, 20, 230));
    // The picture covers the whole output: f = max(160 / 32, 120 / 24) = 5.
    EXPECT_FLOAT_EQ(page.host.state.fit, 80.0f / (5 * 24));
}

TEST(CustomiseHostPicture, SpinnerOverNoPicture) {
    Target t(600, 600);
    ASSERT_TRUE(t.r);
    Page page;
    page.ms = 0;  // no turn: the ring runs from 0 to 270 degrees
    const SDL_FRect box{0, 0, 600, 600};
    customise::draw_picture(page.host, t.r, box);
    ASSERT_EQ(customise::preview_state(page.host), 0);
    EXPECT_FLOAT_EQ(page.host.state.fit, 1.0f);
    const float r = 0.045f * 600, w = std::max(0.008f * 600, 3.0f);
    const float cx = 300, cy = 0.43f * 600, mid = r - w / 2;
    auto ring = [&](float degrees) {
        const float a = degrees * 3.14159265f / 180;
        return t.at(int(std::lround(cx + mid * std::cos(a))), int(std::lround(cy + mid * std::sin(a))));
    };
    for (float d : {45.f, 135.f, 200.f}) {
        const uint32_t px = ring(d);
        EXPECT_NEAR(int(px & 0xFF), 242, 12) << d;
        EXPECT_NEAR(int((px >> 8) & 0xFF), 209, 12) << d;
        EXPECT_NEAR(int((px >> 16) & 0xFF), 75, 12) << d;
    }
    EXPECT_EQ(ring(315), rgba(11, 16, 38));  // the open quarter
    EXPECT_EQ(t.at(5, 590), rgba(11, 16, 38));
    // A quarter second later the ring has turned a quarter: 90 to 360.
    page.ms = 250;
    customise::draw_picture(page.host, t.r, box);
    EXPECT_EQ(ring(45), rgba(11, 16, 38));
    EXPECT_NEAR(int(ring(315) & 0xFF), 242, 12);
}

TEST(CustomiseHostPicture, CameraZoomAndAim) {
    Target t(320, 240);
    ASSERT_TRUE(t.r);
    Page page;
    customise::move_camera(page.host, 30.f, 1.8f, 0.4f);
    EXPECT_FLOAT_EQ(page.host.state.zoom, 2.0f);
    EXPECT_FLOAT_EQ(page.preview->impl->distance.load(), 3.6f);
    EXPECT_FLOAT_EQ(page.preview->impl->yaw.load(), 30.f);
    customise::move_camera(page.host, 30.f, 4.0f, 0.5f);
    EXPECT_FLOAT_EQ(page.host.state.zoom, 1.0f);
    EXPECT_FLOAT_EQ(page.preview->impl->distance.load(), 4.0f);
    EXPECT_FLOAT_EQ(page.preview->impl->height.load(), 0.0f);
    // The ready picture's zoom: 0.3 is used as 0.5, 1.2 as 1.0.
    struct Case {
        float fraction, used;
    } cases[] = {{0.3f, 0.5f}, {1.2f, 1.0f}, {0.8f, 0.8f}};
    const SDL_FRect box{200, 40, 100, 120};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        Picture p = picture(64, 48, rgba(1, 2, 3), 0);
        p.fraction = c.fraction;
        page.queue(std::move(p));
        customise::draw_picture(page.host, t.r, box);
        const float sh = c.used * 48, sw = c.used * 64;
        const float f = std::max(320 / sw, 240 / sh);
        EXPECT_FLOAT_EQ(page.host.state.fit, 120 / (f * sh));
        // The box centre across the centred picture, as the preview's aim.
        const float m = std::clamp(2 * (250 - (320 - f * sw) / 2) / (f * sw) - 1, -0.9f, 0.9f);
        EXPECT_FLOAT_EQ(page.host.state.aim_mid, m);
        EXPECT_FLOAT_EQ(page.preview->impl->aim.load(), m);
    }
}

TEST(CustomiseHostPicture, PreviewStateAsThePageSeesIt) {
    Page page;
    EXPECT_EQ(customise::preview_state(page.host), 0);
    page.host.state.picture_number = 4;
    EXPECT_EQ(customise::preview_state(page.host), 1);
    page.preview->state = 3;
    EXPECT_EQ(customise::preview_state(page.host), 2);
    page.preview->state = 4;
    EXPECT_EQ(customise::preview_state(page.host), 3);
    page.preview.reset();
    EXPECT_EQ(customise::preview_state(page.host), 3);
    // Without a preview nothing is drawn and the camera changes only the
    // page's values.
    customise::move_camera(page.host, 10.f, 2.4f, 0.3f);
    EXPECT_FLOAT_EQ(page.host.state.zoom, 1.5f);
}

TEST(CustomiseHostPicture, IdlingAfterHalfASecond) {
    Page page;
    page.book = std::make_unique<swatches::Book>();
    page.book->spawn = [](std::function<void()>) { return std::thread(); };
    swatches::swatches_queue_start(*page.book, {4, 6}, {});
    page.host.state.last_draw_ms = 1000;
    page.host.state.last_look_ms = 1000;
    customise::picture_idling(page.host, 1500);
    EXPECT_FALSE(page.preview->impl->idle);
    EXPECT_EQ(page.book->background.size(), 2u);
    customise::picture_idling(page.host, 1501);
    EXPECT_TRUE(page.preview->impl->idle);
    EXPECT_TRUE(page.book->background.empty());
    EXPECT_TRUE(page.book->background_cancelled);
    EXPECT_EQ(page.host.state.last_look_ms, 0u);
}

TEST(CustomiseHostPicture, PicturesPerFieldFromTheRefresh) {
    const std::pair<int, int> cases[] = {{0, 1}, {-1, 1}, {60, 1}, {75, 1}, {90, 2}, {120, 2}, {144, 2},
                                         {165, 3}, {240, 4}, {360, 4}};
    for (auto [hz, want] : cases) EXPECT_EQ(customise::pictures_per_field(hz), want) << hz;
}

}  // namespace

namespace {

// The picture dump: per new picture the time in microseconds (8 bytes,
// little-endian) and 100 rows of 160 grey bytes sampled from it.
TEST(CustomiseHostPicture, DumpWritesGreyRowsOfEachNewPicture) {
    Target t(64, 48);
    ASSERT_TRUE(t.r);
    const std::string path = ::testing::TempDir() + "customise_dump.bin";
    std::remove(path.c_str());
    Page page;
    page.host.dump_path = path.c_str();
    page.preview->state = 3;
    page.ns = 1234567000;
    Picture p = picture(320, 200, rgba(40, 100, 200), 0);
    for (uint32_t x = 160; x < 320; ++x)
        for (uint32_t y = 0; y < 200; ++y) p.pixels[y * 320 + x] = rgba(0, 0, 0);
    page.queue(std::move(p));
    const SDL_FRect box{0, 0, 64, 48};
    customise::draw_picture(page.host, t.r, box);
    customise::draw_picture(page.host, t.r, box);  // nothing new: nothing written
    std::fflush(page.host.dump);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<uint8_t> bytes(20000);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    ASSERT_EQ(bytes.size(), 8u + 100 * 160);
    uint64_t us = 0;
    for (int i = 7; i >= 0; --i) us = us << 8 | bytes[size_t(i)];
    EXPECT_EQ(us, 1234567u);
    const uint8_t grey = uint8_t((40 + 2 * 100 + 200) / 4);
    EXPECT_EQ(bytes[8], grey);              // row 0, column 0
    EXPECT_EQ(bytes[8 + 79], grey);         // column 79 samples x 158
    EXPECT_EQ(bytes[8 + 80], 0);            // column 80 samples x 160
    EXPECT_EQ(bytes[8 + 99 * 160 + 159], 0);
    std::remove(path.c_str());
}

}  // namespace

namespace {

// The test log's two lines: the rate over two-second windows, and the
// layout whenever the aim height changes.
TEST(CustomiseHostPicture, TestLogLines) {
    Target t(200, 100);
    ASSERT_TRUE(t.r);
    Page page;
    page.host.test_log = true;
    page.host.pictures_per_field = 2;
    page.preview->state = 3;
    page.queue(picture(40, 30, rgba(1, 2, 3), 0));
    const SDL_FRect box{100, 0, 100, 100};
    testing::internal::CaptureStderr();
    page.ms = 1000;
    customise::draw_picture(page.host, t.r, box);
    page.ms = 1999;
    customise::draw_picture(page.host, t.r, box);
    page.ms = 3000;
    customise::draw_picture(page.host, t.r, box);  // 2000 ms in: three draws, one new picture
    customise::move_camera(page.host, 0.f, 4.0f, 0.25f);
    customise::draw_picture(page.host, t.r, box);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("(test) customize: 1.5 draws and 0.5 new pictures a second (2 a field)\n"), std::string::npos)
        << log;
    // f = max(200 / 40, 100 / 30) = 5: the picture is drawn 200 x 150.
    EXPECT_NE(log.find("(test) picture: win 200x100 box 100,0 100x100 pic 40x30 zoom 1.00 mid 0.500 shown 0.667 "
                       "dh 150 dy -25\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" mid 0.250 shown 0.667 dh 150 dy 0\n"), std::string::npos) << log;
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("(test) picture:", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 2u);  // only when the aim height changed
}

}  // namespace
