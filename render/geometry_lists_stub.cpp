// Until the geometry chip's lists land, a list record is read past and
// leaves no model.
#include "render/scene_builder.h"

namespace naomi2::rend {

void SceneBuilder::geometry_list(const uint8_t*, uint32_t, bool) {}

void SceneBuilder::build_batch(Batch&) {}

}  // namespace naomi2::rend
