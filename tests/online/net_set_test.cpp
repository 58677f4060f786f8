// The net set that the process runs play on: its cartridge image, loaded
// as the program loads it, starts with the synthetic game, and its BIOS is
// the G1-DMA boot BIOS.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "board/media/game_loading.h"
#include "board/media/media_board.h"
#include "board/romset/romset.h"

namespace {

std::vector<uint8_t> read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OnlineNetSet, TheCartridgeStartsWithTheGame) {
    const std::vector<uint8_t> game = read_all(QV_ZZZ_GAME);
    ASSERT_GT(game.size(), 0x140u);
    naomi2::MediaBoard media;
    ASSERT_TRUE(naomi2::load_game_roms(media, std::string(QV_NET_SET) + "/vf4cart.zip"));
    ASSERT_GE(media.rom.size(), game.size());
    EXPECT_TRUE(std::equal(game.begin(), game.end(), media.rom.begin()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(media.rom.data() + 0x134), 3), "ZZZ");
    BiosImages images;
    ASSERT_TRUE(naomi2::load_bios_and_eeproms(images, std::string(QV_NET_SET) + "/vf4cart.zip")) << images.error;
    EXPECT_EQ(images.bios.size(), 0x200000u);
}

}  // namespace
