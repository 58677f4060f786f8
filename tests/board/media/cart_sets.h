#pragma once
// Synthetic cartridge sets: the right member names and sizes, made-up
// contents. Every chip is zero except its first two and last 16-bit words
// (markers naming the chip) and, for the program chip, the given program.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/zip_writer.h"

namespace media_test {

struct ChipRow {
    const char* member;
    uint32_t offset;
    uint32_t size;
    bool interleaved;
};

// The 12-member (m2) list and the 21-member interleaved list.
inline const std::vector<ChipRow>& m2_list() {
    static const std::vector<ChipRow> rows = [] {
        std::vector<ChipRow> r = {{"epr-23785.ic22", 0, 0x400000, false}};
        static const char* names[] = {"mpr-23774.ic1", "mpr-23775.ic2", "mpr-23776.ic3", "mpr-23777.ic4",
                                      "mpr-23778.ic5", "mpr-23779.ic6", "mpr-23780.ic7", "mpr-23781.ic8",
                                      "mpr-23782.ic9", "mpr-23783.ic10", "mpr-23784.ic11"};
        for (uint32_t i = 0; i < 11; ++i) r.push_back({names[i], 0x800000 + i * 0x1000000, 0x1000000, false});
        return r;
    }();
    return rows;
}

inline const std::vector<ChipRow>& bank_list() {
    static const std::vector<ChipRow> rows = [] {
        std::vector<ChipRow> r = {{"epr-23934.ic11", 0, 0x400000, false}};
        static const char* names[] = {
            "mpr-23912.ic17s", "mpr-23913.ic18", "mpr-23914.ic19s", "mpr-23915.ic20", "mpr-23916.ic21s",
            "mpr-23917.ic22",  "mpr-23918.ic23s", "mpr-23919.ic24", "mpr-23920.ic25s", "mpr-23921.ic26",
            "mpr-23922.ic27s", "mpr-23923.ic28",  "mpr-23924.ic29", "mpr-23925.ic30s", "mpr-23926.ic31",
            "mpr-23927.ic32s", "mpr-23928.ic33",  "mpr-23929.ic34s", "mpr-23930.ic35", "mpr-23931.ic36s"};
        for (uint32_t i = 0; i < 20; ++i)
            r.push_back({names[i], 0x1000000 * (1 + i / 2) + 2 * (i % 2), 0x800000, true});
        return r;
    }();
    return rows;
}

// Marker words of chip `index`: first word 0xC0DE (bank 1's first chip
// keeps it, so the fixture game can read it back), then index-specific.
inline uint16_t first_word(size_t index) { return index == 1 ? 0xC0DE : static_cast<uint16_t>(0xA000 + index); }
inline uint16_t second_word(size_t index) { return static_cast<uint16_t>(0xD000 + index); }
inline uint16_t last_word(size_t index) { return static_cast<uint16_t>(0xB000 + index); }

inline std::vector<uint8_t> chip_bytes(size_t index, uint32_t size, const std::vector<uint8_t>& program = {}) {
    std::vector<uint8_t> d(size, 0);
    uint16_t f = first_word(index), g = second_word(index), l = last_word(index);
    d[0] = uint8_t(f);
    d[1] = uint8_t(f >> 8);
    d[2] = uint8_t(g);
    d[3] = uint8_t(g >> 8);
    d[size - 2] = uint8_t(l);
    d[size - 1] = uint8_t(l >> 8);
    for (size_t i = 0; i < program.size() && i < size; ++i) d[i] = program[i];
    return d;
}

struct SetOptions {
    const char* leave_out = nullptr;  // a member not written
    const char* one_short = nullptr;  // a member one byte short
    std::vector<uint8_t> program = {};  // the program chip's first bytes
};

// The members of a set built from `rows`, in order.
inline std::vector<zipw::ZipMember> set_members(const std::vector<ChipRow>& rows, const SetOptions& o = {}) {
    std::vector<zipw::ZipMember> m;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ChipRow& r = rows[i];
        if (o.leave_out && std::string(o.leave_out) == r.member) continue;
        std::vector<uint8_t> d = chip_bytes(i, r.size, i == 0 ? o.program : std::vector<uint8_t>{});
        if (o.one_short && std::string(o.one_short) == r.member) d.pop_back();
        m.push_back({.name = r.member, .data = std::move(d)});
    }
    return m;
}

// naomi2.zip's members around a BIOS program: the BIOS padded to its 2 MB
// chip with 0xFF, the serial EEPROM with the cartridge's answer, a blank
// main EEPROM.
inline std::vector<zipw::ZipMember> bios_members(std::vector<uint8_t> bios) {
    bios.resize(0x200000, 0xFF);
    std::vector<uint8_t> serial(132, 0);
    const uint8_t answer[4] = {0x19, 0x00, 0xAA, 0x55};
    std::copy(answer, answer + 4, serial.begin());
    return {
        {.name = "epr-23608c.ic27", .data = std::move(bios)},
        {.name = "x76f100_eeprom.bin", .data = std::move(serial)},
        {.name = "main_eeprom.bin", .data = std::vector<uint8_t>(128, 0)},
    };
}

}  // namespace media_test
