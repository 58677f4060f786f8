// The emblem atlas from a synthetic ROM image and RAM table: the finder's
// bounds, the table's checks, untwiddling, flipping and the formats.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/menus/emblem_atlas.h"

namespace {

constexpr std::size_t kTable = 0x321664;
constexpr std::size_t kSheet = 0x57000;

void put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = std::uint8_t(x >> (8 * i));
}

struct Game {
    std::vector<std::uint8_t> rom, ram;
    static constexpr std::size_t header = 512;  // a step past the first
    Game() : rom(header + 256 + kSheet + 64, 0), ram(kTable + 174 * 16, 0) {
        std::memcpy(&rom[header + 128], "spr_emb.bin", 12);
        put32(rom, header + 12, std::uint32_t(kSheet));
        for (int k = 0; k < 174; ++k) {
            std::uint8_t* e = &ram[kTable + std::size_t(k) * 16];
            e[0] = 32, e[2] = 32, e[4] = std::uint8_t(k % 3), e[5] = 1;
            put32(ram, kTable + std::size_t(k) * 16 + 8, 0x0C400000u + 2048u * std::uint32_t(k));
        }
    }
    // Emblem k's pixel at column x, row y as drawn (bottom row first).
    void pixel(int k, std::uint32_t x, std::uint32_t y, std::uint16_t v) {
        std::size_t at = header + 256 + 2048 * std::size_t(k) + 2 * frontend::twiddled_index(x, 31 - y);
        rom[at] = std::uint8_t(v), rom[at + 1] = std::uint8_t(v >> 8);
    }
    std::vector<std::uint32_t> atlas() const {
        return frontend::emblem_atlas_pixels(rom.data(), rom.size(), ram.data(), ram.size());
    }
};

std::uint32_t at(const std::vector<std::uint32_t>& a, int x, int y) { return a[std::size_t(y) * 512 + std::size_t(x)]; }

TEST(EmblemAtlas, TwiddleAndFormats) {
    EXPECT_EQ(frontend::twiddled_index(0, 1), 1u);
    EXPECT_EQ(frontend::twiddled_index(1, 0), 2u);
    EXPECT_EQ(frontend::twiddled_index(31, 31), 1023u);
    EXPECT_EQ(frontend::twiddled_index(2, 1), 9u);
    EXPECT_EQ(frontend::emblem_pixel(0x801F, 0), 0xFFFF0000u);
    EXPECT_EQ(frontend::emblem_pixel(0x7C00, 0), 0x000000FFu);
    EXPECT_EQ(frontend::emblem_pixel(0x07E0, 1), 0xFF00FF00u);
    EXPECT_EQ(frontend::emblem_pixel(0x0010, 1), 0xFF830000u);  // 16 * 255 / 31, rounded down
    EXPECT_EQ(frontend::emblem_pixel(0xF00F, 2), 0xFFFF0000u);
    EXPECT_EQ(frontend::emblem_pixel(0x8F00, 2), 0x880000FFu);
}

TEST(EmblemAtlas, CellsFromTheSheet) {
    Game g;
    g.pixel(0, 1, 0, 0xF00F);   // format 0 entry: 1555
    g.pixel(2, 0, 31, 0xF00F);  // format 2: 4444, red
    g.pixel(17, 5, 6, 0x07E0);  // format 2 (17 % 3): green 0, alpha 0
    g.pixel(173, 31, 31, 0x801F);
    auto a = g.atlas();
    ASSERT_EQ(a.size(), 512u * 352u);
    EXPECT_EQ(at(a, 1, 0), frontend::emblem_pixel(0xF00F, 0));
    EXPECT_EQ(at(a, 64, 31), 0xFFFF0000u);
    EXPECT_EQ(at(a, 32 + 5, 32 + 6), frontend::emblem_pixel(0x07E0, 2));  // cell 17: column 1, row 1
    EXPECT_EQ(at(a, (173 % 16) * 32 + 31, (173 / 16) * 32 + 31), frontend::emblem_pixel(0x801F, 173 % 3));
    EXPECT_EQ(at(a, 0, 0), 0u);
}

TEST(EmblemAtlas, NoneFromABrokenImageOrTable) {
    struct Case {
        const char* what;
        void (*spoil)(Game&);
    } cases[] = {
        {"entry 100 without its flag", [](Game& g) { g.ram[kTable + 100 * 16 + 5] = 0; }},
        {"entry 5 at another address", [](Game& g) { put32(g.ram, kTable + 5 * 16 + 8, 0); }},
        {"entry 7 of format 3", [](Game& g) { g.ram[kTable + 7 * 16 + 4] = 3; }},
        {"entry 0 16 wide", [](Game& g) { g.ram[kTable] = 16; }},
        {"RAM one byte short", [](Game& g) { g.ram.pop_back(); }},
        {"sheet too small", [](Game& g) { put32(g.rom, Game::header + 12, std::uint32_t(kSheet - 1)); }},
        {"sheet past the image", [](Game& g) { put32(g.rom, Game::header + 12, std::uint32_t(kSheet + 65)); }},
        // A size that wraps 32-bit arithmetic round into a pass.
        {"huge size", [](Game& g) { put32(g.rom, Game::header + 12, 0xFFFFFF00u); }},
        {"other name", [](Game& g) { g.rom[Game::header + 128] = 'x'; }},
        {"name not ended", [](Game& g) { g.rom[Game::header + 139] = 'x'; }},
    };
    for (const Case& c : cases) {
        Game g;
        c.spoil(g);
        EXPECT_TRUE(g.atlas().empty()) << c.what;
    }
    Game g;
    std::size_t data_at = 0, size = 0;
    EXPECT_FALSE(frontend::find_game_file(g.rom.data(), 268, "spr_emb.bin", 268, data_at, size));
    std::vector<std::uint8_t> small(268, 0);
    std::memcpy(&small[128], "spr_emb.bin", 12);
    EXPECT_TRUE(frontend::find_game_file(small.data(), small.size(), "spr_emb.bin", 268, data_at, size));
    EXPECT_EQ(data_at, 256u);
    EXPECT_FALSE(frontend::find_game_file(small.data(), small.size() - 1, "spr_emb.bin", 268, data_at, size));
}

// The atlas is built once from what the game says; a moment when the game
// could not be read (the game thread not held) or a texture that could not
// be made is no answer, and the next picture tries again.
TEST(EmblemAtlas, BuiltOnlyFromTheGamesAnswer) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(r, nullptr);
    const Game g;
    const SDL_FRect rect{0, 0, 32, 32};
    int asked = 0;
    bool readable = false;
    auto pixels = [&](std::vector<std::uint32_t>& px) {
        ++asked;
        if (!readable) return false;
        px = g.atlas();
        return true;
    };
    frontend::EmblemAtlas atlas;
    bool lost = false;
    atlas.check(r, g.rom.data(), lost, pixels);
    EXPECT_FALSE(atlas.draw(r, 1, rect));
    atlas.check(r, g.rom.data(), lost, pixels);
    EXPECT_EQ(asked, 2) << "a failed read is asked again";
    readable = true;
    atlas.check(r, g.rom.data(), lost, pixels);
    EXPECT_TRUE(atlas.draw(r, 1, rect));
    atlas.check(r, g.rom.data(), lost, pixels);
    EXPECT_EQ(asked, 3) << "a made atlas is kept";
    // A game without emblems answers "none" once, for good.
    frontend::EmblemAtlas none;
    int none_asked = 0;
    auto no_atlas = [&](std::vector<std::uint32_t>&) {
        ++none_asked;
        return true;
    };
    none.check(r, g.rom.data(), lost, no_atlas);
    none.check(r, g.rom.data(), lost, no_atlas);
    EXPECT_EQ(none_asked, 1);
    EXPECT_FALSE(none.draw(r, 1, rect));
    atlas.release();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace
