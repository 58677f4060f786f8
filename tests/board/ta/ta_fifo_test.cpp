// The TA FIFO road: state transitions, list boundaries and end-of-list bits.
#include <gtest/gtest.h>

#include "tests/board/ta/ta_rig.h"

namespace {

using qvtest::TaRig;

// Sends packets to the FIFO and checks the state after each one, the interrupt numbers raised and
// the bytes kept. A case lists the first word of its packets with the expected states beside them,
// and the first test replays it on a fresh rig with a list open. The other tests cover a FIFO
// without a list set, strips in the builder's vertex formats and a state value beyond the table.
struct FifoCase {
    const char* name;
    std::vector<uint32_t> words;   // word 0 of each packet
    std::vector<int> states;       // FIFO state after each packet
    std::vector<int> raised;
};

// State 0 is outside a list; 1, 2 and 3 wait for a packet inside one. States 4 and 5 await the
// second half of a 64-byte header and lead to 1 and 2; 6 and 7 await the second half of a vertex
// and return to 2 and 3. A second half is plain data: in state 6 a zero word goes back to 2, while
// in state 2 it ends the list.
const FifoCase kFifoCases[] = {
    {"opaque packed strip", {0x80000000, 0xE0000000, 0xF0000000, 0x00000000}, {1, 1, 1, 0}, {7}},
    {"textured floating: 64-byte vertices",
     {0x80000018, 0xE0000000, 0x12345678, 0xF0000000, 0x08000F00, 0}, {2, 6, 2, 6, 2, 0}, {7}},
    {"textured offset intensity: 64-byte header", {0x8000002C, 0x4, 0xF0000000, 0}, {4, 1, 1, 0}, {7}},
    {"two volumes floating", {0x80000050, 0, 0xE0000000}, {4, 1, 1}, {}},
    {"two volumes textured packed", {0x80000048, 0xE0000000, 0}, {2, 6, 2}, {}},
    {"two volumes textured intensity", {0x80000068, 0, 0xE0000000, 0}, {5, 2, 6, 2}, {}},
    {"opaque modifier volume", {0x81000000, 0xE0000000, 0, 0x81000000, 0}, {3, 7, 3, 3, 0}, {8}},
    {"translucent sprite", {0xA2000000, 0xF0000000, 0, 0x00000000}, {2, 6, 2, 0}, {9}},
    {"translucent polygon then end", {0x82000000, 0}, {1, 0}, {9}},
    {"translucent modifier volume", {0x83000000, 0}, {3, 0}, {10}},
    {"end of list with no list open uses its own type", {0x04000000}, {0}, {21}},
    {"vertex outside a list does not fit", {0xE0000000}, {0}, {}},
    {"user clip and list set keep the state", {0x20000000, 0x80000000, 0x40000000}, {0, 1, 1}, {}},
    {"type 3 inside a list does not fit", {0x80000000, 0x60000000}, {1, 1}, {}},
    {"sprite in a modifier list does not fit", {0x81000000, 0xA0000000}, {3, 3}, {}},
    {"sprite switches to 64-byte vertices", {0x80000000, 0xA0000000, 0xE0000000}, {1, 2, 6}, {}},
    {"invalid list type raises nothing", {0x85000000, 0}, {3, 0}, {}},
    {"list type is kept for the whole list", {0x80000000, 0x82000000, 0}, {1, 1, 0}, {7}},
};

TEST(TaFifo, StateTableFollowsListsAndRaisesEndOfListBits) {
    for (const FifoCase& c : kFifoCases) {
        SCOPED_TRACE(c.name);
        TaRig rig;
        rig.one_tile_setup();
        rig.list_init();
        std::vector<int> states;
        for (uint32_t w : c.words) {
            qvtest::TaPacket p{};
            // The rest of the packet stays zero, as word 0 alone drives these cases.
            std::memcpy(p.data(), &w, 4);
            rig.send(p);
            states.push_back(rig.ta.fifo_state);
        }
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(rig.raised, c.raised);
    }
}

TEST(TaFifo, PacketsWithoutAnOpenListAreDropped) {
    TaRig rig;
    // list_init is left out on purpose, so the packets have no set to go to.
    rig.capture_frames();
    qvtest::TaStream s;
    s.polygon(qvtest::TaList::opaque).vertex(true).end_of_list();
    rig.send(s);
    EXPECT_TRUE(rig.raised.empty());
    EXPECT_EQ(rig.ta.fifo_state, 0);
    EXPECT_TRUE(rig.ta.frame.fifo.empty());
}

TEST(TaFifo, EveryBuilderModeKeepsTheTableInStepWithPacketSizes) {
    // Whatever the header and vertex sizes, a strip followed by an end of
    // list must bring the FIFO back outside a list with one interrupt.
    using qvtest::PolygonMode;
    using qvtest::TaColour;
    for (uint32_t m = 0; m < 64; ++m) {
        PolygonMode mode;
        // The six bits of m choose the mode: 20 is binary 010100, giving textured with colour
        // value 1.
        mode.uv16 = m & 1;
        mode.offset = (m >> 1) & 1;
        mode.textured = (m >> 2) & 1;
        mode.two_volumes = (m >> 3) & 1;
        mode.colour = TaColour((m >> 4) & 3);
        // Floating colour with two volumes has no vertex format of its own.
        if (mode.two_volumes && mode.colour == TaColour::floating) continue;
        SCOPED_TRACE(m);
        TaRig rig;
        rig.capture_frames();
        rig.one_tile_setup();
        rig.list_init();
        qvtest::TaStream s;
        s.polygon(qvtest::TaList::translucent, mode).strip(3).end_of_list();
        rig.send(s);
        EXPECT_EQ(rig.ta.fifo_state, 0);
        EXPECT_EQ(rig.raised, std::vector<int>{9});
        // If the table took a packet for the wrong size, it could swallow the end of list as the
        // second half of a vertex, leaving the state nonzero and the interrupt missing. The byte
        // comparison shows that no packet was lost or added.
        EXPECT_EQ(rig.ta.list_sets[0].fifo, s.bytes());
    }
}

TEST(TaFifo, AStateOutsideTheTableIsFolded) {
    // A state byte from an old snapshot cannot index past the table.
    TaRig rig;
    rig.one_tile_setup();
    rig.list_init();
    rig.ta.fifo_state = 0xFF;
    qvtest::TaPacket p{};
    rig.send(p);
    // Valid states run from 0 to 7.
    EXPECT_LT(rig.ta.fifo_state, 8);
}

}  // namespace
