// The main window under SDL's dummy video driver: what each present shows
// of the last picture (colours changed since it was drawn, the screen
// filter at the picture's real height, the Show FPS counter), the picture
// F12 saves, and textures made again after a renderer reset.
#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frontend/frontend_fps.h"
#include "app/frontend/frontend_window.h"

namespace {

using namespace frontend;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        s.vsync = false;
        s.shape = 1;  // 4:3, so a 4:3 window shows the picture edge to edge
        s.screen_filter = 0;
    }
    void TearDown() override {
        window.reset();
        SDL_Quit();
    }
    void open(int w, int h) {
        window.reset();
        window = std::make_unique<Window>();
        s.window_w = w;
        s.window_h = h;
        std::string error;
        ASSERT_TRUE(window->open(s, error)) << error;
        // The dummy driver's one display is 1024 x 768, and a saved size is
        // lowered to it: larger windows are sized after, as a drag would.
        int ow = 0, oh = 0;
        SDL_GetWindowSize(window->sdl(), &ow, &oh);
        if (ow != w || oh != h) {
            SDL_SetWindowSize(window->sdl(), w, h);
            SDL_PumpEvents();
        }
        // A probe where the menus draw: what the present shows below them.
        window->overlay = [this](SDL_Renderer* r, int w, int h, const SDL_FRect& picture, bool drawn) {
            seen_picture = picture;
            seen_drawn = drawn;
            seen.assign(size_t(w) * size_t(h), 0);
            seen_w = w;
            SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, seen.data(), w * 4);
        };
    }
    static std::unique_ptr<Picture> picture(uint32_t rgba, uint32_t w = 640, uint32_t h = 480) {
        auto p = std::make_unique<Picture>();
        p->key = 1;
        p->width = w;
        p->height = h;
        p->pixels.assign(size_t(w) * h, rgba);
        return p;
    }
    uint32_t at(int x, int y) const { return seen[size_t(y) * size_t(seen_w) + size_t(x)]; }

    Settings s;
    SDL_FRect seen_picture{};
    bool seen_drawn = false;
    std::unique_ptr<Window> window;
    std::vector<uint32_t> seen;
    int seen_w = 0;
};

TEST_F(WindowTest, ColoursChangedWhileTheGameStandsShowOnTheLastPicture) {
    open(640, 480);
    window->present(picture(0xFF808080u), s);
    EXPECT_EQ(at(320, 240), 0xFF808080u);
    struct Step {
        int crt, brightness, gamma;
    } steps[] = {{0, 150, 100}, {0, 100, 150}, {3, 100, 100}, {0, 100, 100}};
    for (const Step& st : steps) {
        s.crt_colours = st.crt;
        s.brightness = st.brightness;
        s.gamma = st.gamma;
        window->present(nullptr, s);  // no new picture: the game stands under the menu
        uint32_t want = 0xFF808080u;
        apply_colour_pass(colour_pass_for(st.crt, st.brightness, st.gamma), &want, 1);
        EXPECT_EQ(at(320, 240), want) << st.crt << " " << st.brightness << " " << st.gamma;
    }
}

// The cards over the picture are placed by its rectangle, which the
// overlay is handed with whether a picture was drawn at all.
TEST_F(WindowTest, TheOverlayIsToldWhereThePictureIs) {
    open(800, 480);
    window->present(nullptr, s);
    EXPECT_FALSE(seen_drawn);
    s.shape = 1;  // 4:3 in a wider window: bars left and right
    window->present(picture(0xFF808080u), s);
    EXPECT_TRUE(seen_drawn);
    const Rect r = fit_rect(800, 480, 4.0 / 3.0);
    EXPECT_EQ(seen_picture.x, float(r.x));
    EXPECT_EQ(seen_picture.y, float(r.y));
    EXPECT_EQ(seen_picture.w, float(r.w));
    EXPECT_EQ(seen_picture.h, float(r.h));
    EXPECT_EQ(seen_picture.w, 640.0f);
}

TEST_F(WindowTest, APictureAlreadyRecolouredIsRecolouredFromItsDrawnPixels) {
    open(640, 480);
    auto p = picture(0xFF808080u);
    recolour(*p, {0, 150, 100});  // as the drawing thread does
    window->present(std::move(p), s);  // the settings went back to neutral meanwhile
    EXPECT_EQ(at(320, 240), 0xFF808080u);
}

// A picture of the drawing the texture already holds is not uploaded
// again; with other colours, or of another drawing, it is.
TEST_F(WindowTest, APictureOfTheHeldDrawingIsUploadedOnlyWhenItsColoursDiffer) {
    open(640, 480);
    uint32_t brighter = 0xFF808080u;
    apply_colour_pass(colour_pass_for(0, 150, 100), &brighter, 1);
    struct Step {
        uint32_t rgba;
        uint64_t content;
        int brightness;
        uint32_t want;
    } steps[] = {{0xFF808080u, 7, 100, 0xFF808080u},
                 {0xFF808080u, 7, 150, brighter},
                 {0xFF808080u, 7, 100, 0xFF808080u},
                 {0xFF404040u, 8, 100, 0xFF404040u}};
    for (const Step& k : steps) {
        s.brightness = k.brightness;
        auto p = picture(k.rgba);
        p->content = k.content;
        recolour(*p, {0, k.brightness, 100});  // as the drawing thread does
        window->present(std::move(p), s);
        EXPECT_EQ(at(320, 240), k.want) << k.content << " " << k.brightness;
    }
}

// What the window shows of a picture whose every pixel differs in red,
// green and blue: the same bytes where it is shown one to one, and black
// bars around it, also over what an earlier, wider picture left there; a
// picture stretched to another size keeps its colours.
TEST_F(WindowTest, ThePictureShowsItsOwnColoursWithBlackBarsAroundIt) {
    open(800, 480);
    s.shape = 3;  // 16:9: fills the window's width, bars above and below
    window->present(picture(0xFFFFFFFFu, 800, 450), s);
    EXPECT_EQ(at(10, 240), 0xFFFFFFFFu);
    EXPECT_EQ(at(400, 5), 0xFF000000u);
    s.shape = 1;  // 4:3, 640 x 480 in the middle: 80 columns of bars each side
    auto p = picture(0, 640, 480);
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            p->pixels[size_t(y) * 640 + x] = 0xFF000000u | (x & 0xFF) | ((y & 0xFF) << 8) | (((x + 3 * y) & 0xFF) << 16);
    const std::vector<uint32_t> drawn = p->pixels;
    window->present(std::move(p), s);
    ASSERT_EQ(seen_w, 800);
    int wrong = 0, bars_lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            const bool inside = x >= 80 && x < 720;
            if (inside) wrong += at(x, y) != drawn[size_t(y) * 640 + size_t(x - 80)];
            else bars_lit += at(x, y) != 0xFF000000u;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(bars_lit, 0);
    // Halved on the way to the screen: one colour stays that colour.
    open(640, 480);
    window->present(picture(0xFF2040C0u, 1280, 960), s);
    EXPECT_EQ(at(0, 0), 0xFF2040C0u);
    EXPECT_EQ(at(320, 240), 0xFF2040C0u);
    EXPECT_EQ(at(639, 479), 0xFF2040C0u);
}

TEST(WindowBars, TheBarsAreTheWindowOutsideThePicture) {
    struct Case {
        int w, h;
        Rect r;
        size_t bars;
    } cases[] = {
        {800, 480, {80, 0, 640, 480}, 2},   // left and right
        {800, 600, {0, 75, 800, 450}, 2},   // above and below
        {800, 480, {0, 0, 800, 480}, 0},    // edge to edge
        {800, 480, {10, 20, 700, 400}, 4},  // all round
        {800, 480, {}, 1},                  // no picture: the whole window
    };
    for (const Case& c : cases) {
        const std::vector<Rect> bars = bars_around(c.w, c.h, c.r);
        EXPECT_EQ(bars.size(), c.bars) << c.w << " x " << c.h;
        // Each pixel once: in the picture or in one bar.
        std::vector<int> cover(size_t(c.w) * size_t(c.h), 0);
        std::vector<Rect> all = bars;
        all.push_back(c.r);
        for (const Rect& b : all)
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x) ++cover[size_t(y) * size_t(c.w) + size_t(x)];
        EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), ptrdiff_t(cover.size())) << c.r.x << " " << c.r.y;
    }
}

// Rows of the picture's left column: which are darkened by the filter.
std::vector<bool> dark_rows(const std::vector<uint32_t>& px, int w, int h, int x) {
    std::vector<bool> out;
    for (int y = 0; y < h; ++y) out.push_back((px[size_t(y) * size_t(w) + size_t(x)] & 0xFF) < 0xFF);
    return out;
}

TEST_F(WindowTest, ScanlinesAreEvenAtEveryHeight) {
    for (int h : {480, 720, 960}) {
        open(h * 4 / 3, h);
        s.screen_filter = 1;
        window->present(picture(0xFFFFFFFFu), s);
        std::vector<uint32_t> px;
        int w = 0, ph = 0;
        ASSERT_TRUE(window->presented_picture(s, px, w, ph));
        ASSERT_EQ(ph, h);
        const std::vector<bool> dark = dark_rows(px, w, ph, 0);
        // Every other screen line is darkened, from the first to the last.
        int count = 0;
        for (int y = 0; y < ph; ++y) {
            EXPECT_EQ(dark[size_t(y)], y % 2 == 1) << "height " << h << ", line " << y;
            count += dark[size_t(y)];
        }
        EXPECT_EQ(count, h / 2) << "height " << h;
        // and the same across the picture.
        EXPECT_EQ(dark_rows(px, w, ph, w - 1), dark) << "height " << h;
    }
}

TEST_F(WindowTest, TheCrtGrilleRunsEvenlyAcrossThePicture) {
    for (int h : {480, 720, 960}) {
        open(h * 4 / 3, h);
        s.screen_filter = 2;
        window->present(picture(0xFFFFFFFFu), s);
        std::vector<uint32_t> px;
        int w = 0, ph = 0;
        ASSERT_TRUE(window->presented_picture(s, px, w, ph));
        // On a line between scanlines one column in three is dimmed, in
        // the left third as in the right.
        int dimmed = 0;
        for (int x = 0; x < w; ++x) {
            const bool dim = (px[size_t(x)] & 0xFF) < 0xFF;
            EXPECT_EQ(dim, x % 3 == 2) << "height " << h << ", column " << x;
            dimmed += dim;
        }
        EXPECT_EQ(dimmed, w / 3) << "height " << h;
        EXPECT_EQ(dark_rows(px, w, ph, 0).size(), size_t(h));
        EXPECT_TRUE(dark_rows(px, w, ph, 0)[1]) << "height " << h;  // the scanlines too
    }
}

// The PNG F12 wrote, decoded.
std::vector<uint32_t> read_png(const std::string& path, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> px(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
    w = int(image.width);
    h = int(image.height);
    return px;
}

TEST_F(WindowTest, F12SavesThePictureAsPresented) {
    open(1280, 960);
    s.screen_filter = 1;
    s.brightness = 150;
    s.show_fps = true;
    window->corner_text = "FPS 60 FIELDS 60";
    window->present(picture(0xFF808080u), s);
    const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "tests" / "frontend-window" / "shots";
    std::filesystem::remove_all(dir);
    const std::string path = window->screenshot(dir.string(), s);
    ASSERT_FALSE(path.empty());
    int w = 0, h = 0;
    const std::vector<uint32_t> png = read_png(path, w, h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 960);
    uint32_t bright = 0xFF808080u;
    apply_colour_pass(colour_pass_for(0, 150, 100), &bright, 1);
    // The colours and the scanlines as on the screen; the counter is not the picture's.
    EXPECT_EQ(png[size_t(4) * 1280 + 640], bright);
    EXPECT_LT(png[size_t(5) * 1280 + 640] & 0xFF, bright & 0xFF);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_NE(png[size_t(y) * 1280 + size_t(x)], 0xFFFFFFFFu) << x << ", " << y;
}

TEST_F(WindowTest, ShowFpsDrawsTheCounterInThePicturesCorner) {
    open(1280, 720);  // 4:3 in a 16:9 window: the picture starts 160 pixels in
    window->corner_text = "FPS 60 FIELDS 59";
    for (bool on : {false, true}) {
        s.show_fps = on;
        window->present(on ? nullptr : picture(0xFF000000u), s);
        int white = 0, outside = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 1280; ++x)
                if (at(x, y) == 0xFFFFFFFFu) (x >= 160 && x < 480 ? white : outside) += 1;
        EXPECT_EQ(outside, 0);
        if (on) EXPECT_GT(white, 100);
        else EXPECT_EQ(white, 0);
    }
}

TEST_F(WindowTest, AfterARendererResetTheLastPictureShowsAgain) {
    open(640, 480);
    s.screen_filter = 2;
    window->present(picture(0xFF2040C0u), s);
    const uint32_t before = at(321, 241);
    window->textures_lost();
    window->present(nullptr, s);
    EXPECT_NE(before & 0xFFFFFFu, 0u);
    EXPECT_EQ(at(321, 241), before);
}

TEST(FpsCounter, PicturesAndFieldsASecond) {
    FpsCounter c;
    constexpr int64_t ms = 1000000;
    struct Step {
        int64_t at_ms;
        uint64_t pictures, fields;
        int pictures_a_second, fields_a_second;
    } steps[] = {
        {0, 0, 0, 0, 0},
        {500, 30, 29, 60, 58},    // over the time so far, until a whole second has passed
        {1000, 60, 60, 60, 60},
        {1500, 100, 61, 60, 60},  // then once a second
        {2000, 120, 120, 60, 60},
        {3000, 240, 150, 120, 30},
    };
    for (const Step& st : steps) {
        c.add(st.at_ms * ms, st.pictures, st.fields);
        EXPECT_EQ(c.pictures_a_second(), st.pictures_a_second) << st.at_ms;
        EXPECT_EQ(c.fields_a_second(), st.fields_a_second) << st.at_ms;
    }
    EXPECT_EQ(c.text(), "FPS 120 FIELDS 30");
}

}  // namespace
