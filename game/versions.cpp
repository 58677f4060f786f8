// The five versions of the game, told from the serial at image offset 0x134
// and the medium, and each version's offsets record.
#include "base/byte_order.h"
#include "board/board.h"
#include "game/vf4.h"

namespace naomi2 {

// Turns the serial word of a game image and the board's medium into a version, and the version
// into its constant record of offsets. An image must reach 312 bytes because the word ends at
// 0x134 + 4; a shorter one gives serial 0, which matches no version and so leads to none and a
// null record. vf4_version reads the image again on each call, and the queries that take a board
// build on it or on the serial directly. The records are built on first use and then stay in
// place, so callers can hold pointers to them.
uint32_t vf4_serial(const uint8_t* begin, const uint8_t* end) {
    if (!begin || !end || end < begin || end - begin < 312) return 0;
    return load_le32(begin + 0x134);
}

namespace {

// The serial alone does not settle the version, so each row pairs it with the medium.
struct VersionRow {
    uint32_t serial;
    bool gdrom;
    Vf4Version version;
};

// BDM and BFB each appear once per medium, while BHX is listed for GD-ROM only. A BHX image on a
// cartridge therefore counts as none.
constexpr VersionRow kVersions[] = {
    {kSerialBdm, false, Vf4Version::vf4cart},  {kSerialBdm, true, Vf4Version::vf4},
    {kSerialBfb, false, Vf4Version::vf4evoct}, {kSerialBfb, true, Vf4Version::vf4evo},
    {kSerialBhx, true, Vf4Version::vf4tuned},
};

// With image_end this forms a half-open range. An empty image has length 0, which vf4_serial turns
// into 0.
const uint8_t* image_begin(const Board& b) { return b.media.rom.data(); }
const uint8_t* image_end(const Board& b) { return b.media.rom.data() + b.media.rom.size(); }

}  // namespace

// Both the serial and the medium must agree: BFB with the GD-ROM flag gives vf4evo, and without it
// vf4evoct.
Vf4Version vf4_version(const Board& board) {
    const uint32_t serial = vf4_serial(image_begin(board), image_end(board));
    for (const VersionRow& r : kVersions)
        if (r.serial == serial && r.gdrom == board.media.gdrom) return r.version;
    return Vf4Version::none;
}

// Returns string literals, which the caller must not free. A value outside the enum ends at the
// last line and gives "none" too.
const char* vf4_version_name(Vf4Version v) {
    switch (v) {
        case Vf4Version::vf4cart: return "vf4cart";
        case Vf4Version::vf4: return "vf4";
        case Vf4Version::vf4evoct: return "vf4evoct";
        case Vf4Version::vf4evo: return "vf4evo";
        case Vf4Version::vf4tuned: return "vf4tuned";
        case Vf4Version::none: break;
    }
    return "none";
}

// Each record is a function-local static, made once at the first request for its version. Members
// that an initialiser leaves out keep the defaults of Vf4Offsets, and for several of them 0 tells
// the readers to take another path.
const Vf4Offsets* vf4_offsets_of(Vf4Version v) {
    switch (v) {
        case Vf4Version::vf4cart: {
            // The mask and fighter_byte are both set, so vf4_read_match_state takes presence from
            // the mask table and the fighter from its own byte, not from the player record.
            static const Vf4Offsets r{
                .look_code_patches = {{0x88D0E, 0x8D02, 0x0009}, {0x88E96, 0x8F21, 0xA021},
                                      {0x9A1B8, 0x8F06, 0xA006}},
                .player_record = 0x4CCA2C, .player_stride = 0x138, .presence_word = 0x1636E4,
                .presence_mask = 0x109D68, .item_table = 0x297250,
                .colour_word = {0x26, 0x28}, .colour_bits = 4, .item_word = {0x2A, 0x2E},
                .count_in_entries = 1, .item_header_stride = 0x14, .item_entry_size = 0x1C,
                .item_base = 33, .item_bias = 192, .fighter_byte = 0x16382C};
            return &r;
        }
        case Vf4Version::vf4: {
            // Differs from the vf4cart record in addresses only; strides, bit widths, entry sizes
            // and patch words are the same. A change to the layout of one probably concerns the
            // other.
            static const Vf4Offsets r{
                .look_code_patches = {{0x89BAE, 0x8D02, 0x0009}, {0x89D36, 0x8F21, 0xA021},
                                      {0x9CF58, 0x8F06, 0xA006}},
                .player_record = 0x4BBF6C, .player_stride = 0x138, .presence_word = 0x1682CC,
                .presence_mask = 0x10DD64, .item_table = 0x29C430,
                .colour_word = {0x26, 0x28}, .colour_bits = 4, .item_word = {0x2A, 0x2E},
                .count_in_entries = 1, .item_header_stride = 0x14, .item_entry_size = 0x1C,
                .item_base = 33, .item_bias = 192, .fighter_byte = 0x168414};
            return &r;
        }
        case Vf4Version::vf4evoct: {
            // Both pointer patches lead to 0x0C019D38, which is stub_offset plus 0x0C000000, so
            // these values must change together. Fighter 12 normally has the header at 0x28A078 +
            // 12 * 0x10 = 0x28A138; the alternative at 0x28A1A8 replaces it while the switch byte
            // is set.
            static const Vf4Offsets r{
                .look_code_patches = {{0xAF758, 0x8B04, 0xA004}, {0xAF782, 0xD01A, 0xD021},
                                      {0xAF790, 0xD016, 0xD01D}, {0xAD620, 0xD059, 0xD061},
                                      {0xAD638, 0x8B07, 0xA007}},
                .look_pointer_patches = {{0xAF808, 0x0C2711A4, 0x0C019D38}, {0xAD7A8, 0x0C334118, 0x0C019D38}},
                .stub_offset = 0x19D38,
                .player_record = 0x31B0DC, .player_stride = 0xAC, .presence_word = 0x241BE8,
                .presence_mask = 0x134218, .item_table = 0x28A078,
                .alt_item_header = 0x28A1A8, .alt_item_fighter = 12, .alt_item_switch = 0x3001CC,
                .colour_word = {0x22, 0x24}, .colour_bits = 4, .item_word = {0x26, 0x2A},
                .hair_eyes_byte = 0x44, .count_in_entries = 0, .item_header_stride = 0x10,
                .item_entry_size = 0x0C, .item_base = 1, .item_bias = 0};
            return &r;
        }
        case Vf4Version::vf4evo: {
            // No presence_mask is given, so presence is bit 2 of the byte at 0x30EA9C for player 1
            // and 0x30EA9D for player 2. The item header gives a byte size, which vf4_item_list
            // divides by 0x0C.
            static const Vf4Offsets r{
                .look_code_patches = {{0xB1D1E, 0x8B04, 0xA004}, {0xAFB6A, 0x8B07, 0xA007}},
                .player_record = 0x31B55C, .player_stride = 0xAC, .presence_word = 0x30EA9C,
                .item_table = 0x290BFC,
                .colour_word = {0x22, 0x24}, .colour_bits = 4, .item_word = {0x26, 0x2A},
                .hair_eyes_byte = 0x44, .count_in_entries = 0, .item_header_stride = 0x10,
                .item_entry_size = 0x0C, .item_base = 1, .item_bias = 0};
            return &r;
        }
        case Vf4Version::vf4tuned: {
            // Entries are 0x0C bytes as in the Evolution records, but the header already counts
            // entries, so no division is made. This is the only record that sets fighter_words and
            // look_choice_word. Player records are closer together here: player 2's fighter byte
            // is at 0x37E8B4 + 0x68 + 3 = 0x37E91F.
            static const Vf4Offsets r{
                .look_code_patches = {{0xCEA40, 0x8B02, 0xA002}, {0xCC766, 0x8B06, 0xA006},
                                      {0x63AAA, 0x8917, 0x0009}},
                .player_record = 0x37E8B4, .player_stride = 0x68, .presence_word = 0x370C84,
                .item_table = 0x2DD3D8,
                .colour_word = {0x24, 0x28}, .colour_bits = 5, .item_word = {0x30, 0x34},
                .hair_eyes_byte = 0x4E, .count_in_entries = 1, .fighter_words = 0x2926E0,
                .look_choice_word = 0x1A, .item_header_stride = 0x10, .item_entry_size = 0x0C,
                .item_base = 1, .item_bias = 0};
            return &r;
        }
        // There is no default case, so a compiler can warn when a new version is added to the enum
        // but not here.
        case Vf4Version::none: break;
    }
    return nullptr;
}

// Null when the board runs no known version; callers must test before use.
const Vf4Offsets* vf4_version_table(const Board& board) { return vf4_offsets_of(vf4_version(board)); }

// Tests the serial directly, with the same outcome as asking vf4_version for vf4evo or vf4tuned.
bool vf4_gdrom_evo_or_tuned(const Board& board) {
    const uint32_t s = vf4_serial(image_begin(board), image_end(board));
    return board.media.gdrom && (s == kSerialBhx || s == kSerialBfb);
}

// 0 does not mean a cartridge: the first VF4 on GD-ROM gives 0 as well, as does an unknown image.
int vf4_gdrom_class(const Board& board) {
    switch (vf4_version(board)) {
        case Vf4Version::vf4tuned: return 4;
        case Vf4Version::vf4evo: return 2;
        default: return 0;
    }
}

// Goes by the serial alone, so the cartridge and GD-ROM versions that share one get the same
// address. It takes an image range and needs no board.
uint32_t vf4_music_address(const uint8_t* begin, const uint8_t* end) {
    switch (vf4_serial(begin, end)) {
        case kSerialBdm: return 0x560000;
        case kSerialBfb: return 0x5A0000;
        case kSerialBhx: return 0x5C0000;
        default: return 0;
    }
}

// The rows are not in numeric order and the numbers have gaps, so a stage must be found by its
// number field and not by index: index 0 holds stage 16. Every call returns the same vector.
const std::vector<Vf4Stage>& vf4_stage_codes() {
    static const std::vector<Vf4Stage> stages = {
        {16, "djo"}, {5, "umi"},  {4, "yam"},  {3, "sui"},  {2, "cas"},  {0, "rom"},  {1, "nyc"}, {17, "gdn"},
        {19, "hbr"}, {20, "cav"}, {21, "noh"}, {22, "are"}, {23, "ban"}, {18, "vip"}, {11, "dur"},
    };
    return stages;
}

}  // namespace naomi2
