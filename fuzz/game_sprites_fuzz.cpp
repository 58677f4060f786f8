// The card sprites' finder, decoding and cutting on raw bytes, no SDL: the
// bytes as a game image; then as the pixels of an image whose headers are
// made here (with sizes and files chosen by the first bytes); then as a
// rank sheet and a card sheet for the cutters. Nothing may be read outside.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/cards/game_sprites.h"

namespace {

void put_header(std::vector<std::uint8_t>& img, const char* name, std::uint32_t size, std::size_t room,
                const std::uint8_t* data, std::size_t n) {
    const std::size_t at = (img.size() + 255) / 256 * 256;
    img.resize(at + 256 + room, 0);
    for (int i = 0; i < 4; ++i)
        img[at + 12 + std::size_t(i)] = std::uint8_t(size >> (8 * i));
    std::memcpy(&img[at + 128], name, std::strlen(name) + 1);
    for (std::size_t i = 0; i < room && n; ++i)
        img[at + 256 + i] = data[i % n];
}

void check_glyphs(const cards::SpriteCut& c) {
    auto inside = [](const cards::SpriteGlyph& g) {
        if (g.slot == cards::kAtlasSlot && (g.x < 1 || g.y < 1 || g.x + g.w > 511 || g.y + g.h > 511))
            std::abort();
    };
    for (const auto& t : c.rank_tables)
        std::for_each(t.begin(), t.end(), inside);
    std::for_each(c.card_font.begin(), c.card_font.end(), inside);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cards::SpriteCut cut;
    if (cards::cut_game_sprites(data, size, cut))
        check_glyphs(cut);
    if (size < 8)
        return 0;
    // Sizes near the bounds, each file there or not, the room behind the
    // header sometimes shorter than the header says.
    const std::uint8_t pick = data[0];
    std::vector<std::uint8_t> img(std::size_t(data[1]) * 256 / 64, 0);
    const std::uint32_t name_size = 0x20000 - (pick & 1), game_size = 0x1A1800 - (pick >> 1 & 1);
    const std::size_t short_by = pick & 4 ? data[2] : 0;
    put_header(img, "spr_name.bin", name_size, 0x20000, data + 8, size - 8);
    if (pick & 8)
        put_header(img, "spr_card.bin", 0x8000 - (pick >> 4 & 1), 0x8000, data + 8, size - 8);
    if (pick & 32)
        put_header(img, "spr_nick_comm.bin", 0x6000 - (pick >> 6 & 1), 0x6000, data + 8, size - 8);
    put_header(img, "spr_game.bin", game_size, 0x1A1800, data + 8, size - 8);
    img.resize(img.size() - std::min(img.size(), short_by));
    if (cards::cut_game_sprites(img.data(), img.size(), cut))
        check_glyphs(cut);
    // The cutters alone, on a sheet of the bytes.
    std::vector<std::uint32_t> sheet(256 * 128);
    for (std::size_t i = 0; i < sheet.size(); ++i)
        sheet[i] = std::uint32_t(data[i % size]) << 24 | std::uint32_t(data[(i * 7) % size]);
    cards::GlyphAtlas atlas;
    cards::SpriteGlyph table[25];
    cards::cut_sheet_glyphs(atlas, sheet.data(), 128, 10, table, 48, 48);
    cards::cut_card_glyph(atlas, sheet.data(), data[3] & 127, data[4] & 127, data[5] & 127, data[6] & 127);
    return 0;
}
