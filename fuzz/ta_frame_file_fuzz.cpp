// Fuzzes the frame file reader and the scene builder behind it: any bytes
// are refused or read, never read past their end, a video memory image is
// always exactly 16 MiB, and a frame that is read builds a scene whose
// indices all point inside it. Seeds come from qv_frame_seeds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/ta/ta_frame_file.h"
#include "render/renderer_impl.h"
#include "render/scene/scene_builder.h"

namespace {

void check(const naomi2::rend::Scene& s) {
    for (const auto& list : s.triangles)
        for (const auto& t : list) {
            for (uint32_t v : t.v)
                if (v >= s.vertices.size()) std::abort();
            if (t.polygon < 0 || size_t(t.polygon) >= s.polygons.size()) std::abort();
        }
    for (const auto* volumes : {&s.opaque_volumes, &s.translucent_volumes})
        for (const auto& v : *volumes)
            if (size_t(v.first) + v.count > s.volume_triangles.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    naomi2::Ta::Frame frame;
    std::vector<uint8_t> vram;
    if (!naomi2::decode_ta_frame(data, size, frame, &vram)) return 0;
    if (!vram.empty() && vram.size() != naomi2::kTaFrameVramBytes) std::abort();
    naomi2::rend::Scene scene;
    naomi2::rend::Projection projection = naomi2::rend::initial_projection();
    {
        // As the renderer feeds a builder: the display lists, then the
        // geometry records.
        naomi2::rend::SceneBuilder b(scene, &projection, 0);
        if (!frame.fifo.empty()) b.add_polygons(frame.fifo.data(), frame.fifo.size());
        if (!frame.geometry.empty()) b.add_commands(frame.geometry.data(), frame.geometry.size());
        b.finish();
    }
    check(scene);
    return 0;
}
