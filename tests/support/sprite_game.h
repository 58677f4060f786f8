#pragma once
// The card tests' game image: the four sprite files with a few glyphs drawn
// in, blobs of 3 and 4 pixels, and faint pixels round a glyph.
#include <cstdint>

#include "tests/support/sprite_image.h"

namespace qv {

struct SpriteGame {
    SpriteImage img;
    std::size_t name = 0, game = 0, card = 0, nick = 0;
    static constexpr std::uint16_t kSolid = 0xFFFF, kFaint = 0x3FFF;

    explicit SpriteGame(bool with_card = true) {
        img.bytes.resize(3 * 256, 0);
        name = img.add_file("spr_name.bin", 0x20000);
        game = img.add_file("spr_game.bin", 0x1A1800);
        if (with_card)
            card = img.add_file("spr_card.bin", 0x8000);
        nick = img.add_file("spr_nick_comm.bin", 0x6000);
        // "A" in its cell (column 1, row 2); "B"'s cell holds only a faint pixel.
        img.rect(name, 512, 128, 35, 70, 40, 79, kSolid);
        img.texel(name, 512, 128, 70, 70, kFaint);
        for (const char* c = "0123456789WINSLR%"; *c; ++c) {
            const int i = *c - 32, left = (i % 16) * 32, top = (i / 16) * 32;
            img.rect(name, 512, 128, left + 4, top + 6, left + 13, top + 25, kSolid);
        }
        // Rank sheet 0 (VQ): cell 0's glyph; cell 1's glyph with a 4-pixel blob
        // that lies in cell 0 but nearer cell 1's; a 3-pixel blob alone in cell 6.
        const std::size_t vq = game + 0x188800;
        img.vq_entry(vq, 1, kSolid, kSolid, kSolid, kSolid);
        img.vq_entry(vq, 2, kSolid, kSolid, kSolid, 0);
        img.vq_entry(vq, 3, kFaint, kFaint, kFaint, kFaint);
        for (int by = 5; by <= 8; ++by)
            for (int bx = 5; bx <= 8; ++bx)
                img.vq_block(vq, 256, 256, bx, by, 1);
        for (int by = 5; by <= 8; ++by)
            for (int bx = 28; bx <= 31; ++bx)
                img.vq_block(vq, 256, 256, bx, by, 1);
        img.vq_block(vq, 256, 256, 24, 6, 1);  // pixels 48-49, 12-13
        img.vq_block(vq, 256, 256, 25, 6, 3);  // faint 50-51: 50 touches the blob
        img.vq_block(vq, 256, 256, 26, 8, 3);  // faint 52-53, 16-17: touches nothing
        img.vq_block(vq, 256, 256, 50, 50, 2);
        // Rank sheet 2 (twiddled, 48-pixel cells): a glyph in cell 7.
        img.rect(game + 0x191800, 256, 128, 100, 50, 103, 52, kSolid);
        // The card sheet: "W" bright with a dim pixel beside it; "L" has nothing bright.
        if (with_card) {
            img.rect(card, 128, 128, 90, 50, 95, 57, kSolid);
            img.texel(card, 128, 128, 100, 60, 0xF888);
        }
        img.rect(nick + 0x4000, 64, 64, 0, 0, 63, 63, 0xF0F0);
    }
};

}  // namespace qv
