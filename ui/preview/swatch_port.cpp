/*
 * Lets the swatch worker drive a preview of its own through the port's calls. Requests, camera and
 * options pass to the preview or its atomics, while the pictures' count and the idle flag are read
 * under the preview's mutex. The board is created on the preview's thread and its address kept
 * here under a second mutex, so texture calls from the worker can reach it.
 */
#include "ui/preview/swatch_port.h"

#include "ui/preview/preview_impl.h"

namespace vf4preview {

SwatchPort::SwatchPort(MachineMaker make) : make_(std::move(make)) {
    // The passes ask for their own scale; a picture at scale 1 is enough
    // for the colours.
    preview_.scale = 1;
}

void SwatchPort::start(const std::string& game_path) {
    // The board is made on the preview thread; the texture calls reach it
    // from the worker's.
    MachineMaker make = [this](const std::string& zip, Version& version, std::string& error) {
        // A missing maker or a null board ends in an error text, but a message the maker left is
        // kept.
        std::unique_ptr<Machine> m = make_ ? make_(zip, version, error) : nullptr;
        if (!m && error.empty())
            error = "no board";
        // Until this assignment the texture calls find no board: textures returns an empty list
        // and clear_textures does nothing.
        std::lock_guard<std::mutex> lock(machine_mutex_);
        machine_ = m.get();
        return m;
    };
    preview_.start(game_path, std::move(make));
}

// The sense is reversed, because the preview's own flag set to true is what leaves it idle.
void SwatchPort::set_shown(bool shown) { preview_.set_shown(!shown); }

bool SwatchPort::paused() {
    std::lock_guard<std::mutex> lock(preview_.impl->mutex);
    return preview_.impl->idle != 0;
}

void SwatchPort::set_capture(bool on) { preview_.impl->texture_option.exchange(on ? 1 : 0); }

void SwatchPort::set_scale(int32_t scale) { preview_.impl->scale_request.exchange(scale); }

void SwatchPort::set_camera(float yaw, float distance, float height) {
    Preview::Impl& p = *preview_.impl;
    p.yaw.exchange(yaw);
    p.distance.exchange(distance);
    p.height.exchange(height);
}

uint64_t SwatchPort::set_look(int32_t fighter, int32_t costume, const naomi2::Vf4Look& look) {
    return preview_.set_look(fighter, costume, look);
}

// A picture without pixels counts as not ready.
bool SwatchPort::ready_frame(uint64_t request, swatches::Frame& out) {
    return preview_.ready_picture(request, out.pixels, out.width, out.height) && !out.pixels.empty();
}

bool SwatchPort::failed() { return preview_.state.load() == 4; }

// The board is held only while the list is fetched; the texels are then moved, not copied, after
// the lock is released.
std::vector<swatches::TexRecord> SwatchPort::textures() {
    std::vector<KeptTexture> kept;
    {
        std::lock_guard<std::mutex> lock(machine_mutex_);
        if (machine_)
            kept = machine_->kept_textures();
    }
    std::vector<swatches::TexRecord> out;
    out.reserve(kept.size());
    for (KeptTexture& k : kept)
        out.push_back({k.hash, k.tcw, k.tsp, k.width, k.height, std::move(k.texels)});
    return out;
}

void SwatchPort::clear_textures() {
    std::lock_guard<std::mutex> lock(machine_mutex_);
    if (machine_)
        machine_->forget_kept_textures();
}

uint64_t SwatchPort::pictures() {
    std::lock_guard<std::mutex> lock(preview_.impl->mutex);
    return preview_.impl->pictures.finished;
}

// Each port gets a copy of the maker, so the result can be called repeatedly.
swatches::PortMaker swatch_port_maker(MachineMaker make) {
    return [make = std::move(make)]() -> std::unique_ptr<swatches::PreviewPort> {
        return std::make_unique<SwatchPort>(make);
    };
}

}  // namespace vf4preview
