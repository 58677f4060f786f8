// The looks' recolour list through the renderer's texture cache.
#include <gtest/gtest.h>

#include <memory>

#include "game/looks.h"
#include "render/texture/texture_cache.h"
#include "tests/support/texture_builder.h"

namespace {

TEST(RecolourInTheCache, AMatchingTextureIsRecolouredRightAfterItsDecode) {
    qvtest::TextureMemory mem;
    naomi2::rend::TextureCache cache;
    const uint32_t tcw = qvtest::Tcw{.address = 0x1000, .format = 1}.word(), tsp = qvtest::tsp_size(8, 8);
    mem.twiddled16(0x1000, 8, 8, std::vector<uint16_t>(64, 0xF800));  // pure red, RGB565
    cache.begin_picture();
    const naomi2::rend::DecodedTexture* plain = cache.decode(tcw, tsp, mem.vram.data(), mem.regs.data());
    // Decoded texels keep red in the lowest byte, so pure red reads 0x0000FF.
    ASSERT_EQ(plain->texels[0] & 0xFFFFFF, 0x0000FFu);
    // The hash is copied out because the mask finds its texture by content, not by address.
    const uint64_t hash = plain->content_hash;
    std::vector<uint8_t> mask(64, 0);
    mask[0] = 1;
    auto list = std::make_shared<std::vector<naomi2::TexRecolour>>();
    // The list gives its colour with blue in the lowest byte, the reverse of the texels: the same
    // number 0x0000FF means blue here.
    list->push_back({std::make_shared<const naomi2::TexMask>(naomi2::TexMask{hash, 8, 8, mask}), 0x0000FF});
    cache.recolour_list = list;
    // The raised generation tells the cache that the list changed; the second decode has the same
    // tcw, tsp and memory as the first and must still come out recoloured.
    ++cache.recolour_generation;
    cache.begin_picture();
    const naomi2::rend::DecodedTexture* blue = cache.decode(tcw, tsp, mem.vram.data(), mem.regs.data());
    EXPECT_NEAR(int((blue->texels[0] >> 16) & 0xFF), 255, 1) << "the masked texel turns blue";
    EXPECT_NEAR(int(blue->texels[0] & 0xFF), 0, 1);
    EXPECT_EQ(blue->texels[1] & 0xFFFFFF, 0x0000FFu) << "the others stay red";
}

}  // namespace
