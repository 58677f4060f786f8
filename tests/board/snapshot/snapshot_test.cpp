// Board snapshots: round trips between boards on the synthetic BIOS images,
// incremental saves through the page stamps, trusted and compared loads,
// and loads of damaged snapshots.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <set>

#include <sys/mman.h>
#include <unistd.h>
#include <xmmintrin.h>

#include "board/snapshot/snapshot_io.h"
#include "tests/board/snapshot/snapshot_rig.h"

namespace {

using namespace snap_test;

// Drives whole boards through saving and loading, and compares the results by byte, by state hash
// and by the count of pages copied. Most tests run a board for some fields, save it into a vector,
// change the board or the bytes, then load and check what came back. Whether a save is whole or
// incremental depends on the vector passed in, so which vector is reused, and in what order, is
// part of each test. The damaged-snapshot tests find their fields through layout_of, which must
// follow the snapshot format byte for byte.
constexpr uint32_t kInputs[2] = {0x12345678, 0x9ABCDEF0};

// Each pass makes one cpu.run() call, counted as one field. The inputs are written again before
// each call, so two boards run with the same n always see the same input.
void run_fields(naomi2::Board& b, int n) {
    for (int i = 0; i < n; ++i) {
        b.maple.inputs[0] = kInputs[0];
        b.maple.inputs[1] = kInputs[1];
        b.cpu.run();
    }
}

// The header is left out because it differs between saves of the same state: its word at byte 16
// goes up with each save. Both vectors must hold at least 24 bytes, or the length passed to memcmp
// wraps around.
bool same_after_header(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::memcmp(a.data() + kHeaderBytes, b.data() + kHeaderBytes, a.size() - kHeaderBytes) == 0;
}

// Copies the four bytes out in host order, so the offset needs no alignment. Unlike read64 it
// checks no bounds: at + 4 must lie within the vector.
uint32_t header_word(const std::vector<uint8_t>& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The parameter is the name of a BIOS image, without folder or extension, as read_bios expects it.
class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, AFreshBoardLoadsTheSnapshotAndBothRunOnIdentically) {
    const std::vector<uint8_t> bios = read_bios(GetParam());
    // read_bios returns an empty vector when the file can't be opened. Stopping here names the
    // image instead of failing later on a board without a BIOS.
    ASSERT_FALSE(bios.empty()) << GetParam();
    auto a = make_board(bios);
    std::vector<int16_t> samples_a, samples_b;
    a->aica.sample_output = &samples_a;
    a->ta.capture = 1;
    run_fields(*a, 6);
    std::vector<uint8_t> s1;
    a->save_state(s1);

    auto b = make_board(bios);
    b->aica.sample_output = &samples_b;
    b->ta.capture = 1;
    ASSERT_TRUE(b->load_state(s1.data(), s1.size()));
    std::vector<uint8_t> s2;
    b->save_state(s2);
    ASSERT_TRUE(same_after_header(s1, s2));
    // The byte comparison covers what the snapshot stores, and the hash is taken from the live
    // boards, so the two checks don't rest on the same path.
    EXPECT_EQ(naomi2::state_hash(*a), naomi2::state_hash(*b));
    // The list sets keep their keys but no data.
    ASSERT_EQ(a->ta.list_sets.size(), b->ta.list_sets.size());
    // The sizes were asserted equal just above, which keeps the index into both vectors in range.
    for (size_t i = 0; i < b->ta.list_sets.size(); ++i) {
        EXPECT_EQ(a->ta.list_sets[i].key, b->ta.list_sets[i].key);
        EXPECT_TRUE(b->ta.list_sets[i].fifo.empty());
    }

    // Board a already holds the samples of its first six fields, while b has produced none.
    // Clearing leaves both vectors with the second six fields only.
    samples_a.clear();
    run_fields(*a, 6);
    run_fields(*b, 6);
    EXPECT_EQ(samples_a, samples_b);
    EXPECT_EQ(naomi2::state_hash(*a), naomi2::state_hash(*b));
    std::vector<uint8_t> t1, t2;
    a->save_state(t1);
    b->save_state(t2);
    EXPECT_TRUE(same_after_header(t1, t2));
}

INSTANTIATE_TEST_SUITE_P(SyntheticBios, RoundTrip,
                         ::testing::Values("field_counter", "maple_jvs", "aica_sound", "ta_render"));

// A board with a DIMM board: the game image is left out of snapshots, but
// what the game wrote into it through the data port travels with them.
struct DimmBoard {
    std::unique_ptr<naomi2::Board> b = std::make_unique<naomi2::Board>(
        std::vector<uint8_t>{}, std::vector<uint8_t>{}, std::vector<uint8_t>{});
    // The gdrom flag is set before game_loaded() and the reset, so both see the final choice of
    // media. The image is 16 MiB of zeros, so a nonzero byte in it must come from a write or a
    // load.
    explicit DimmBoard(bool gdrom = true) {
        b->media.gdrom = gdrom;
        b->media.rom.assign(0x1000000, 0);
        b->media.game_loaded();
        b->reset();
    }
    // Half-words through the data port from `offset`, auto-incrementing.
    void port_write(uint32_t offset, std::initializer_list<uint16_t> words) {
        // The shift binds tighter than the or, so the upper half of the offset is merged with bit
        // 15. Offset 0x123456 goes out as 0x8012 here and 0x3456 in the next write.
        b->write16(0xA05F7000, uint16_t(0x8000 | offset >> 16));
        b->write16(0xA05F7004, uint16_t(offset));
        for (uint16_t w : words) b->write16(0xA05F7008, w);
    }
    // Command 0x2005 answers the argument of block 5 when its subcommand is 3.
    uint16_t answer_2005() {
        b->write16(0xA05F703C, 0x2005);
        b->write16(0xA05F704C, 0x0000);
        // Only the low 16 bits are returned: with the argument words 0x5678, 0x1234 in block 5 the
        // test expects 0x5678, and with an all-zero block it expects 0. Asking also changes the
        // board's state, so two boards compare equal only if both were asked.
        return b->media.dimm_offset;
    }
};

TEST(RoundTripDimm, PagesWrittenThroughTheDataPortTravelWithTheSnapshot) {
    DimmBoard a;
    const uint32_t block5 = 0x1000000 - 0x800000 + 5 * 0x1000;
    // block5 is 0x805000, the sixth 4 KiB block of the image's last 8 MiB. The four words are
    // subcommand 3 and the argument 0x12345678, low half first, and they all fall into one page.
    a.port_write(block5, {0x0003, 0x0000, 0x5678, 0x1234});
    ASSERT_EQ(a.answer_2005(), 0x5678);
    std::vector<uint8_t> s;
    a.b->save_state(s);
    EXPECT_EQ(read64(s, layout_of(s).media_pages), 1u) << "one page written";

    DimmBoard b;
    // Shows that b starts without the argument, so the 0x5678 after the load can only have come
    // from the snapshot.
    ASSERT_EQ(b.answer_2005(), 0x0000);
    ASSERT_TRUE(b.b->load_state(s.data(), s.size()));
    EXPECT_EQ(b.answer_2005(), 0x5678);
    EXPECT_EQ(b.b->media.rom, a.b->media.rom);
    std::vector<uint8_t> t;
    b.b->save_state(t);
    a.b->save_state(s);  // the command's answer is in both now
    EXPECT_TRUE(same_after_header(s, t));

    // Written after the snapshot: a load puts the old bytes back.
    std::vector<uint8_t> before;
    a.b->save_state(before);
    const std::vector<uint8_t> rom = a.b->media.rom;
    // Replaces subcommand 3 with 5 in a page the snapshot holds. The next write touches page
    // 0x123, for which the snapshot holds no bytes, so the load has to undo that page as well and
    // drop it from written_pages.
    a.port_write(block5, {0x0005});
    a.port_write(0x123456, {0xBEEF, 0xCAFE});
    ASSERT_NE(a.b->media.rom, rom);
    ASSERT_TRUE(a.b->load_state(before.data(), before.size()));
    EXPECT_EQ(a.b->media.rom, rom);
    EXPECT_EQ(a.b->media.written_pages.size(), 1u);
    EXPECT_EQ(a.answer_2005(), 0x5678);
}

TEST(RoundTripDimm, ACartridgeRecordsNoPageAndTakesNone) {
    DimmBoard cart(false);
    cart.port_write(0x5000, {0x1111});  // ROM: the write goes nowhere
    std::vector<uint8_t> c;
    cart.b->save_state(c);
    EXPECT_EQ(read64(c, layout_of(c).media_pages), 0u);
    EXPECT_TRUE(cart.b->media.written_pages.empty());

    DimmBoard dimm;
    dimm.port_write(0x5000, {0x2222});
    std::vector<uint8_t> d;
    dimm.b->save_state(d);
    // The boards have images of equal size and differ only in the gdrom flag and the written page,
    // so the refusal isn't a matter of size.
    EXPECT_FALSE(cart.b->load_state(d.data(), d.size()));

    // A page index past the image or out of order is refused.
    DimmBoard other;
    std::vector<uint8_t> bad = d;
    // The first page index follows the 8-byte count. The 16 MiB image has pages 0 to 4095, which
    // makes 4096 the lowest index past its end.
    poke<uint32_t>(bad, layout_of(d).media_pages + 8, 0x1000000 / 4096);
    EXPECT_FALSE(other.b->load_state(bad.data(), bad.size()));
}

// Each board has its own StampingRec, so b's stamps and flags know nothing of the writes that a's
// recompiler was told of. The load has to leave b consistent with its own.
TEST(RoundTripIncremental, AnIncrementalSnapshotLoadsIntoABoardWithItsOwnRecompiler) {
    const std::vector<uint8_t> bios = read_bios("ta_render");
    auto a = make_board(bios);
    auto b = make_board(bios);
    StampingRec rec_a, rec_b;
    a->cpu.rec = &rec_a;
    b->cpu.rec = &rec_b;
    std::vector<uint8_t> s1;
    run_fields(*a, 3);
    a->save_state(s1);
    run_fields(*a, 3);
    a->save_state(s1);
    // Proves that the second save really was incremental. Without this check the test could pass
    // on two whole copies.
    ASSERT_LT(a->snapshot_pages_copied, kAllPages);
    ASSERT_TRUE(b->load_state(s1.data(), s1.size()));
    EXPECT_EQ(naomi2::state_hash(*a), naomi2::state_hash(*b));
    std::vector<uint8_t> s2;
    b->save_state(s2);
    EXPECT_TRUE(same_after_header(s1, s2));
    run_fields(*a, 3);
    run_fields(*b, 3);
    EXPECT_EQ(naomi2::state_hash(*a), naomi2::state_hash(*b));
}

// A save into another board's vector must copy everything, so a new board must not pass for one
// that has been freed.
TEST(SnapshotIdentity, BoardsNeverShareAnIdentity) {
    const std::vector<uint8_t> bios = read_bios("field_counter");
    std::set<uint32_t> seen;
    auto kept = make_board(bios);
    seen.insert(kept->identity);
    // Boards built and freed one after the other tend to reuse one address.
    for (int i = 0; i < 4; ++i) {
        // Built directly and not through make_board, so construction alone, with no reset, has to
        // give a fresh identity. The insert reports false on a value already seen, including that
        // of the board kept alive.
        auto b = std::make_unique<naomi2::Board>(bios, std::vector<uint8_t>{}, std::vector<uint8_t>{});
        EXPECT_TRUE(seen.insert(b->identity).second);
    }
}

// The field counter's interrupt handler writes system RAM every field.
struct Incremental : ::testing::Test {
    std::unique_ptr<naomi2::Board> a = make_board(read_bios("field_counter"));
    StampingRec rec;
    // The recompiler is attached before the first field, so that the writes of all three fields
    // reach its note_write.
    void SetUp() override {
        a->cpu.rec = &rec;
        run_fields(*a, 3);
    }
};

// The first save fills an empty vector and copies all 22,528 pages (88 MiB). The second finds the
// same board's image in the vector and nothing written since, but still advances the stamp in the
// header.
TEST_F(Incremental, ASecondSaveWithoutEmulationCopiesNoPage) {
    std::vector<uint8_t> s;
    a->save_state(s);
    EXPECT_EQ(a->snapshot_pages_copied, kAllPages);
    const uint32_t stamp = header_word(s, 16);
    const uint8_t* data = s.data();
    a->save_state(s);
    EXPECT_EQ(a->snapshot_pages_copied, 0u);
    EXPECT_EQ(header_word(s, 16), stamp + 1);
    EXPECT_EQ(s.data(), data) << "a full-sized vector is reused in place";
}

TEST_F(Incremental, ASaveAfterAFieldCopiesItsPagesAndMatchesAFullSave) {
    std::vector<uint8_t> s, full;
    a->save_state(s);
    run_fields(*a, 1);
    a->save_state(s);
    EXPECT_GT(a->snapshot_pages_copied, 0u);
    EXPECT_LT(a->snapshot_pages_copied, kAllPages);
    // An empty vector forces a whole copy of the same state, as nothing runs between the two
    // saves. A written page that the incremental save missed would show up as a difference.
    a->save_state(full);
    EXPECT_EQ(a->snapshot_pages_copied, kAllPages);
    EXPECT_TRUE(same_after_header(s, full));
}

// An earlier image in the vector may be built upon only if this board wrote it and hasn't been
// reset since. Otherwise pages whose stamps look old could keep foreign bytes.
TEST_F(Incremental, AnotherBoardsVectorOrOneFromBeforeAResetIsCopiedWhole) {
    std::vector<uint8_t> s;
    a->save_state(s);
    auto b = make_board(read_bios("field_counter"));
    StampingRec rec_b;
    b->cpu.rec = &rec_b;
    b->save_state(s);
    EXPECT_EQ(b->snapshot_pages_copied, kAllPages);

    // Makes the vector a's own again after b has filled it, so the reset is the only reason left
    // for the next whole copy.
    a->save_state(s);
    a->reset();
    a->save_state(s);
    EXPECT_EQ(a->snapshot_pages_copied, kAllPages);
}

TEST_F(Incremental, WithoutARecompilerSystemRamIsCopiedWholeOnceThenByItsStamps) {
    a->cpu.rec = nullptr;
    std::vector<uint8_t> s;
    a->save_state(s);
    EXPECT_EQ(a->snapshot_pages_copied, kAllPages);
    a->save_state(s);
    EXPECT_EQ(a->snapshot_pages_copied, 0u);
    // A recompiler that may have run in between: its stores stamp nothing
    // for the interpreter, so system RAM goes whole again, once.
    a->cpu.rec = &rec;
    run_fields(*a, 1);
    a->cpu.rec = nullptr;
    a->save_state(s);
    // At least, not exactly, the 8,192 system-RAM pages: the field may have changed pages of the
    // other memories too, and those are copied on top.
    EXPECT_GE(a->snapshot_pages_copied, kSystemPages);
    a->save_state(s);
    EXPECT_EQ(a->snapshot_pages_copied, 0u);
}

// Every way a store reaches system RAM without a recompiler, each followed
// by a save into the ring-like vector that must then equal a whole save,
// and by a load of the earlier image that must bring the state back.
TEST_F(Incremental, WithoutARecompilerEveryWayIntoSystemRamIsStamped) {
    a->cpu.rec = nullptr;
    struct Case {
        const char* name;
        std::function<void(naomi2::Board&)> write;
    };
    const Case cases[] = {
        {"interpreted stores (the field counter's handler)", [](naomi2::Board& b) { run_fields(b, 1); }},
        {"a bus write", [](naomi2::Board& b) { b.write32(0x8C005010, 0xDEADBEEF); }},
        {"a 64-bit bus write", [](naomi2::Board& b) { b.write64(0xAC006FF8, 0x0123456789ABCDEFull); }},
        {"a store-queue burst",
         [](naomi2::Board& b) {
             const uint32_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
             // The area bits of QACR0 supply address bits 28 to 26, and 3 selects the area of
             // system RAM. The queue address 0xE0007FC0 has bit 5 clear, which picks the first
             // queue, so the 32 bytes land at 0x0C007FC0, in page 7.
             b.onchip.qacr0 = 3 << 2;
             b.store_queue_write(0xE0007FC0, block);
         }},
        {"a DMA over four pages",
         [](naomi2::Board& b) {
             // The range is three pages long but starts in the middle of one: offsets 0xF800 to
             // 0x127FF touch pages 0xF to 0x12, which makes four. A stamp count taken from the
             // length alone would miss the last.
             uint8_t* p = b.ram_span(0x8C00F800, 0x3000);
             std::memset(p, 0x5A, 0x3000);
             // The memset goes through a raw pointer and past the bus functions, so this call is
             // what reports the range to the board.
             b.code_page_notice(0x8C00F800, 0x3000);
         }},
        {"a patch from outside",
         [](naomi2::Board& b) {
             // The exclusive or changes the byte whatever it held, so the state hash is bound to
             // see a different value. The stamp call then reports the direct write to page 0x21.
             b.system_ram[0x21000] ^= 0xFF;
             b.stamp_system_ram(0x21000, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> ring, whole;
        a->save_state(ring);
        // The second save goes into a vector this board has already filled, so the image kept in
        // before comes from an incremental save and not from a first whole one.
        a->save_state(ring);
        const std::vector<uint8_t> before = ring;
        const uint64_t saved = naomi2::state_hash(*a);
        c.write(*a);
        // A case whose write changed nothing would pass all the checks below without testing a
        // stamp.
        ASSERT_NE(naomi2::state_hash(*a), saved);
        a->save_state(ring);
        EXPECT_LT(a->snapshot_pages_copied, kAllPages);
        a->save_state(whole);
        EXPECT_TRUE(same_after_header(ring, whole));
        ASSERT_TRUE(a->load_state(before.data(), before.size()));
        // The image being loaded is a copy at another address. The load must still put back fewer
        // than all pages, so it has to go by the contents and not by the vector's place in memory.
        EXPECT_LT(a->snapshot_pages_copied, kAllPages);
        EXPECT_EQ(naomi2::state_hash(*a), saved);
    }
}

// A new generation means the stamps made under the old page flags no longer prove a page
// unchanged. Only system RAM depends on them, so exactly its 8,192 pages are copied, and the save
// after that copies none.
TEST_F(Incremental, ANewPageFlagGenerationCopiesSystemRamWhole) {
    std::vector<uint8_t> s;
    a->save_state(s);
    rec.generation += 1;
    a->save_state(s);
    EXPECT_EQ(a->snapshot_pages_copied, kSystemPages);
    a->save_state(s);
    EXPECT_EQ(a->snapshot_pages_copied, 0u);
}

TEST_F(Incremental, LoadingTheSnapshotJustSavedCopiesNothing) {
    std::vector<uint8_t> s;
    a->save_state(s);
    ASSERT_TRUE(a->load_state(s.data(), s.size()));
    EXPECT_EQ(a->snapshot_pages_copied, 0u);
    a->cpu.rec = nullptr;  // compared page by page instead
    ASSERT_TRUE(a->load_state(s.data(), s.size()));
    EXPECT_EQ(a->snapshot_pages_copied, 0u);
}

TEST_F(Incremental, ATrustedLoadCopiesTheChangedPagesBack) {
    std::vector<uint8_t> s;
    a->save_state(s);
    const uint64_t saved = naomi2::state_hash(*a);
    // Two fields are run so that some pages differ from the snapshot. The assertion after it rules
    // out a load with nothing to restore.
    run_fields(*a, 2);
    ASSERT_NE(naomi2::state_hash(*a), saved);
    ASSERT_TRUE(a->load_state(s.data(), s.size()));
    EXPECT_GT(a->snapshot_pages_copied, 0u);
    EXPECT_LT(a->snapshot_pages_copied, kAllPages);
    EXPECT_EQ(naomi2::state_hash(*a), saved);
    // And the next save into the same vector finds it unchanged.
    std::vector<uint8_t> again;
    a->save_state(again);
    EXPECT_TRUE(same_after_header(s, again));
}

// A page with compiled code must be reported when a load replaces its bytes, or the recompiler
// would keep running code made from the old ones. One notice covers the whole page.
TEST_F(Incremental, ARestoredCodePageGetsExactlyOneWriteNotice) {
    std::vector<uint8_t> s;
    a->save_state(s);
    // Offset 0x5010 shifted right by 12 gives page 5, so this flag marks the page that the next
    // write changes.
    rec.flags[0x5] |= 1;
    a->write32(0x8C005010, 0xDEADBEEF);
    // The write itself may already have left a notice. Clearing the list means that whatever is
    // counted below came from the load.
    rec.notes.clear();
    ASSERT_TRUE(a->load_state(s.data(), s.size()));
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_EQ(rec.notes[0], std::make_pair(0x5000u, 4096u));
    EXPECT_NE(a->read32(0x8C005010), 0xDEADBEEFu);
}

TEST_F(Incremental, ARestoredTexturePageIsSentToTheFrameSinkAgain) {
    std::vector<uint8_t> s;
    a->save_state(s);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    a->write_texture_ram(7 * 4096, bytes, 4);
    a->vram_stamp += 1;  // the frame sink copied everything so far
    // Moving vram_stamp on first matters: a stamp left by the write above could otherwise already
    // equal it, and the check would prove nothing about the load.
    ASSERT_TRUE(a->load_state(s.data(), s.size()));
    EXPECT_EQ(a->vram_stamps[7], a->vram_stamp);
    // Texture RAM and area 10 are the last 16 and 32 MiB of the images, so the texture image
    // starts 48 MiB before their end.
    EXPECT_EQ(a->texture_ram[7 * 4096], s[kFixedBytes - 0x3000000 + 7 * 4096]);
}

// ---- what a load rebuilds or must accept ----

struct Rebuilt : ::testing::Test {
    const std::vector<uint8_t> bios = read_bios("aica_sound");
    std::unique_ptr<naomi2::Board> a = make_board(bios);
    std::unique_ptr<naomi2::Board> b = make_board(bios);
    void SetUp() override { run_fields(*a, 2); }
};

TEST_F(Rebuilt, AnyNumberOfUnbackedAddressesSurvivesARoundTrip) {
    // 70,000 entries are more than 16 bits can count, so a narrower count or a fixed table would
    // lose some.
    for (uint32_t i = 0; i < 70000; ++i) a->unbacked[0x14000000u + 4 * i] = i;
    std::vector<uint8_t> s;
    a->save_state(s);
    b->unbacked[0x1] = 7;  // dropped by the load
    ASSERT_TRUE(b->load_state(s.data(), s.size()));
    EXPECT_EQ(a->unbacked, b->unbacked);
}

// The snapshot stores eight bytes for a register, its key and its value. Access rights and the
// write hook aren't in it, so a register the loading board doesn't know must come up neither
// readable nor writable and without a hook.
TEST_F(Rebuilt, ARegisterTheLoadingBoardLacksArrivesWithItsValueOnly) {
    a->holly.reg(0x1F00).value = 0x55;
    std::vector<uint8_t> s;
    a->save_state(s);
    ASSERT_EQ(b->holly.registers.count(0x1F00), 0u);
    ASSERT_TRUE(b->load_state(s.data(), s.size()));
    const naomi2::Holly::Register& r = b->holly.registers.at(0x1F00);
    EXPECT_EQ(r.value, 0x55u);
    EXPECT_FALSE(r.readable);
    EXPECT_FALSE(r.writable);
    EXPECT_FALSE(r.on_write);
}

TEST_F(Rebuilt, TheDspStepListIsRebuiltFromTheRegisterImage) {
    // A one-step program: the list holds one entry after the leading zero run.
    a->aica.write_register(0x3400 + 16 * 5, 0x0100);
    // Rebuilding before the save clears the pending change. The saved changed flag is checked to
    // be 0 below, so the rebuild seen after the load can't be owed to that flag.
    a->aica.dsp_rebuild();
    ASSERT_EQ(a->aica.dsp.count, 2u);
    std::vector<uint8_t> s;
    a->save_state(s);
    const Layout at = layout_of(s);
    ASSERT_EQ(s[at.dsp + offsetof(naomi2::Aica::Dsp, changed)], 0);
    std::vector<uint8_t> v = s;
    // The count and one byte of entry 1 (28 bytes an entry) are spoiled, yet the load must
    // succeed: both are derived from the registers and computed anew instead of being taken from
    // the snapshot.
    poke<uint32_t>(v, at.dsp + offsetof(naomi2::Aica::Dsp, count), 200);
    v[at.dsp + offsetof(naomi2::Aica::Dsp, steps) + 1 * 28 + 8] = 0xEE;  // the entry's step
    ASSERT_TRUE(b->load_state(v.data(), v.size()));
    EXPECT_EQ(b->aica.dsp.count, a->aica.dsp.count);
    // Compares the whole structure, so entries past count and any padding have to match too.
    EXPECT_EQ(0, std::memcmp(&b->aica.dsp, &a->aica.dsp, sizeof a->aica.dsp));
}

TEST_F(Rebuilt, TheHostFloatingPointControlFollowsTheLoadedFpscr) {
    a->cpu.set_fpscr(a->cpu.fpscr | 1);  // RM = 1: round toward zero
    std::vector<uint8_t> s;
    a->save_state(s);
    // Outside a run a load leaves the thread's mode alone.
    _mm_setcsr(0x1F80);
    // 0x1F80 is the processor's default control word, rounding to nearest. Bits 0x6000 hold the
    // rounding mode and must still read 0 although the loaded FPSCR asks for rounding toward zero.
    ASSERT_TRUE(b->load_state(s.data(), s.size()));
    EXPECT_EQ(_mm_getcsr() & 0x6000u, 0u);
    // Inside one (a rollback from the field hook) the loaded mode holds at once.
    b->cpu.fp_live = 1;
    // With fp_live set, set_fpscr acts on the host mode at once. Starting from nearest makes the
    // change to 0x6000 the work of the load.
    b->cpu.set_fpscr(0);
    ASSERT_EQ(_mm_getcsr() & 0x6000u, 0u);
    ASSERT_TRUE(b->load_state(s.data(), s.size()));
    EXPECT_EQ(_mm_getcsr() & 0x6000u, 0x6000u);
    // Done while fp_live is still set, because the host mode belongs to the thread and would
    // otherwise stay at round toward zero for the tests that follow.
    b->cpu.set_fpscr(0);
    b->cpu.fp_live = 0;
}

// ---- damaged snapshots ----

struct Damaged : ::testing::Test {
    std::unique_ptr<naomi2::Board> a = make_board(read_bios("maple_jvs"));
    std::vector<uint8_t> s;
    uint64_t saved_hash = 0;
    Layout at{};
    void SetUp() override {
        run_fields(*a, 3);
        a->save_state(s);
        saved_hash = naomi2::state_hash(*a);
        at = layout_of(s);
        run_fields(*a, 1);  // the board now differs from the snapshot
    }
    bool load(const std::vector<uint8_t>& v) { return a->load_state(v.data(), v.size()); }
};

// Size, magic and version are checked before anything is written, so these refusals leave the
// board as it was. Later failures give no such promise.
TEST_F(Damaged, RefusedBeforeTheImagesLeaveTheBoardUntouched) {
    const uint64_t before = naomi2::state_hash(*a);
    const uint32_t pc = a->cpu.pc;
    std::vector<uint8_t> short_fixed(s.begin(), s.begin() + kFixedBytes - 1);
    std::vector<uint8_t> magic = s;
    magic[0] = 'X';
    std::vector<std::vector<uint8_t>> refused = {short_fixed, magic};
    // Every version but this build's own, the one before it included.
    EXPECT_EQ(naomi2::snapshot_version(s.data(), s.size()), naomi2::Board::kSnapshotVersion);
    for (uint32_t version : {0u, 1u, naomi2::Board::kSnapshotVersion + 1, 0xFFFFFFFFu}) {
        refused.push_back(s);
        poke<uint32_t>(refused.back(), 4, version);
        EXPECT_EQ(naomi2::snapshot_version(refused.back().data(), refused.back().size()), version);
    }
    // A bad magic gives version 0, the same answer as an intact header that stores 0, so 0 alone
    // doesn't tell the two apart.
    EXPECT_EQ(naomi2::snapshot_version(magic.data(), magic.size()), 0u);
    for (const auto& v : refused) {
        EXPECT_FALSE(load(v));
        EXPECT_EQ(naomi2::state_hash(*a), before);
        EXPECT_EQ(a->cpu.pc, pc);
    }
    EXPECT_FALSE(a->load_state(nullptr, 0));
}

TEST_F(Damaged, OneByteShortFails) {
    std::vector<uint8_t> v(s.begin(), s.end() - 1);
    EXPECT_FALSE(load(v));
}

// Leftover bytes are noticed only after all fields have been stored. A false result therefore
// doesn't mean an unchanged board: here it holds the complete snapshot.
TEST_F(Damaged, AnExtraByteRestoresEverythingAndStillFails) {
    std::vector<uint8_t> v = s;
    v.push_back(0);
    EXPECT_FALSE(load(v));
    EXPECT_EQ(naomi2::state_hash(*a), saved_hash);
    std::vector<uint8_t> again;
    a->save_state(again);
    EXPECT_TRUE(same_after_header(s, again));
}

TEST_F(Damaged, AFlagOfTwoFailsAndStoresZero) {
    std::vector<uint8_t> v = s;
    v[at.onchip + 896] = 2;
    // The board's flag is set to 1 first, so the 0 expected below shows that the load stored it
    // and didn't merely skip the bad byte.
    a->onchip.scif_tx_busy = 1;
    EXPECT_FALSE(load(v));
    EXPECT_EQ(a->onchip.scif_tx_busy, 0);
}

// The four bytes become 1, 1, 2, 1. One bad byte discards the group, so the three valid ones are
// stored as 0 as well.
TEST_F(Damaged, AFlagGroupWithOneByteOfTwoStoresTheWholeGroupAsZero) {
    std::vector<uint8_t> v = s;
    for (int i = 0; i < 4; ++i) v[at.coin_level + i] = 1;
    v[at.coin_level + 2] = 2;
    EXPECT_FALSE(load(v));
    for (uint8_t c : a->maple.coin_level) EXPECT_EQ(c, 0);
}

// An EEPROM record is 154 bytes, and its last four, at 150 to 153, take no part in the range
// checks. The state field just before them, at 146, does.
TEST_F(Damaged, TheEepromsTrailingBytesMayHoldAnything) {
    std::vector<uint8_t> v = s;
    for (int i = 0; i < 4; ++i) v[at.eeprom_a + 150 + i] = 0xFF;
    EXPECT_TRUE(load(v));
}

// One way to spoil a good snapshot. The function gets the layout because most fields follow
// variable-length parts and have no fixed offset.
struct OutOfRange {
    const char* name;
    std::function<void(std::vector<uint8_t>&, const Layout&)> damage;
};

// Each row spoils a single field and leaves the rest valid. Several values are the first one out
// of range: the current list set is poked with the count itself, where the last index is count -
// 1, and the unbacked count is one more than the remaining bytes can hold, so 80 bytes after it
// would give 11 instead of 10. The voice and DSP rows use offsetof, so those records must lie in
// the snapshot as they do in memory.
const OutOfRange kOutOfRange[] = {
    {"T bit", [](auto& v, auto&) { poke<uint32_t>(v, kFixedBytes + 232, 2); }},
    {"slice budget", [](auto& v, auto&) { poke<int32_t>(v, kFixedBytes + 344, 449); }},
    {"slice budget far below zero", [](auto& v, auto&) { poke<int32_t>(v, kFixedBytes + 344, INT32_MIN); }},
    {"bank selector", [](auto& v, auto&) { poke<int32_t>(v, kFixedBytes + 712, 2); }},
    {"timer shift", [](auto& v, auto& l) { poke<int32_t>(v, l.onchip + 808, 64); }},
    {"timer running mask", [](auto& v, auto& l) { poke<uint64_t>(v, l.onchip + 832, 5); }},
    {"serial FIFO count", [](auto& v, auto& l) { poke<int32_t>(v, l.onchip + 892, 17); }},
    {"serial bit time", [](auto& v, auto& l) { poke<int32_t>(v, l.onchip + 884, 0); }},
    {"16,385 system-block registers", [](auto& v, auto& l) { poke<uint64_t>(v, l.holly_count, 16385); }},
    {"cycles per line", [](auto& v, auto& l) { poke<uint32_t>(v, l.holly_lines, 0xFFFFFFFF); }},
    {"lines per field 0", [](auto& v, auto& l) { poke<uint32_t>(v, l.holly_lines + 8, 0); }},
    {"line past the field", [](auto& v, auto& l) { poke<uint32_t>(v, l.holly_lines + 12, 5000); }},
    {"media auto-increment flag", [](auto& v, auto& l) { v[l.media + 12] = 2; }},
    {"65 Maple answers", [](auto& v, auto& l) { poke<uint64_t>(v, l.maple_answers, 65); }},
    {"Maple reply longer than the data", [](auto& v, auto& l) { poke<uint64_t>(v, l.maple_reply, 1u << 30); }},
    {"JVS channel fill", [](auto& v, auto& l) { poke<uint32_t>(v, l.channel_used + 4, 259); }},
    {"65 list sets", [](auto& v, auto& l) { poke<uint64_t>(v, l.ta_sets, 65); }},
    {"current list set", [](auto& v, auto& l) { poke<int32_t>(v, l.ta_current, static_cast<int32_t>(read64(v, l.ta_sets))); }},
    {"ARM budget", [](auto& v, auto& l) { poke<int32_t>(v, l.aica + 208, 1 << 30); }},
    {"voice format", [](auto& v, auto& l) { v[l.voices + 168 * 3 + 1] = 5; }},
    {"voice pitch-LFO depth",
     [](auto& v, auto& l) { v[l.voices + offsetof(naomi2::Aica::Voice, pm_depth)] = 8; }},
    {"voice attenuation",
     [](auto& v, auto& l) { poke<int32_t>(v, l.voices + offsetof(naomi2::Aica::Voice, att_left), -1); }},
    {"voice pitch step",
     [](auto& v, auto& l) { poke<uint32_t>(v, l.voices + offsetof(naomi2::Aica::Voice, step), 0xFFFFFFFF); }},
    {"DSP ring mask", [](auto& v, auto& l) { poke<uint32_t>(v, l.dsp + offsetof(naomi2::Aica::Dsp, ring_mask), 0x1234); }},
    {"sound timer period", [](auto& v, auto& l) { poke<int32_t>(v, l.timers + 4, 3); }},
    {"ARM interrupt level", [](auto& v, auto& l) { poke<uint32_t>(v, l.irq_levels, 8); }},
    {"serial EEPROM state", [](auto& v, auto& l) { poke<int32_t>(v, l.eeprom_a + 146, 7); }},
    {"unbacked entries beyond the data",
     [](auto& v, auto& l) { poke<uint64_t>(v, l.board, (v.size() - l.board - 8) / 8 + 1); }},
};

TEST_F(Damaged, EveryFieldThatIndexesCountsOrDividesIsRangeChecked) {
    // The layout offsets must point where intended: the undamaged copy loads.
    ASSERT_TRUE(load(s));
    for (const OutOfRange& c : kOutOfRange) {
        // A fresh copy for each row keeps the damage of one from hiding a missing check for the
        // next.
        std::vector<uint8_t> v = s;
        c.damage(v, at);
        EXPECT_FALSE(load(v)) << c.name;
    }
}

TEST_F(Damaged, LoadedRegisterKeysNeverGrowTheMapPastWhatALoadAccepts) {
    // The full count of registers, none of which this board has: added to
    // its own, they would exceed the limit its next snapshot must meet.
    std::vector<uint8_t> v(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at.holly_count));
    const uint64_t n = naomi2::snap::kMaxHollyRegisters;
    // Room for the 8-byte count and n pairs of 4-byte key and 4-byte value. The bytes before the
    // count are kept from the real snapshot.
    v.resize(v.size() + 8 + 8 * n);
    uint8_t* p = v.data() + at.holly_count;
    std::memcpy(p, &n, 8);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t key = 0xF0000000u + 4 * i, value = i;
        std::memcpy(p + 8 + 8 * i, &key, 4);
        std::memcpy(p + 12 + 8 * i, &value, 4);
    }
    // Appends everything after the original register list unchanged, so only the unknown registers
    // can cause the refusal.
    v.insert(v.end(), s.begin() + static_cast<std::ptrdiff_t>(at.holly_lines), s.end());
    EXPECT_FALSE(load(v));
    EXPECT_LE(a->holly.registers.size(), n);
    std::vector<uint8_t> again;
    // Even after the failed load the board must be able to save a snapshot that it accepts itself,
    // which a register map grown past the limit would prevent.
    a->save_state(again);
    EXPECT_TRUE(a->load_state(again.data(), again.size()));
}

// The bad count sits far behind the memory images, so the failed load may have replaced part of
// the state already. A good load must not depend on what it left.
TEST_F(Damaged, AnUndamagedLoadAfterAFailedOneRestoresTheBoard) {
    std::vector<uint8_t> v = s;
    poke<uint64_t>(v, at.ta_sets, 65);
    EXPECT_FALSE(load(v));
    EXPECT_TRUE(load(s));
    EXPECT_EQ(naomi2::state_hash(*a), saved_hash);
}

// Memory a game never used takes none: after a reset the board's RAM
// pages are handed back, and a first save keeps the zero pages of the
// images out of memory too, while the bytes are an exact copy.
size_t resident_pages(const uint8_t* p, size_t n) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // mincore needs a page-aligned start, so the address is rounded down and the page count up.
    // With 4,096-byte pages, 4,096 bytes starting 16 bytes into a page give (4112 + 4095) / 4096 =
    // 2 pages.
    const uintptr_t from = reinterpret_cast<uintptr_t>(p) / page * page;
    const size_t pages = (reinterpret_cast<uintptr_t>(p) + n - from + page - 1) / page;
    std::vector<unsigned char> in(pages);
    // On failure all pages count as resident, so the upper limits in the test fail instead of
    // passing unmeasured.
    if (mincore(reinterpret_cast<void*>(from), pages * page, in.data()) != 0) return pages;
    size_t count = 0;
    for (unsigned char c : in) count += c & 1;
    return count;
}

TEST(SnapshotMemory, UnusedMemoryTakesNone) {
    std::unique_ptr<naomi2::Board> a = make_board(std::vector<uint8_t>{0xFE, 0xAF, 0x09, 0x00});  // bra . ; nop
    // A sixteenth of the 8,192 pages allows 512, or 2 MiB of each 32 MiB memory, which leaves room
    // for pages touched by the way.
    const size_t pages = 0x2000000 / 4096;
    EXPECT_LT(resident_pages(a->area10_ram.data(), a->area10_ram.size()), pages / 16);
    EXPECT_LT(resident_pages(a->system_ram.data(), a->system_ram.size()), pages / 16);
    const uint32_t word = 0x5A5A5A5A;
    // Written straight into the memory without a stamp. That is enough here because the save below
    // goes into an empty vector and has to take every page.
    std::memcpy(a->system_ram.data() + 0x100000, &word, 4);
    std::vector<uint8_t> snap;
    a->save_state(snap);
    // Area 10 starts 24 + 56 MiB in; all of it zero.
    const size_t area10_at = kHeaderBytes + 0x2000000 + 0x800000 + 0x1000000;
    EXPECT_LT(resident_pages(snap.data() + area10_at, 0x2000000), pages / 16);
    std::unique_ptr<naomi2::Board> b = make_board(std::vector<uint8_t>{0xFE, 0xAF, 0x09, 0x00});
    ASSERT_TRUE(b->load_state(snap.data(), snap.size()));
    EXPECT_EQ(naomi2::state_hash(*b), naomi2::state_hash(*a));
    uint32_t got = 0;
    // Reads the word back directly, which shows that a nonzero page among the zero ones was really
    // carried over.
    std::memcpy(&got, b->system_ram.data() + 0x100000, 4);
    EXPECT_EQ(got, word);
}

}  // namespace
