// Guarded code and option patches: a site is written only while it holds
// the game's value or the patched one, so a version that moved its code is
// never damaged; every write is followed by the recompiler's write notice,
// because translated code must be rebuilt when its source words change.
#include <cstdlib>
#include <cstring>

#include "game/ram.h"
#include "game/vf4.h"

namespace naomi2 {

// Recognises the running version, compares known places in RAM with the values expected there, and
// changes the ones that match. The patch functions reach vf4_poke directly or through the put
// helpers, so a single place compares, copies and sends the notice. vf4_poke returns 0 both for a
// refused span and for bytes that already stand, which lets a repeated call pass without a new
// notice. The red face and detail patches can be switched back by a later call with the opposite
// flag; the others go one way.
uint32_t vf4_poke(Board& board, uint32_t offset, const void* source, uint32_t length) {
    if (length == 0 || !ram::inside(offset, length)) return 0;
    uint8_t* at = board.system_ram.data() + offset;
    if (std::memcmp(at, source, length) == 0) return 0;
    std::memcpy(at, source, length);
    ram::notice_covering(board, offset, length);
    return length;
}

namespace {

struct BaseSite {
    Vf4Version version;
    uint32_t offset;
    uint16_t game;
    uint16_t patched;
};

constexpr BaseSite kBaseSites[] = {
    {Vf4Version::vf4tuned, 0x7F42A, 0x6943, 0xE900}, {Vf4Version::vf4tuned, 0x206AC, 0x0708, 0x0001},
    {Vf4Version::vf4evo, 0x74F68, 0x6843, 0xE800},   {Vf4Version::vf4evo, 0x2066A, 0x0708, 0x0001},
    {Vf4Version::vf4, 0x2CC92, 0x8801, 0x887F},      {Vf4Version::vf4, 0x2CD1C, 0x8801, 0x887F},
    {Vf4Version::vf4, 0x2CD98, 0x0708, 0x0001},
};

struct VersionSite {
    Vf4Version version;
    uint32_t offset;
};

constexpr VersionSite kRedFaceSites[] = {
    {Vf4Version::vf4evoct, 0xB9864}, {Vf4Version::vf4evo, 0xBBC04}, {Vf4Version::vf4tuned, 0xDAD04}};
constexpr uint16_t kRedFaceOff = 0x2008, kRedFaceOn = 0x0018;

struct DetailRow {
    Vf4Version version;
    uint32_t entries[4];
};

constexpr DetailRow kDetailRows[] = {
    {Vf4Version::vf4tuned, {0xB95E0, 0xCB060, 0xCB100, 0xCB260}},
    {Vf4Version::vf4evo, {0x9D280, 0xAE480, 0xAE520, 0xAE680}},
    {Vf4Version::vf4evoct, {0x9AD60, 0xABF20, 0xABFC0, 0xAC120}},
};
constexpr uint64_t kDetailGame[4] = {0x2FB62FA62F962F86, 0x7FFC4F222FE62F86, 0xD1066EF34F222FE6,
                                     0x2FB62FA62F962F86};
// An immediate return of 0: rts with mov #0,r0 in its delay slot, two nops.
constexpr uint64_t kReturnStub = 0x00090009E000000B;

// Joins two 16-bit reads, low half first, so the bytes 90 AC 01 1B read as 0x1B01AC90.
// vf4_patch_word passes o + 5, an odd offset.
uint32_t unaligned32(const Board& b, uint32_t o) {
    return uint32_t(ram::u16(b, o)) | uint32_t(ram::u16(b, o + 2)) << 16;
}

// Looks at the environment once per process and keeps the answer. Only the variable's presence
// counts, so VF4_RENEW_SHOWN=0 also sets it.
bool renew_shown() {
    static const bool set = std::getenv("VF4_RENEW_SHOWN") != nullptr;
    return set;
}

}  // namespace

bool vf4_patch_code(Board& board) {
    const Vf4Version v = vf4_version(board);
    if (!board.media.gdrom || v == Vf4Version::none) return false;
    bool all = false;
    bool any = false;
    for (const BaseSite& s : kBaseSites) {
        if (s.version != v) continue;
        // The result turns true at the version's first row, so a version without rows would give
        // false, not an empty success.
        if (!any) all = true;
        any = true;
        const uint16_t w = ram::u16(board, s.offset);
        // A site that is already patched counts as success without a write. A foreign word makes
        // the result false, but the remaining sites are still handled and earlier writes stay.
        if (w == s.game)
            ram::put16(board, s.offset, s.patched);
        else if (w != s.patched)
            all = false;
    }
    return all;
}

void vf4_patch_word(Board& board, bool red_face) {
    const Vf4Version v = vf4_version(board);
    for (const VersionSite& s : kRedFaceSites) {
        if (s.version != v) continue;
        const uint32_t o = s.offset;
        // The bytes around the word identify the site, from o - 4 to o + 11. Those at o + 2 and o
        // + 4 are left out of the comparison. The last two reads overlap at o + 8, where both
        // expect 0x1B.
        if (ram::u32(board, o - 4) != 0x0009400B || ram::u8(board, o + 3) != 0x8B ||
            unaligned32(board, o + 5) != 0x1B01AC90 || unaligned32(board, o + 8) != 0x7628661B)
            continue;
        const uint16_t w = ram::u16(board, o);
        if (w != kRedFaceOff && w != kRedFaceOn) continue;
        ram::put16(board, o, red_face ? kRedFaceOn : kRedFaceOff);
    }
}

void vf4_patch_pointers(Board& board, bool detail_low) {
    const Vf4Version v = vf4_version(board);
    for (const DetailRow& row : kDetailRows) {
        if (row.version != v) continue;
        for (int i = 0; i < 4; ++i) {
            const uint32_t e = row.entries[i];
            const uint64_t w = ram::u64(board, e);
            uint64_t want = w;
            // Restoring must use the same index i, because the saved words differ between entries.
            // An entry that holds neither value keeps want == w and is passed over.
            if (detail_low && w == kDetailGame[i]) want = kReturnStub;
            if (!detail_low && w == kReturnStub) want = kDetailGame[i];
            if (want == w) continue;
            // A second notice for the entry's own 8 bytes, as the routine's
            // first instructions may sit in a block translated on its own.
            if (ram::put64(board, e, want)) ram::notice(board, e, 8);
        }
    }
}

void vf4_patch_call(Board& board) {
    if (vf4_version(board) == Vf4Version::none) return;
    // 0xE000000B is the low half of kReturnStub, the rts and its delay slot. It must stand at
    // 0x19D38 before the pointer is turned there, or calls would land in unknown code. The new
    // pointer is 0x0C000000 + 0x19D38.
    if (ram::u32(board, 0x19D38) == 0xE000000B && ram::u32(board, 0x41D50) == 0x0C021180)
        ram::put32(board, 0x41D50, 0x0C019D38);
}

void vf4_tuned_fixes(Board& board) {
    if (vf4_version(board) != Vf4Version::vf4tuned) return;
    for (uint32_t site : {0x3BACEu, 0x3BAD6u}) {
        const uint16_t w = ram::u16(board, site);
        if ((w == 0xE103 || w == 0xE109) && ram::u16(board, site + 2) == 0x3917) ram::put16(board, site, 0xE1FF);
    }
    const uint16_t limit = ram::u16(board, 0x3BB52);
    if (limit == 9999 || limit == 999) ram::put16(board, 0x3BB52, 0x7FFF);
    // 148 and 136 are exact as floats, so the equality test is reliable, and a second call finds
    // 136 and writes nothing.
    if (ram::f32(board, 0x28F980) == 148.0f) {
        const float f = 136.0f;
        vf4_poke(board, 0x28F980, &f, 4);
    }
    if (ram::u16(board, 0x4AA28) == 0xA1E6 && ram::u16(board, 0x4AA2A) == 0x0009) ram::put16(board, 0x4AA28, 0xA10E);
    // Leaves out only the two patches below; the ones above have been handled by now.
    if (renew_shown()) return;
    if (ram::u32(board, 0x82EC0) == 0xD1186483 && ram::u16(board, 0x82EC4) == 0x410B &&
        ram::u32(board, 0x82F24) == 0x0C084AA0)
        ram::put16(board, 0x82EC4, 0x0009);
    // Four words are tested as one value with the lowest address in the low bits: 0x6211 at
    // 0x4A0C4, then 0xE109 at 0x4A0C6. Only the second is replaced.
    if (ram::u64(board, 0x4A0C4) == 0x89193217E1096211) ram::put16(board, 0x4A0C6, 0xE1FF);
}

}  // namespace naomi2
