#pragma once
// The board's texture recolour list as the renderer receives it with each
// frame: a shared, immutable list, compared by pointer.
#include <memory>
#include <vector>

namespace naomi2 {
struct TexRecolour;
}

namespace naomi2::rend {
using RecolourSet = std::shared_ptr<const std::vector<naomi2::TexRecolour>>;
}
