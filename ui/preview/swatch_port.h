// The swatch worker's preview board: a vf4preview::Preview of its own
// behind the worker's port, started at render scale 1.
#pragma once

#include "ui/cards/swatches.h"
#include "ui/preview/preview.h"

#include <mutex>

namespace vf4preview {

class SwatchPort final : public swatches::PreviewPort {
public:
    explicit SwatchPort(MachineMaker make);
    ~SwatchPort() override = default;

    void start(const std::string& game_path) override;
    void set_shown(bool shown) override;
    bool paused() override;
    void set_capture(bool on) override;
    void set_scale(int32_t scale) override;
    void set_camera(float yaw, float distance, float height) override;
    uint64_t set_look(int32_t fighter, int32_t costume, const naomi2::Vf4Look& look) override;
    bool ready_frame(uint64_t request, swatches::Frame& out) override;
    bool failed() override;
    std::vector<swatches::TexRecord> textures() override;
    void clear_textures() override;
    uint64_t pictures() override;

    Preview& preview() { return preview_; }

private:
    MachineMaker make_;
    // The board the preview thread made; it lives as long as the preview.
    std::mutex machine_mutex_;
    Machine* machine_ = nullptr;
    // Last, so it stops (and its thread ends) before the rest goes.
    Preview preview_;
};

// The worker's port maker over boards from `make`.
swatches::PortMaker swatch_port_maker(MachineMaker make);

}  // namespace vf4preview
