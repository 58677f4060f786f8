// Until the texture cache lands: nothing is decoded or kept.
#include "render/texture_cache.h"

namespace naomi2::rend {

void TextureCache::begin_picture() {}

}  // namespace naomi2::rend
