/*
 * Checks the two byte-level steps on RAM images: transplant_ram, which carries a new selection's
 * changes into an older snapshot, and diff_pages, which lists where memory differs from an image.
 * The transplant works on three images, namely the RAM recorded at selection, the new RAM, and the
 * RAM inside the snapshot. Its tests start from record(), where the first and last agree, and then
 * alter one side or both.
 */
#include "ui/preview/preview_ram.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vf4preview::kSnapshotHeader;
using DiffRun = vf4preview::Run;
using vf4preview::ShortWay;

// Large enough that 65,537 changed bytes starting at byte 5 still fit.
constexpr size_t kRam = 256 * 1024;

// A short-way record over `kRam` bytes of RAM whose snapshot carries a few
// bytes of its own after the RAM image.
ShortWay record() {
    ShortWay s;
    s.select_ram.assign(kRam, 0);
    // Neighbouring bytes differ, and the pattern repeats only after 256 bytes, so data copied a
    // few bytes off would show.
    for (size_t i = 0; i < kRam; ++i)
        s.select_ram[i] = static_cast<uint8_t>(i * 7);
    // The header and the last 100 bytes keep 0xEE, which sets them apart as the snapshot's own.
    s.snapshot.assign(kSnapshotHeader + kRam + 100, 0xEE);
    std::memcpy(s.snapshot.data() + kSnapshotHeader, s.select_ram.data(), kRam);
    return s;
}

// A transplant is refused when more than 65,536 bytes changed, when the snapshot altered one of
// the same bytes, or when the sizes don't fit. An unchanged selection is accepted.
TEST(PreviewRam, TransplantCarriesTheSelectionsChanges) {
    struct Case {
        const char* name;
        size_t changed;       // bytes of the new selection that differ, from byte 5 on
        bool snapshot_moved;  // the snapshot changed one of them itself
        size_t ram_size, snapshot_size;
        bool ok;
    } cases[] = {
        {"one byte", 1, false, kRam, 0, true},
        {"65,536 bytes", 65536, false, kRam, 0, true},
        {"65,537 bytes", 65537, false, kRam, 0, false},
        {"a byte the snapshot changed", 10, true, kRam, 0, false},
        {"nothing changed", 0, false, kRam, 0, true},
        {"RAM of another size", 1, false, kRam - 4096, 0, false},
        {"snapshot too short", 1, false, kRam, kSnapshotHeader + kRam - 1, false},
        {"snapshot just long enough", 1, false, kRam, kSnapshotHeader + kRam, true},
    };
    for (const Case& c : cases) {
        ShortWay s = record();
        // A size of 0 keeps the snapshot as recorded, with its 100 bytes after the RAM.
        if (c.snapshot_size)
            s.snapshot.resize(c.snapshot_size);
        std::vector<uint8_t> ram = s.select_ram;
        for (size_t i = 0; i < c.changed; ++i)
            ram[5 + i] ^= 0x5A;
        // With 10 bytes changed, 5 to 14, this hits byte 10, in the middle of them.
        if (c.snapshot_moved)
            s.snapshot[kSnapshotHeader + 5 + c.changed / 2] ^= 1;
        ram.resize(c.ram_size);
        std::vector<uint8_t> out;
        ASSERT_EQ(vf4preview::transplant_ram(s, ram, out), c.ok) << c.name;
        if (!c.ok)
            continue;
        ASSERT_EQ(out.size(), s.snapshot.size()) << c.name;
        // Header and the sections after the RAM image are the snapshot's.
        EXPECT_EQ(std::memcmp(out.data(), s.snapshot.data(), kSnapshotHeader), 0) << c.name;
        // The whole image can be compared with the new RAM because in the accepted cases the
        // snapshot has no changes of its own.
        EXPECT_EQ(std::memcmp(out.data() + kSnapshotHeader, ram.data(), kRam), 0) << c.name;
        // For the snapshot just long enough this compares zero bytes, which counts as equal.
        EXPECT_EQ(std::memcmp(out.data() + kSnapshotHeader + kRam, s.snapshot.data() + kSnapshotHeader + kRam,
                              out.size() - kSnapshotHeader - kRam),
                  0)
            << c.name;
    }
}

// Changes on both sides are merged when they touch different bytes, so copying the new RAM over
// whole would fail here: byte 9000 would lose the snapshot's value.
TEST(PreviewRam, TransplantKeepsTheLaterSnapshotsOwnChanges) {
    ShortWay s = record();
    // The later run changed byte 9000 itself; the new selection leaves it.
    s.snapshot[kSnapshotHeader + 9000] ^= 0xFF;
    std::vector<uint8_t> ram = s.select_ram;
    ram[100] ^= 1;
    std::vector<uint8_t> out;
    ASSERT_TRUE(vf4preview::transplant_ram(s, ram, out));
    EXPECT_EQ(out[kSnapshotHeader + 9000], s.snapshot[kSnapshotHeader + 9000]);
    EXPECT_EQ(out[kSnapshotHeader + 100], ram[100]);
}

// A run ends at a page edge even when the change goes on. Five bytes from 4094 become two runs,
// 4094 with length 2 and 4096 with length 3. The kind passed in, 3, is stamped on the runs.
TEST(PreviewRam, DiffPagesSplitsRunsAtPageEdges) {
    struct Case {
        const char* name;
        std::vector<std::pair<size_t, size_t>> changes;  // offset, length
        std::vector<DiffRun> want;
    } cases[] = {
        {"none", {}, {}},
        {"first byte", {{0, 1}}, {{3, 0, 1}}},
        {"last byte", {{4 * 4096 - 1, 1}}, {{3, 4 * 4096 - 1, 1}}},
        {"across an edge", {{4096 - 2, 5}}, {{3, 4094, 2}, {3, 4096, 3}}},
        {"a whole page", {{4096, 4096}}, {{3, 4096, 4096}}},
        {"two runs in a page", {{10, 3}, {20, 1}}, {{3, 10, 3}, {3, 20, 1}}},
        {"three pages in one change", {{4095, 4098}}, {{3, 4095, 1}, {3, 4096, 4096}, {3, 8192, 1}}},
    };
    for (const Case& c : cases) {
        // The image is all 0x11, whose top bit is clear, while changed bytes get 0x80 set, so a
        // changed byte can't match by chance.
        std::vector<uint8_t> image(4 * 4096, 0x11), memory = image;
        for (auto [o, n] : c.changes)
            for (size_t i = o; i < o + n; ++i)
                memory[i] = static_cast<uint8_t>(i | 0x80);
        std::vector<DiffRun> runs;
        std::vector<uint8_t> bytes = {0xAB};  // appended to, not replaced
        vf4preview::diff_pages(runs, bytes, memory.data(), image.data(), memory.size(), 3);
        ASSERT_EQ(runs.size(), c.want.size()) << c.name;
        // Starts past the 0xAB that was there before the call.
        size_t at = 1;
        for (size_t k = 0; k < runs.size(); ++k) {
            EXPECT_EQ(runs[k].kind, c.want[k].kind) << c.name;
            EXPECT_EQ(runs[k].offset, c.want[k].offset) << c.name;
            EXPECT_EQ(runs[k].length, c.want[k].length) << c.name;
            for (uint32_t i = 0; i < runs[k].length; ++i)
                EXPECT_EQ(bytes[at + i], memory[runs[k].offset + i]) << c.name;
            // The runs' bytes lie packed in run order with no gaps, so a run's place is found by
            // adding up the lengths before it.
            at += runs[k].length;
        }
        EXPECT_EQ(bytes.size(), at) << c.name;
        EXPECT_EQ(bytes[0], 0xAB) << c.name;
    }
}

TEST(PreviewRam, RunRecordIsTwelveBytes) { EXPECT_EQ(sizeof(DiffRun), 12u); }

}  // namespace
