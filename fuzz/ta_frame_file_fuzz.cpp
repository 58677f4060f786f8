// Fuzzes the frame file reader and the scene builder behind it: any bytes
// are refused or read, never read past their end, a video memory image is
// always exactly 16 MiB, and a frame that is read builds a scene whose
// indices all point inside it. The bytes as a file are read as the file
// reader reads them, to the same frame; grown (sparsely) past the largest
// frame file they are refused without being read. Seeds come from
// qv_frame_seeds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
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

const std::string& path() {
    // In memory where there is such a file system.
    static const std::string p = [] {
        char shm[] = "/dev/shm/qv-ta-frame-fuzz-XXXXXX", tmp[] = "/tmp/qv-ta-frame-fuzz-XXXXXX";
        int fd = mkstemp(shm);
        char* made = shm;
        if (fd < 0) {
            fd = mkstemp(tmp);
            made = tmp;
        }
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(made);
    }();
    return p;
}

// The file reader agrees with the decoder on the same bytes, and refuses
// them once the file is larger than any frame file.
void as_file(const uint8_t* data, size_t size) {
    const int fd = ::open(path().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || (size && ::write(fd, data, size) != ssize_t(size))) std::abort();
    ::close(fd);
    // Without the video memory (whose unpacking the main run checks), as
    // the decoder reads the same bytes without it.
    naomi2::Ta::Frame frame;
    const bool decoded = naomi2::decode_ta_frame(data, size, frame);
    naomi2::Ta::Frame read;
    std::string error;
    const bool ok = naomi2::read_ta_frame_file(path(), read, error);
    if (ok != decoded || ok != error.empty()) std::abort();
    if (ok && (read.regs != frame.regs || read.fifo != frame.fifo || read.geometry != frame.geometry)) std::abort();
    if (::truncate(path().c_str(), off_t(257u << 20) + off_t(size % 4096)) != 0) std::abort();
    if (naomi2::read_ta_frame_file(path(), read, error) || error.find("too large") == std::string::npos)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    naomi2::Ta::Frame frame;
    std::vector<uint8_t> vram;
    const bool decoded = naomi2::decode_ta_frame(data, size, frame, &vram);
    as_file(data, size);
    if (!decoded) return 0;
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
