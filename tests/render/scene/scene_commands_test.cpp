// The scene builder's command stream, the placing of geometry batches and
// the shadow cut at finish.
#include <gtest/gtest.h>

#include <thread>

#include "render/scene/scene_builder.h"
#include "render/worker_pool.h"
#include "tests/support/ta_builder.h"

namespace {

using naomi2::rend::Batch;
using naomi2::rend::CutGroup;
using naomi2::rend::Projection;
using naomi2::rend::Scene;
using naomi2::rend::SceneBuilder;
using naomi2::rend::Triangle;
using naomi2::rend::Vertex;
using naomi2::rend::WorkerPool;
using qvtest::TaList;
using qvtest::TaStream;

// Yields exactly one triangle in the given list. The tests below count one per stream, so a
// further vertex here would upset their expected sizes.
std::vector<uint8_t> triangle_stream(TaList list) {
    TaStream s;
    s.polygon(list).vertex_at(0, 0, 1).vertex_at(1, 0, 1).vertex_at(0, 1, 1, {}, true).end_of_list();
    return s.bytes();
}

// Lays the words out low byte first and leaves the rest zero: 0x00020080 becomes 80 00 02 00.
// Nothing checks the room, so bytes must be at least four times the number of words.
std::vector<uint8_t> words(std::initializer_list<uint32_t> w, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    size_t i = 0;
    for (uint32_t v : w) {
        for (int k = 0; k < 4; ++k) out[i + size_t(k)] = uint8_t(v >> (8 * k));
        i += 4;
    }
    return out;
}

TEST(SceneCommands, KindsZeroToThreeAndAnOverrunEndsTheStream) {
    std::vector<uint8_t> g;
    qvtest::append_record(g, 0, triangle_stream(TaList::opaque));
    // A call packet of 32 bytes: words A, B, C lead it.
    qvtest::append_record(g, 2 | 0x80, words({0x00020080, 0x00000000, 0xC0FFEE}, 32));
    Scene scene;
    Projection projection{};
    SceneBuilder b(scene, &projection, 7);
    b.add_commands(g.data(), g.size());
    EXPECT_EQ(scene.triangles[0].size(), 1u);
    EXPECT_EQ(b.global_state().culling_off, 1);  // B bit 27 clear
    EXPECT_EQ(b.global_state().shadow, 1);
    EXPECT_EQ(b.global_state().word_c, 0xC0FFEEu);
    EXPECT_EQ(b.clip_word() >> 28, 2u);
    EXPECT_EQ(b.value(), 7u);

    std::vector<uint8_t> h;
    // The same builder goes on, so the state left by g is still there to be cleared: culling_off
    // goes from 1 to 0 and word_c from 0xC0FFEE to 0.
    qvtest::append_record(h, 3, {});
    qvtest::append_record(h, 9, {1, 2, 3});  // unknown kind: skipped
    qvtest::append_record(h, 0, triangle_stream(TaList::translucent));
    // The records of h stay whole and one more follows with its last byte missing. It must be
    // dropped entirely: no punch-through triangle, though the translucent one before it arrives.
    std::vector<uint8_t> cut = h;
    std::vector<uint8_t> overrun;
    qvtest::append_record(overrun, 0, triangle_stream(TaList::punch_through));
    cut.insert(cut.end(), overrun.begin(), overrun.end() - 1);  // runs past the end
    b.add_commands(cut.data(), cut.size());
    EXPECT_EQ(b.global_state().culling_off, 0);
    EXPECT_EQ(b.global_state().word_c, 0u);
    EXPECT_EQ(b.clip_word() >> 28, 0u);  // the next header set the mode again
    EXPECT_EQ(scene.triangles[2].size(), 1u);
    EXPECT_TRUE(scene.triangles[4].empty());
}

// Batches placed as a geometry-chip model's output would be.
void add_batch(uint8_t list, uint32_t insertion, int tag, size_t triangles) {
    // Static members of SceneBuilder collect the batches until run_batches places them. The tag
    // goes into the polygon number and into x of the vertices, so a test can check the order of
    // triangles and, separately, that their indices reach the right vertices.
    Batch& b = SceneBuilder::new_batch();
    b.list = list;
    b.insertion = insertion;
    b.vertices.resize(3);
    for (Vertex& v : b.vertices) v.x = float(tag);
    for (size_t i = 0; i < triangles; ++i) b.triangles.push_back({{0, 1, 2}, tag, float(tag)});
}

TEST(SceneBatches, BatchTrianglesComeRightAfterTheTrianglesPresentAtTheirCommand) {
    Scene scene;
    Projection projection{};
    SceneBuilder b(scene, &projection, 0);
    std::vector<uint8_t> t = triangle_stream(TaList::opaque);
    b.add_polygons(t.data(), t.size());
    b.add_polygons(t.data(), t.size());
    b.add_polygons(t.data(), t.size());  // opaque: tile triangles 0, 1, 2 (polygons 0..2)
    // The insertion value counts triangles of that list: 1 puts a batch after tile triangle 0, and
    // two batches with the same value keep the order they were added in. 3 equals the list's size,
    // so 102 lands at the end.
    add_batch(0, 1, 100, 2);
    add_batch(2, 0, 200, 1);
    add_batch(0, 1, 101, 1);
    add_batch(0, 3, 102, 1);
    b.run_batches();
    std::vector<int> order;
    for (const Triangle& tri : scene.triangles[0]) order.push_back(tri.polygon);
    EXPECT_EQ(order, (std::vector<int>{0, 100, 100, 101, 1, 2, 102}));
    ASSERT_EQ(scene.triangles[2].size(), 1u);
    // Each batch's vertices after the scene's, indices raised by the base.
    EXPECT_EQ(scene.vertices.size(), 9u + 12u);
    // Vertices follow the order of adding, whatever the list: tile triangles own 0 to 8, batch 100
    // owns 9 to 11 and batch 200 owns 12 to 14.
    EXPECT_EQ(scene.triangles[0][1].v[0], 9u);
    EXPECT_EQ(scene.triangles[2][0].v[2], 14u);
    EXPECT_FLOAT_EQ(scene.vertices[scene.triangles[0][6].v[0]].x, 102.0f);
    EXPECT_TRUE(SceneBuilder::batches().empty());
}

TEST(SceneBatches, ThePoolIsUsedFromSixteenBatches) {
    for (int n : {15, 16}) {
        // 99 is neither expected count, so a thread that never stores its result fails. The join
        // comes before the read, which is why a plain variable is enough.
        size_t threads = 99;
        std::thread([&] {
            Scene scene;
            Projection projection{};
            SceneBuilder b(scene, &projection, 0);
            for (int i = 0; i < n; ++i) add_batch(0, 0, i, 1);
            b.run_batches();
            EXPECT_EQ(scene.triangles[0].size(), size_t(n));
            EXPECT_EQ(scene.triangles[0].back().polygon, n - 1);
            threads = WorkerPool::current().thread_count();
        }).join();
        EXPECT_EQ(threads, n == 15 ? 0u : 3u) << n;
    }
}

TEST(SceneShadowCut, GroupsNearThePreviewPointLoseTheirVolumes) {
    Scene scene;
    for (int i = 0; i < 4; ++i) scene.opaque_volumes.push_back({0, 0, uint32_t(i), 5});
    scene.translucent_volumes.push_back({0, 0, 0, 5});
    Projection projection{};
    SceneBuilder b(scene, &projection, 0);
    naomi2::rend::ShadowCut cut;
    cut.on = 1;
    cut.a_x = 0, cut.a_z = 0, cut.radius = 1.0f, cut.b_x = 10, cut.b_z = 0;
    b.set_shadow_cut(cut);
    // Centres (0.5, 0) near A, (10, 0) at B, (0, 3) off the line, (20, 20) far.
    b.cut_groups().push_back({1.0f, 0.0f, 2, 0, 0, 1});
    // The first three values are summed x, summed z and the number of points: 1.0 over 2 gives the
    // centre 0.5 above. Then come the list, 0 opaque or 1 translucent, and a half-open range of
    // volumes.
    b.cut_groups().push_back({10.0f, 0.0f, 1, 0, 1, 2});
    b.cut_groups().push_back({0.0f, 3.0f, 0, 0, 2, 3});  // a count of 0 counts as 1
    b.cut_groups().push_back({20.0f, 20.0f, 1, 1, 0, 1});
    b.finish();
    // Only the group 0.5 from A is within the radius of 1. A cut sets the count to 0 and leaves
    // the volume in place, so the other indices still hold. Volume 3 belongs to no group.
    EXPECT_EQ(scene.opaque_volumes[0].count, 0u);
    EXPECT_EQ(scene.opaque_volumes[1].count, 5u);
    EXPECT_EQ(scene.opaque_volumes[2].count, 5u);
    EXPECT_EQ(scene.opaque_volumes[3].count, 5u);
    EXPECT_EQ(scene.translucent_volumes[0].count, 5u);
    EXPECT_TRUE(b.cut_groups().empty());
}

TEST(SceneShadowCut, OffByDefault) {
    Scene scene;
    scene.opaque_volumes.push_back({0, 0, 0, 5});
    Projection projection{};
    SceneBuilder b(scene, &projection, 0);
    b.cut_groups().push_back({0, 0, 1, 0, 0, 1});
    b.finish();
    EXPECT_EQ(scene.opaque_volumes[0].count, 5u);
}

}  // namespace
