// The game's operator settings in its checksummed backup block, the BIOS's
// system block at the start of the board EEPROM, and the repair that turns
// a saved game's card and network switches off.
#include <cstring>

#include "base/byte_order.h"
#include "board/board.h"
#include "game/vf4.h"

namespace naomi2 {
namespace {

// Offsets into the 32 KB backup RAM. The first copy of the data starts at 0x218 and the second
// follows it directly, at 0x218 + length.
constexpr uint32_t kCrc1 = 0x1F8;
constexpr uint32_t kRepairLength = 0x1FC;
constexpr uint32_t kLength = 0x200;
constexpr uint32_t kCrc2 = 0x208;
constexpr uint32_t kCopy1 = 0x218;
constexpr uint32_t kMaxLength = 16116;  // both copies end inside 32 KB

constexpr SettingRange kRanges[kSettingCount] = {{0, 4}, {0, 3}, {0, 3}, {1, 5}, {1, 5},
                                                 {0, 2}, {0, 1}, {0, 1}, {0, 5}};
// Offsets inside a copy, in the same order as kRanges and GameSettings::value; a setting added to
// one table needs its place in the others.
constexpr uint8_t kLaterOffsets[kSettingCount] = {0x0B, 0x0A, 0x09, 0x06, 0x05, 0x08, 0x0C, 0x0E, 0x0F};
constexpr uint8_t kFirstOffsets[kSettingCount] = {0x08, 0x07, 0x06, 0x03, 0x02, 0x05, 0x09, 0x0B, 0x0C};


// The settings' offsets for the image's serial, or null.
const uint8_t* setting_offsets(const uint8_t* begin, const uint8_t* end) {
    switch (vf4_serial(begin, end)) {
        case kSerialBfb:
        case kSerialBhx: return kLaterOffsets;
        case kSerialBdm: return kFirstOffsets;
        default: return nullptr;
    }
}

// The valid block length, or 0.
uint32_t valid_length(const uint8_t* backup) {
    // The stored length is bounded before it is used, so that the checksum can't run outside the
    // backup RAM. The first checksum and copy decide.
    const uint32_t l = load_le32(backup + kLength);
    if (l < 1 || l > kMaxLength) return 0;
    return load_le16(backup + kCrc1) == backup_crc16(backup + kCopy1, int32_t(l)) ? l : 0;
}

// One checksum, taken over the first copy, goes into both fields, so callers must have made the
// same change in both copies before this.
void store_crcs(uint8_t* backup, uint32_t length) {
    const uint16_t crc = backup_crc16(backup + kCopy1, int32_t(length));
    store_le16(backup + kCrc1, crc);
    store_le16(backup + kCrc2, crc);
}

// A known block layout: flags are offsets from the start of the backup RAM to bytes in the first
// copy, and adding length gives the same byte in the second.
struct RepairRow {
    Vf4Version version;
    uint32_t length;
    uint32_t flags[4];
};

constexpr RepairRow kRepairRows[] = {
    {Vf4Version::vf4tuned, 0x32D4, {0x1830, 0x1831, 0x1842, 0x18CC}},
    {Vf4Version::vf4evo, 0x23C0, {0x1830, 0x1831, 0x1842, 0x18CC}},
    {Vf4Version::vf4, 0x3450, {0x2FD6, 0x3104, 0x2FC4, 0x2FC5}},
    {Vf4Version::vf4evoct, 0x23A4, {0x1768, 0x1769, 0x177A, 0x177A}},
};

constexpr uint32_t kBlockData = 16;
constexpr uint32_t kBlockCopy = 2 + kBlockData;

// The 16 data bytes of the system block as the image's defaults give them.
void rebuild_system_data(uint8_t* d, const uint8_t* img) {
    const bool defaults = img[0x1E0] == 1;
    d[0] = uint8_t(defaults ? 0x10 | (img[0x1E1] & 1) : 0x10);
    std::memcpy(d + 1, img + 0x134, 4);
    d[5] = 9;
    const uint8_t players = img[0x429];
    // The highest bit set wins, and bits 4 and 5 get the player count less one: 0x0F gives 0x30,
    // 0x03 gives 0x10.
    d[6] = players & 8 ? 0x30 : players & 4 ? 0x20 : players & 2 ? 0x10 : 0;
    if (img[0x1E2] == 1) d[6] |= 1;
    d[7] = defaults ? uint8_t(img[0x1E3] - 1) : 0;
    d[8] = defaults && img[0x1E6] ? img[0x1E6] : 1;
    d[9] = defaults && img[0x1E4] ? img[0x1E4] : 1;
    d[10] = defaults && img[0x1E5] ? img[0x1E5] : 1;
    d[11] = defaults ? img[0x1E7] : 0;
    // Two image bytes make the two halves of one byte, the first one low: 1 and 2 give 0x21.
    for (int k = 0; k < 4; ++k)
        d[12 + k] = defaults ? uint8_t(img[0x1E8 + 2 * k + 1] << 4 | img[0x1E8 + 2 * k]) : 0x11;
}

constexpr uint8_t kFreePlay = 26;

}  // namespace

const SettingRange* game_setting_ranges() { return kRanges; }

uint16_t backup_crc16(const uint8_t* data, int32_t length) {
    // The value the steps below give for no data: 0xDEBDEB00 after the closing eight shifts has
    // 0xAC78 in its upper half.
    if (length <= 0) return 0xAC78;
    // Eight shift steps; a bit shifted out adds (with carries) the polynomial.
    auto steps = [](uint32_t s) {
        for (int i = 0; i < 8; ++i) {
            const uint32_t top = s >> 31;
            s <<= 1;
            if (top) s += 0x10210000;
        }
        return s;
    };
    // A byte enters at bits 0 to 7 and its own steps lift it to bits 8 to 15, so the closing steps
    // are needed to bring the last byte into the upper half that is returned.
    uint32_t r = 0xDEBDEB00;
    for (int32_t i = 0; i < length; ++i) r = steps((r & ~0xFFu) | data[i]);
    r = steps(r);
    return uint16_t(r >> 16);
}

bool game_settings_read(const uint8_t* image_begin, const uint8_t* image_end, const uint8_t* backup,
                        GameSettings& out) {
    const uint8_t* offsets = setting_offsets(image_begin, image_end);
    if (!offsets || !backup || valid_length(backup) == 0) return false;
    for (int i = 0; i < kSettingCount; ++i) out.value[i] = backup[kCopy1 + offsets[i]];
    return true;
}

bool game_settings_write(const uint8_t* image_begin, const uint8_t* image_end, uint8_t* backup,
                         const GameSettings& values) {
    const uint8_t* offsets = setting_offsets(image_begin, image_end);
    const uint32_t length = offsets && backup ? valid_length(backup) : 0;
    if (length == 0) return false;
    for (int i = 0; i < kSettingCount; ++i) {
        // A value such as -1 leaves its setting alone; the call still returns true when nothing
        // was changed.
        const int32_t v = values.value[i];
        // Out of range means leave as it is.
        if (v < kRanges[i].min || v > kRanges[i].max) continue;
        backup[kCopy1 + offsets[i]] = uint8_t(v);
        backup[kCopy1 + length + offsets[i]] = uint8_t(v);
    }
    store_crcs(backup, length);
    return true;
}

bool game_settings_defaults(uint8_t* system_block, const uint8_t* image_begin, const uint8_t* image_end,
                            bool home_style, int32_t cabinet_players) {
    // False means nothing was written, either because the arguments don't fit or because the block
    // was already right.
    if (!system_block || !image_begin || image_end < image_begin || image_end - image_begin < 0x500) return false;
    uint8_t d[kBlockData];
    std::memcpy(d, system_block + 2, kBlockData);
    // Bytes 1 to 4 tie the block to its image. If they differ, the stored settings are dropped for
    // the image's defaults; otherwise they are kept.
    if (std::memcmp(d + 1, image_begin + 0x134, 4) != 0) rebuild_system_data(d, image_begin);
    if (cabinet_players >= 1 && cabinet_players <= 4) d[6] = uint8_t((d[6] & ~0x30) | (cabinet_players - 1) << 4);
    if (home_style)
        d[7] = kFreePlay;
    else if (d[7] == kFreePlay)
        d[7] = 0;
    uint8_t copy[kBlockCopy];
    store_le16(copy, backup_crc16(d, kBlockData));
    std::memcpy(copy + 2, d, kBlockData);
    // Both copies are compared, so damage to either one gets both written again.
    if (std::memcmp(system_block, copy, kBlockCopy) == 0 &&
        std::memcmp(system_block + kBlockCopy, copy, kBlockCopy) == 0)
        return false;
    std::memcpy(system_block, copy, kBlockCopy);
    std::memcpy(system_block + kBlockCopy, copy, kBlockCopy);
    return true;
}

uint8_t* system_block(Board& board) { return board.maple.eeprom; }

bool game_settings_defaults(Board& board, bool home_style, int32_t cabinet_players) {
    const std::vector<uint8_t>& rom = board.media.rom;
    return game_settings_defaults(system_block(board), rom.data(), rom.data() + rom.size(), home_style,
                                  cabinet_players);
}

bool vf4_fix_backup_data(Board& board) {
    const Vf4Version v = vf4_version(board);
    uint8_t* backup = board.sram;
    // This length comes from 0x1FC, not from kLength, and is used only once it equals a row's.
    const uint32_t length = load_le32(backup + kRepairLength);
    for (const RepairRow& row : kRepairRows) {
        if (row.version != v || row.length != length) continue;
        bool any = false;
        for (uint32_t f : row.flags) any = any || backup[f] != 0;
        // Nothing is written if the flags are already zero or the checksum fails, since new
        // checksums would make a damaged block pass as valid.
        if (!any || load_le16(backup + kCrc1) != backup_crc16(backup + kCopy1, int32_t(length))) return false;
        for (uint32_t f : row.flags) {
            backup[f] = 0;
            backup[f + length] = 0;
        }
        store_crcs(backup, length);
        return true;
    }
    return false;
}

}  // namespace naomi2
