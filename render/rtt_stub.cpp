// Until render to texture lands: its scene is built and dropped, nothing
// stands over video memory and nothing is ever pending.
#include <cstdlib>

#include "render/renderer.h"
#include "render/renderer_impl.h"
#include "render/rtt.h"

namespace naomi2::rend {

void draw_rtt(Renderer&, const Ta::Frame*, const uint8_t*) {}

void watch_rtt_memory(Renderer&, const Ta::Frame*, const uint8_t*) {}

void age_rtt_images(Renderer& r) {
    for (RttImage& image : r.impl->rtt_images) ++image.age;
}

bool rtt_log_on() {
    static const bool on = std::getenv("VF4_RTTLOG") != nullptr;
    return on;
}

void Renderer::finish_rtt() {}

}  // namespace naomi2::rend
