// Until picture matching lands an in-between picture is the frame's scene
// unmoved.
#include "render/scene_builder.h"

namespace naomi2::rend {

void SceneBuilder::between(Scene&, Tween&, float, const Projection&) {}

void SceneBuilder::tween_snapshot() {
    if (!tween_) return;
    tween_->light_set_records.assign(light_set_records_->begin(), light_set_records_->end());
}

}  // namespace naomi2::rend
