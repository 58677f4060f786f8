// Picture matching and in-betweens: models found again in the next
// picture, the tween the build leaves, and SceneBuilder::between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "render/renderer.h"
#include "render/renderer_impl.h"
#include "render/scene/scene_builder.h"
#include "tests/support/geometry_builder.h"

namespace {

using naomi2::rend::MatchTable;
using naomi2::rend::Projection;
using naomi2::rend::Scene;
using naomi2::rend::SceneBuilder;
using naomi2::rend::Tween;
using naomi2::rend::TweenVertex;
using naomi2::rend::Vertex;
using qvtest::GeometryList;

// Models at eye-space x offsets (depth 2), four vertices each.
GeometryList models(std::initializer_list<float> xs, int vertices = 4) {
    // Every model gets the same strip and the same tcw. Only element 12 of the matrix, the x
    // translation, differs, so two models of equal vertex count can be told apart by place alone.
    GeometryList g;
    g.projection(100, 320, 100, 240).material(0, 1u << 9, 0, 0);
    for (float x : xs) {
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        g.matrix(eye).model(2, qvtest::grid_strip(vertices, -2), {.tcw = 0x00001000u});
    }
    return g;
}

// Holds what must outlive one build. first() leaves nothing but its match table, which second()
// then reads, so first() has to run before it. The tween and scene kept here come from the second
// build alone.
struct Pictures {
    MatchTable previous, current;
    Tween tween;
    Scene scene;
    Projection projection{};

    void first(const GeometryList& g) {
        Scene s;
        SceneBuilder b(s, &projection, 0);
        // With no earlier table to look in, this build only records its models for the next one.
        b.set_matching(&previous, nullptr);
        b.add_commands(g.bytes().data(), g.bytes().size());
        b.finish();
    }
    void second(const GeometryList& g) {
        SceneBuilder b(scene, &projection, 0);
        // The new models go into current while their partners are looked up in previous. The two
        // tables must stay separate, or a model could be matched with one of its own picture.
        b.set_matching(&current, &previous);
        b.set_tween(&tween);
        b.add_commands(g.bytes().data(), g.bytes().size());
        b.finish();
    }
};

// A move of 0.2 is small beside the model's size of 1, so it counts as a close match. At 1.0 the
// result is compared byte for byte, so recomputing the vertices with even a rounding difference
// would fail.
TEST(Tweens, AnInBetweenMovesMatchedVerticesPartOfTheWayAndOneIsACopy) {
    Pictures p;
    p.first(models({0}));
    p.second(models({0.2f}));
    ASSERT_EQ(p.tween.vertices.size(), 4u);
    EXPECT_EQ(p.tween.vertices[0].has_previous, 1);
    EXPECT_EQ(p.tween.close_matches, 1u);
    EXPECT_EQ(p.tween.far_matches, 0u);
    Scene copy;
    p.scene.copy_to(copy);
    SceneBuilder::between(copy, p.tween, 1.0f, p.projection);
    ASSERT_EQ(copy.vertices.size(), p.scene.vertices.size());
    EXPECT_EQ(std::memcmp(copy.vertices.data(), p.scene.vertices.data(), copy.vertices.size() * sizeof(Vertex)), 0);
    // between() changes the scene it is given, so the second blend starts from a fresh copy of the
    // built one.
    p.scene.copy_to(copy);
    SceneBuilder::between(copy, p.tween, 0.5f, p.projection);
    // Vertex 0 at eye x 0.1, z -2: x = 320 - 100 * 0.1 * 0.5.
    EXPECT_NEAR(copy.vertices[0].x, 315.0f, 1e-4);
    // z holds the reciprocal of the depth: depth 2 gives 0.5, the same in both pictures.
    EXPECT_FLOAT_EQ(copy.vertices[0].z, 0.5f);
    EXPECT_FLOAT_EQ(copy.vertices[0].col[0], 1.0f);  // relit: unlit, so as the list gave it
}

// Both models have the same content, so only their order in the list can pair them. Vertices 0-3
// belong to the first model and 4-7 to the second. Had both taken the first entry, vertex 4 would
// show a previous x of 0 and not 5.
TEST(Tweens, IdenticalModelsTakeThePreviousEntriesByOccurrence) {
    Pictures p;
    p.first(models({0, 5}));
    p.second(models({0.1f, 5.1f}));
    ASSERT_EQ(p.tween.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(p.tween.vertices[0].previous_position[0], 0.0f);
    EXPECT_FLOAT_EQ(p.tween.vertices[4].previous_position[0], 5.0f);
    EXPECT_EQ(p.tween.close_matches, 2u);
}

TEST(Tweens, AModelWhoseVertexCountChangedHasNoPrevious) {
    Pictures p;
    p.first(models({0}, 4));
    p.second(models({0}, 6));
    ASSERT_EQ(p.tween.vertices.size(), 6u);
    EXPECT_EQ(p.tween.vertices[0].has_previous, 0);
    // A changed vertex count leaves the model unmatched, which is different from a far match:
    // neither counter moves.
    EXPECT_EQ(p.tween.close_matches + p.tween.far_matches, 0u);
}

// The model has size 1 and moves by 10, beyond the limit of 3. It still counts as a far match
// although its vertices get no previous position, so far_matches may not be read as the number of
// blended models.
TEST(Tweens, AModelThatMovedMoreThanThreeTimesItsSizeIsNotBlended) {
    Pictures p;
    p.first(models({0}));
    p.second(models({10}));
    EXPECT_EQ(p.tween.vertices.at(0).has_previous, 0);
    EXPECT_EQ(p.tween.far_matches, 1u);
}

TEST(TweensDeathTest, TheMatchTraceSaysWhyAModelIsNotBlended) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set inside the death statement, so it exists only in the child process and
    // the other tests run without it. The second pattern is anchored at both ends, so a single
    // trace line before "done" would fail it.
    EXPECT_EXIT(
        {
            setenv("VF4_MATCHDBG", "*", 1);
            Pictures p;
            p.first(models({0}));
            p.second(models({10}));
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "match tex 008000 count 4: own key\n  moved 10.00, size 1.00, depth 2.00 \\(not blended\\)\n");
    // An address selects by texture: 0x8000 is traced, 0x50000 is not.
    EXPECT_EXIT(
        {
            setenv("VF4_MATCHDBG", "50000", 1);
            Pictures p;
            p.first(models({0}));
            p.second(models({0.1f}));
            std::fprintf(stderr, "done\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^done\n$");
}

// Eye space looks along negative z, so z 0.5 lies behind the eye. Both positions are equal, so the
// blend stays at 0.5 and must be held at the limit: a z of 10000 is the reciprocal of depth
// 0.0001.
TEST(Tweens, ABlendedVertexNearerThanTheLimitIsProjectedAtTheLimit) {
    Scene scene;
    scene.vertices.resize(1);
    Tween tween;
    tween.projections.push_back({100, 320, 100, 240});
    TweenVertex tv;
    tv.has_previous = 1;
    tv.position[2] = 0.5f;
    tv.previous_position[2] = 0.5f;
    tween.vertices.push_back(tv);
    SceneBuilder::between(scene, tween, 0.5f, tween.projections[0]);
    EXPECT_FLOAT_EQ(scene.vertices[0].z, 10000.0f);
}

// The picture flow: an in-between of a model moved by half its size is
// blended; moved by its size (a far match, most of the matches) the
// in-between is the whole second picture.
TEST(Tweens, WhenFarMatchesWinTheInBetweenIsTheWholePicture) {
    struct Case {
        float move, want_eye_x;
    };
    // A move of 0.5 is a close match, and half of it puts the vertex at eye x 0.25, screen x
    // 307.5. A move of 1.0, exactly the model's size, is already far: the vertex is expected at
    // 270, where a blend would give 295.
    for (const Case& c : {Case{0.5f, 0.25f}, Case{1.0f, 1.0f}}) {
        // A new renderer for each case keeps the models of one case from being matched with those
        // of the other.
        naomi2::rend::Renderer r;
        std::vector<uint8_t> vram(0x1000000, 0);
        naomi2::Ta::Frame a, b;
        a.geometry = models({0}).bytes();
        b.geometry = models({c.move}).bytes();
        // The first picture only supplies the models that the second is matched against.
        r.blend = 1.0f;
        r.draw_picture(&a, vram.data(), 0);
        r.blend = 0.5f;
        naomi2::rend::Projection before = r.impl->projection;
        r.draw_picture(&b, vram.data(), 0);
        EXPECT_EQ(std::memcmp(&before, &r.impl->projection, sizeof before), 0);  // left as it was
        const naomi2::rend::Tween& t = r.impl->tween;
        EXPECT_EQ(t.close_matches + t.far_matches, 1u) << c.move;
        EXPECT_EQ(t.far_matches, c.move == 1.0f ? 1u : 0u) << c.move;
        ASSERT_FALSE(r.impl->picture.vertices.empty());
        // Vertex 0 of the square: screen x = 320 - 100 * x * 0.5.
        EXPECT_NEAR(r.impl->picture.vertices[0].x, 320 - 50 * c.want_eye_x, 1e-3) << c.move;
    }
}

}  // namespace
