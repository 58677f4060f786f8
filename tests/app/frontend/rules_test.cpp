// The front end's pure rules as tables: input words, pad assignment, window
// sizes, audio gain and rate bend, clock seed, save points, the governor,
// relaunch arguments and the colour pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/frontend/frontend_rules.h"
#include "app/frontend/frontend_window.h"

namespace {

using namespace frontend;

// The table has 512 entries and is indexed without a bounds check, so each code passed in must lie
// in 0 to 511. The largest one used here is 200.
std::vector<bool> held(std::initializer_list<int> codes) {
    std::vector<bool> k(512, false);
    for (int c : codes) k[size_t(c)] = true;
    return k;
}

// Each row turns one keyboard state and at most one pad into a word of bits. The key numbers are
// SDL scancodes: 82 and 80 are the up and left arrows, and 29, 27 and 6 are Z, X and C. Player 2's
// keys are also tried against player 1's controls and must give 0, so the two tables can't overlap
// there.
TEST(InputWords, KeysAndPadsOfEachPlayersControls) {
    const Controls p1 = default_controls(0), p2 = default_controls(1);
    PadState pad;
    // Buttons are named by index and start out released; axes left out are zero. In the rows
    // below, axes 0 and 1 are the stick, with positive y meaning down, and axes 4 and 5 are the
    // left and right triggers.
    auto press = [](std::initializer_list<int> buttons, std::array<int16_t, 6> axes = {}) {
        PadState p;
        for (int b : buttons) p.buttons[size_t(b)] = true;
        p.axes = axes;
        return p;
    };
    // The rows point at p1 and p2 instead of copying them, so those two must outlive the table.
    // Where with_pad is false the loop passes a null pad, which makes those rows the check that
    // input_word works from keys alone.
    struct Case {
        const char* what;
        const Controls* c;
        std::vector<bool> keys;
        PadState pad;
        bool with_pad;
        uint32_t word;
    } cases[] = {
        {"nothing", &p1, held({}), pad, true, 0},
        {"arrows and Z X C", &p1, held({82, 80, 29, 27, 6}), pad, false, bit_up | bit_left | bit_guard | bit_punch | bit_kick},
        {"start and coin", &p1, held({30, 34}), pad, false, bit_start | bit_coin},
        {"player 2's keys are not player 1's", &p1, held({12, 17}), pad, false, 0},
        {"player 2's I and N", &p2, held({12, 17}), pad, false, bit_up | bit_punch},
        {"south is punch", &p1, held({}), press({0}), true, bit_punch},
        {"a pad combo: right bumper is punch+kick", &p1, held({}), press({10}), true, bit_punch | bit_kick},
        {"left trigger past the threshold: guard+punch", &p1, held({}), press({}, {0, 0, 0, 0, 20000, 0}), true,
         bit_guard | bit_punch},
        {"a light trigger is nothing", &p1, held({}), press({}, {0, 0, 0, 0, 9000, 0}), true, 0},
        {"right trigger: all three", &p1, held({}), press({}, {0, 0, 0, 0, 0, 32767}), true,
         bit_guard | bit_punch | bit_kick},
        {"the d-pad always moves", &p1, held({}), press({pad_dpad_down, pad_dpad_right}), true, bit_down | bit_right},
        {"the stick always moves", &p1, held({}), press({}, {-20000, 20000, 0, 0, 0, 0}), true, bit_left | bit_down},
        {"start on the pad", &p1, held({}), press({6}), true, bit_start},
        {"the menu button sets no bit", &p1, held({}), press({4}), true, 0},
        {"keys and pad together", &p1, held({29}), press({1}), true, bit_guard | bit_kick},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input_word(*c.c, c.keys, c.with_pad ? &c.pad : nullptr), c.word) << c.what;
}

TEST(InputWords, PadsBindOnlyTheButtonControls) {
    Controls c = default_controls(0);
    // Button 0 is punch by default, so pressing it here must give bit_punch by itself. If the
    // binding on the direction were read, bit_up would come with it.
    c.pads[control_up] = 0;  // a direction bound to a button is not read
    PadState p;
    p.buttons[0] = true;
    EXPECT_EQ(input_word(c, held({}), &p), bit_punch);
    // A control has a second key as well: code 200 is set only in keys2, and with no pad it must
    // be enough for a kick.
    c.keys2[control_kick] = 200;
    EXPECT_EQ(input_word(c, held({200}), nullptr), bit_kick);
}

TEST(AssignGamepads, ChoicesInTheirOrder) {
    // Earlier pads are named by SDL instance id (10, 11, 12 here), results by place in the list.
    const std::vector<PadInfo> pads = {{"aaa", "Pad A", 10}, {"bbb", "Pad B", 11}, {"ccc", "Pad C", 12}};
    // The two pairs of numbers count differently: before holds SDL instance ids and out holds
    // places in pads, with -1 for no pad in both. So {12, 10} kept from the full list comes out as
    // {2, 0}.
    struct Case {
        const char* what;
        std::array<std::string, 2> choices;
        std::vector<PadInfo> pads;
        std::array<int32_t, 2> before;
        bool keep, swapped;
        std::array<int, 2> out;
    } cases[] = {
        {"two autos take the first two", {"auto", "auto"}, pads, {-1, -1}, false, false, {0, 1}},
        {"a named pad first, whatever the order", {"auto", "aaa"}, pads, {-1, -1}, false, false, {1, 0}},
        {"none gets nothing", {"none", "auto"}, pads, {-1, -1}, false, false, {-1, 0}},
        {"a missing pad falls back to a leftover", {"zzz", "auto"}, pads, {-1, -1}, false, false, {1, 0}},
        {"no pads", {"auto", "auto"}, {}, {-1, -1}, false, false, {-1, -1}},
        {"one pad for two autos", {"auto", "auto"}, {{"aaa", "Pad A", 10}}, {-1, -1}, false, false, {0, -1}},
        {"keep holds the earlier pads", {"auto", "auto"}, pads, {12, 10}, true, false, {2, 0}},
        {"without keep they are chosen afresh", {"auto", "auto"}, pads, {12, 10}, false, false, {0, 1}},
        {"keep drops a pad now gone", {"auto", "auto"}, {{"aaa", "Pad A", 10}}, {10, 11}, true, false, {0, -1}},
        // Player 1's pad unplugged: the list closes up, player 2 keeps theirs.
        {"keep follows a pad that moved up the list", {"auto", "auto"}, {{"bbb", "Pad B", 11}}, {10, 11}, true,
         false, {-1, 0}},
        {"a player whose pad left takes one left over", {"auto", "auto"}, {{"bbb", "Pad B", 11}, {"ccc", "Pad C", 12}},
         {10, 11}, true, false, {1, 0}},
        {"keep with the swap", {"auto", "auto"}, {{"bbb", "Pad B", 11}}, {11, 10}, true, true, {0, -1}},
        {"the swap exchanges the results", {"auto", "auto"}, pads, {-1, -1}, false, true, {1, 0}},
        {"the swap with a named pad", {"ccc", "auto"}, pads, {-1, -1}, false, true, {0, 2}},
    };
    // Named pads are settled before autos: with {"auto", "aaa"} player 2 gets place 0 and player 1
    // the first one left, place 1. A swap comes after choosing, so {"ccc", "auto"} gives {2, 0}
    // and then {0, 2}. Pads that are kept are not swapped again: before already says who holds
    // what, so id 11 stays with player 1 in the row that has both flags.
    for (const Case& c : cases)
        EXPECT_EQ(assign_gamepads(c.choices, c.pads, c.before, c.keep, c.swapped), c.out) << c.what;
}

TEST(WindowSizes, ShapesScalesAndBounds) {
    // Widths are worked out at each multiple and not scaled up from 1x: shape 3 is 852 wide at 1x
    // but 1706 at 2x, not 1704, and shape 4 is 1138 and then 3412 at 3x, not 3414. A multiple of 0
    // gives the 1x size.
    struct Size {
        int shape, n;
        PixelSize px;
    } sizes[] = {{0, 1, {640, 480}}, {1, 2, {1280, 960}}, {2, 1, {768, 480}}, {3, 1, {852, 480}},
                 {3, 2, {1706, 960}}, {3, 3, {2560, 1440}}, {4, 1, {1138, 480}}, {4, 3, {3412, 1440}},
                 {3, 0, {852, 480}}};
    for (const Size& s : sizes) EXPECT_EQ(window_pixels(s.shape, s.n), s.px) << s.shape << " x" << s.n;
    // Points are pixels divided by the display's density, so 1280 x 960 at 2.0 takes 640 x 480
    // points.
    EXPECT_EQ(window_points({1280, 960}, 2.0), (PixelSize{640, 480}));
    EXPECT_EQ(window_points({640, 480}, 0.1), (PixelSize{2560, 1920}));  // density floored at 0.25
    // The answer is the largest multiple whose size in points, borders added, still fits the
    // usable area, or 0 when not even 1x does. At density 2, 5x of shape 1 is 3200 x 2400 pixels,
    // or 1600 x 1200 points, and 1224 high with its border; 6x would need 1440 + 24 and is too
    // tall for 1440.
    struct Bound {
        int shape;
        double density;
        PixelSize usable, borders;
        int most;
    } bounds[] = {
        {3, 1.0, {1920, 1050}, {0, 30}, 2},   // 1706 x 960 + 30 fits, 2560 x 1440 does not
        {3, 1.0, {1920, 1080}, {0, 0}, 2},
        {1, 1.0, {2560, 1440}, {2, 24}, 2},   // 1280 x 960 fits, 1920 x 1440 + 24 does not
        {1, 2.0, {2560, 1440}, {2, 24}, 5},   // half the points: 1600 x 1200 + borders
        {3, 1.0, {852, 480}, {0, 0}, 1},      // 1x just fits
        {4, 1.0, {1137, 1080}, {0, 0}, 0},    // 21:9 at 1x is 1138 wide: none fits
        {3, 1.0, {800, 600}, {0, 0}, 0},      // nothing fits: Free
        {3, 1.0, {852, 500}, {0, 30}, 0},     // the borders push 1x out
    };
    for (const Bound& b : bounds)
        EXPECT_EQ(max_window_scale(b.shape, b.density, b.usable, b.borders), b.most)
            << b.shape << " " << b.usable.w << "x" << b.usable.h;
    // A fitted aspect is held between 4:3 and 3.6, and the two calls step outside either end.
    EXPECT_DOUBLE_EQ(clamp_fit_aspect(1.0), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(clamp_fit_aspect(5.0), 3.6);
    // Only shape 0 uses the aspect passed in; the fixed shapes ignore the 2.0.
    EXPECT_DOUBLE_EQ(shape_aspect(0, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(shape_aspect(3, 2.0), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(shape_aspect(4, 2.0), 64.0 / 27.0);  // the renderer's 1138 x 480
    // A "fit" host names its peer the nearest of the four shapes.
    for (const auto& [aspect, mode] : {std::pair{1.0, 0}, {4.0 / 3, 0}, {1.5, 1}, {16.0 / 9, 2}, {2.0, 2}, {2.2, 3}, {3.6, 3}})
        EXPECT_EQ(nearest_shape_mode(aspect), mode) << aspect;
    // An online match's shape (0 4:3 .. 3 21:9) in place of the setting's.
    struct Shown {
        int setting, match, shown;
    };
    // A match value from 0 to 3 overrides the setting. Anything else, here -1 and 4, leaves the
    // setting in force.
    for (const Shown c : {Shown{shape_fit, -1, shape_fit}, Shown{shape_16_9, 0, shape_4_3}, Shown{shape_fit, 3, shape_21_9},
                          Shown{shape_4_3, 2, shape_16_9}, Shown{shape_16_10, 4, shape_16_10}})
        EXPECT_EQ(shown_shape(c.setting, c.match), c.shown) << c.setting << " " << c.match;
    // The largest rectangle of the aspect is centred in the area. 1080 * 4/3 is 1440 wide, leaving
    // (1920 - 1440) / 2 = 240 at each side; below, 1280 * 9/16 is 720 high, leaving 152 above and
    // under.
    EXPECT_EQ(fit_rect(1920, 1080, 4.0 / 3.0), (Rect{240, 0, 1440, 1080}));
    EXPECT_EQ(fit_rect(1280, 1024, 16.0 / 9.0), (Rect{0, 152, 1280, 720}));
}

TEST(Audio, GainSaturatesAndLeavesFullVolumeAlone) {
    // The gain works in place, so the calls build on each other: the one at 50 halves 8192 to 4096
    // only because the one at 100 changed nothing.
    int16_t s[] = {8192, -8192, 32767, -32768};
    apply_gain(s, 4, 100);
    EXPECT_EQ(s[2], 32767);
    apply_gain(s, 4, 50);
    EXPECT_EQ(s[0], 4096);
    EXPECT_EQ(s[1], -4096);
    apply_gain(s, 4, 0);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[3], 0);
}

// A simulated device: it plays 735 pairs a field while the board delivers
// 737; the bend must hold the queue near three fields without going past
// half a percent.
TEST(Audio, RateBendHoldsAboutThreeFieldsQueued) {
    const double target = 3 * 737.0;
    // The bend is exactly 1 at the target and stops at half a percent either way, however full or
    // empty the queue is.
    EXPECT_DOUBLE_EQ(rate_bend(target, target), 1.0);
    EXPECT_DOUBLE_EQ(rate_bend(100 * target, target), 1.005);
    EXPECT_DOUBLE_EQ(rate_bend(0, target), 0.995);
    // One resampler serves the whole run because it carries its last pair from call to call; a new
    // one per field would break the wave at every join.
    Resampler r;
    std::vector<int16_t> field(737 * 2, 1000), out;
    double queued = 0;
    // Without the bend the queue would gain 2 pairs a field, 6000 in all, against a target of
    // 2211. With it the queue settles where 737 pairs shrink to 735, a bend of about 1.0027. That
    // lies somewhat above the target, hence the 20 percent allowed below.
    for (int f = 0; f < 3000; ++f) {
        out.clear();
        r.run(field.data(), 737, rate_bend(queued, target), out);
        // Samples are interleaved left and right, so two values make one pair.
        queued += double(out.size() / 2);
        queued = std::max(0.0, queued - 735.0);
    }
    EXPECT_NEAR(queued, target, 0.2 * target);
    // out is cleared each field, so this looks at the last field only, long after the stream's
    // first pair. Bending a constant level must leave it constant.
    for (int16_t v : out) EXPECT_EQ(v, 1000);
}

TEST(Audio, ResamplerAtUnityKeepsTheWave) {
    Resampler r;
    std::vector<int16_t> in, out;
    // This makes 256 pairs of a square wave that flips every 64 pairs. The second run starts at
    // value 256, which is pair 128 and also an edge, so a pair lost or repeated at the join shows
    // up.
    for (int i = 0; i < 256; ++i) {
        const int16_t v = (i / 64) % 2 ? -8192 : 8192;
        in.push_back(v);
        in.push_back(v);
    }
    r.run(in.data(), 128, 1.0, out);
    r.run(in.data() + 256, 128, 1.0, out);
    // This must stop the test on failure, since the loop after it indexes out and in together.
    ASSERT_EQ(out.size(), in.size());
    // One pair late: the first pair is the last pair kept.
    for (size_t i = 2; i < out.size(); ++i) EXPECT_EQ(out[i], in[i - 2]) << i;
}

TEST(ClockSeed, FixedHostAndNoon) {
    EXPECT_EQ(clock_seed("fixed", 12345, false), 631152000u);
    EXPECT_EQ(clock_seed(nullptr, 12345, false), 12345u);
    EXPECT_EQ(clock_seed("other", 12345, false), 12345u);
    // Noon keeps the day and replaces the time: 100 seconds into day 3 becomes 43200 seconds into
    // it.
    EXPECT_EQ(clock_seed(nullptr, 86400 * 3 + 100, true), 86400u * 3 + 43200);
    // The fixed seed is chosen first and then moved to noon. It is a whole number of days (7305 *
    // 86400), so the result is 43200 more.
    EXPECT_EQ(clock_seed("fixed", 1, true), 631152000u - 631152000u % 86400 + 43200);
}

TEST(SavePoints, ThreeSecondsOrTheMenuClosing) {
    const int64_t s = 1'000'000'000;
    // Times are in nanoseconds. The change seen at 1 s is 2 s old at 3 s, too young, and 3 s old
    // at 4 s, when the open menu holds it back. One nanosecond later the menu is shut and it is
    // due. At 6 s closed_now skips the wait for a change seen only then.
    struct Step {
        int64_t t;
        bool changed, menu_open, closed_now, due;
    } steps[] = {
        {0, false, false, false, false},
        {1 * s, true, false, false, false},  // first seen at 1 s
        {3 * s, true, false, false, false},
        {4 * s, true, true, false, false},   // the menu is open: wait
        {4 * s + 1, true, false, false, true},
        {5 * s, false, false, false, false},  // saved: the flag is down
        {6 * s, true, false, true, true},     // closing the menu saves at once
    };
    SavePoint p;
    for (const Step& st : steps) {
        const bool due = p.due(st.changed, st.menu_open, st.closed_now, st.t);
        EXPECT_EQ(due, st.due) << st.t;
        // saved() has to follow each due save, as it does here, so that the next change is timed
        // afresh.
        if (due) p.saved();
    }
}

TEST(Governor, LevelsAndTheScaleTable) {
    // Each level takes away one thing: first the in-betweens, then antialiasing, then one step of
    // scale at a time down to 1. So 3x with antialiasing 2 is at scale 2 on level 3. With
    // antialiasing already 1 there is nothing to take there, and level 2 lowers the scale instead.
    // Settings of 0 count as 1.
    struct Case {
        int level, scale, aa;
        Quality q;
    } cases[] = {
        {0, 3, 2, {3, 2, true}},  {1, 3, 2, {3, 2, false}}, {2, 3, 2, {3, 1, false}},
        {2, 3, 1, {2, 1, false}}, {3, 3, 2, {2, 1, false}}, {5, 3, 2, {1, 1, false}},
        {8, 1, 1, {1, 1, false}}, {0, 0, 0, {1, 1, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(governed_quality(c.level, c.scale, c.aa), c.q) << c.level;
    Governor g;
    // add() returns true only on the field that changes the level. Going down in quality takes 30
    // busy fields and coming back takes 300 calm ones, so a short lull doesn't make the picture
    // flip to and fro.
    for (int i = 0; i < 29; ++i) EXPECT_FALSE(g.add(20, 16.7));
    EXPECT_TRUE(g.add(20, 16.7));
    EXPECT_EQ(g.level(), 1);
    for (int i = 0; i < 299; ++i) EXPECT_FALSE(g.add(5, 16.7));
    EXPECT_TRUE(g.add(5, 16.7));
    EXPECT_EQ(g.level(), 0);
    EXPECT_FALSE(g.add(5, 16.7));  // never below 0
}

TEST(Relaunch, SameArgumentsLessTheGame) {
    // The option goes together with its value, whether that is the next word or follows an equals
    // sign, and a last --game without a value goes alone. --games must stay, so matching on the
    // prefix would be wrong, and a word with spaces stays one argument.
    struct Case {
        std::vector<std::string> in, out;
    } cases[] = {
        {{"quorvane", "--window", "x.zip"}, {"quorvane", "--window", "x.zip"}},
        {{"quorvane", "--game", "vf4", "--window"}, {"quorvane", "--window"}},
        {{"quorvane", "--game=vf4evo", "x.zip"}, {"quorvane", "x.zip"}},
        {{"quorvane", "--game"}, {"quorvane"}},
        {{"quorvane", "a b; rm -rf", "--games"}, {"quorvane", "a b; rm -rf", "--games"}},
    };
    for (const Case& c : cases) EXPECT_EQ(relaunch_arguments(c.in), c.out);
}

TEST(ColourPass, NeutralProfilesAndWhite) {
    EXPECT_TRUE(colour_pass_for(0, 100, 100).neutral);
    EXPECT_FALSE(colour_pass_for(0, 120, 100).neutral);
    // Pixels hold alpha in the top byte, then blue, green and red, with red lowest.
    uint32_t px[] = {0xFF112233u, 0x80FFFFFFu, 0xFF000000u};
    apply_colour_pass(colour_pass_for(0, 100, 100), px, 3);
    EXPECT_EQ(px[0], 0xFF112233u);
    // The D65 profiles keep white white (within rounding) and alpha as it was.
    for (int k = 1; k <= 4; ++k) {
        uint32_t w[] = {0x80FFFFFFu, 0xFF000000u};
        apply_colour_pass(colour_pass_for(k, 100, 100), w, 2);
        // Alpha starts at 0x80 and not 0xFF, so a pass that forced it opaque would be caught.
        EXPECT_EQ(w[0] >> 24, 0x80u) << k;
        for (int ch = 0; ch < 3; ++ch) EXPECT_GE((w[0] >> (8 * ch)) & 0xFF, 0xF8u) << k << " " << ch;
        EXPECT_EQ(w[1], 0xFF000000u) << k;
    }
    // As shown, 9300 K white is blue: blue stays at the top, red falls.
    uint32_t w = 0xFFFFFFFFu;
    apply_colour_pass(colour_pass_for(5, 100, 100), &w, 1);
    EXPECT_GT((w >> 16) & 0xFF, (w & 0xFF) + 20);
    // Brightness halves a mid grey's light.
    uint32_t g = 0xFF808080u;
    // The bound asks for a clear drop, from 128 to under 112, without fixing the exact value.
    apply_colour_pass(colour_pass_for(0, 50, 100), &g, 1);
    EXPECT_LT(g & 0xFF, 0x70u);
}

TEST(ColourPass, TablesGiveTheFormulasPixels) {
    // A picture with every level of every channel against the others, and
    // noise, through each profile at the ends and middle of the settings.
    std::vector<uint32_t> picture;
    // b steps by 15 and so reaches both 0 and 255, 18 values for each of the 256 of a, three
    // pixels each: 13824 in all. The three kinds differ in alpha too, which both ways must treat
    // alike.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; b += 15) {
            picture.push_back(0xFF000000u | a | (b << 8) | ((255 - a) << 16));
            picture.push_back(0x7F000000u | b | (a << 8) | ((a ^ b) << 16));
            picture.push_back(0x01000000u | (a ^ 0x5A) | ((b ^ a) << 8) | (a << 16));
        }
    uint32_t x = 12345;
    // The assignment inside the call both stores the pixel and advances the generator. Unsigned
    // overflow wraps by definition, so the noise is the same on every run.
    for (int i = 0; i < 20000; ++i) picture.push_back(x = x * 1664525u + 1013904223u);
    struct Setting {
        int brightness, gamma;
    } settings[] = {{100, 100}, {50, 50}, {150, 200}, {150, 50}, {50, 200}, {110, 90}, {73, 137}};
    for (int k = 0; k <= 5; ++k) {
        for (const Setting& st : settings) {
            // Both ways get the same pass and their own copy of the picture, since each writes
            // over its input.
            const ColourPass pass = colour_pass_for(k, st.brightness, st.gamma);
            std::vector<uint32_t> want = picture, got = picture;
            apply_colour_pass_formula(pass, want.data(), want.size());
            apply_colour_pass(pass, got.data(), got.size());
            size_t wrong = 0;
            // Differences are counted and checked once per setting, so a broken table gives one
            // line and not thousands.
            for (size_t i = 0; i < want.size(); ++i) wrong += want[i] != got[i];
            EXPECT_EQ(wrong, 0u) << "profile " << k << " brightness " << st.brightness << " gamma " << st.gamma;
        }
    }
}

TEST(ColourPass, ThreadsGiveTheFormulasPixels) {
    // A picture of several pieces and an odd tail, on 1 to 5 threads.
    std::vector<uint32_t> picture(5 * 65536 + 777);
    uint32_t x = 777;
    for (uint32_t& p : picture) p = x = x * 1664525u + 1013904223u;
    // A profile and settings away from neutral make sure there is real work to divide among the
    // threads.
    const ColourPass pass = colour_pass_for(3, 110, 90);
    std::vector<uint32_t> want = picture;
    apply_colour_pass_formula(pass, want.data(), want.size());
    for (int threads = 1; threads <= 5; ++threads) {
        // A fresh copy is needed for each thread count, or the pass would be applied on top of the
        // last result.
        std::vector<uint32_t> got = picture;
        apply_colour_pass(pass, got.data(), got.size(), threads);
        size_t wrong = 0;
        for (size_t i = 0; i < want.size(); ++i) wrong += want[i] != got[i];
        EXPECT_EQ(wrong, 0u) << threads << " threads";
    }
}

}  // namespace

namespace {

TEST(GovernorLine, TheCalmLineGivesTheTimeWithTheCutLifted) {
    using frontend::Governor;
    Governor g;
    const double field = 1000.0 / 59.94;
    // Adding the results of add() counts level changes: one after 30 busy fields, and a second
    // after 300 calm ones.
    int changed = 0;
    for (int i = 0; i < 30; ++i) changed += g.add(20.0, field);  // busy at level 0
    ASSERT_EQ(changed, 1);
    // The second argument is the level before the change, which tells the line whether drawing
    // became busy or calm.
    EXPECT_EQ(frontend::governor_line(g, 0, frontend::governed_quality(g.level(), 2, 1)),
              "drawing busy (20.0 ms a field): in-betweens off, antialiasing off, scale 2x");
    for (int i = 0; i < 300; ++i) changed += g.add(5.0, field);  // calm at level 1
    ASSERT_EQ(changed, 2);
    EXPECT_EQ(g.level(), 0);
    // The 20.0 is the time measured earlier at level 0, the level now returned to.
    EXPECT_EQ(frontend::governor_line(g, 1, frontend::governed_quality(0, 2, 1)),
              "drawing calm (5.0 ms a field, 20.0 with the cut lifted): in-betweens on, antialiasing off, scale 2x");
    // Forced up at the start it never drew below: the clause is left out.
    Governor forced;
    // force() sets the level without any field having been timed at level 0, so there is no
    // earlier time to quote.
    forced.force(1);
    for (int i = 0; i < 300; ++i) forced.add(4.0, field);
    EXPECT_EQ(frontend::governor_line(forced, 1, frontend::governed_quality(0, 1, 1)),
              "drawing calm (4.0 ms a field): in-betweens on, antialiasing off, scale 1x");
}

}  // namespace
