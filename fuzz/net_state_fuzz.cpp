// A downloaded game state into the adapter: a valid board snapshot followed
// by the input as its trailer (the card state, the patched words, their
// count and the frame), loaded as a watcher loads a snapshot. The first byte
// says whether the match carries cards and whether a byte of the board's
// part is damaged. A refused state leaves the frame, the patched words, the
// cards and the result watch as they were; a taken one sets exactly what its
// trailer says, and the trailer written back reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/vf4/adapter.h"
#include "tests/board/snapshot/snapshot_rig.h"
#include "tests/support/programs.h"

QV_PROGRAM(net_state_fuzz_bios);

namespace {

using vf4net::Adapter;
using vf4net::Trailer;

void check(bool ok) {
    if (!ok)
        std::abort();
}

struct State {
    std::unique_ptr<naomi2::Board> board;
    snap_test::StampingRec rec;
    std::unique_ptr<Adapter> adapter;
    std::size_t board_bytes = 0;
    std::vector<unsigned char> buffer;  // the board's part, then the input
};

State& state() {
    static State* s = [] {
        auto* st = new State;
        std::vector<uint8_t> bios(qv_prog_net_state_fuzz_bios.data,
                                  qv_prog_net_state_fuzz_bios.data + qv_prog_net_state_fuzz_bios.size);
        st->board = snap_test::make_board(bios);
        st->board->cpu.rec = &st->rec;
        for (int i = 0; i < 3; ++i)
            st->board->cpu.run();
        st->board->save_state(st->buffer);
        st->board_bytes = st->buffer.size();
        st->adapter = std::make_unique<Adapter>(st->board.get());
        return st;
    }();
    return *s;
}

// What a load may change, as the trailer writes it.
std::vector<std::uint8_t> loaded_values(const Adapter& a) {
    std::vector<std::uint8_t> out;
    const std::array<std::uint8_t, 4> watch = a.result_watch();
    vf4net::append_trailer(out, a.frame, a.board->patch_record, a.side_cards, watch.data());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    State& s = state();
    Adapter& a = *s.adapter;
    const std::uint8_t flags = data[0];
    a.card_state_in_trailer = flags & 1;
    // A state of its own each time: a known frame, patched words and cards.
    a.frame = 77;
    a.board->patch_record = {{0x100, 1}, {0x204, 2}};
    a.side_cards[0].fighters[1].wins = 3;
    a.side_cards[1].records[2][5] = 9;
    a.set_result_watch({1, 1, 2, 3});

    s.buffer.resize(s.board_bytes);
    s.buffer.insert(s.buffer.end(), data + 1, data + size);
    std::size_t damaged = 0;
    if (flags & 2 && size >= 3) {
        // A byte of the board's header or of the parts after its images.
        const std::size_t at = std::size_t(data[1] | data[2] << 8);
        damaged = at < snap_test::kHeaderBytes ? at : snap_test::kFixedBytes + (at - snap_test::kHeaderBytes);
        if (damaged < s.board_bytes)
            s.buffer[damaged] ^= 0x5A;
    }

    Trailer t;
    const bool parsed = vf4net::parse_trailer(s.buffer.data(), s.buffer.size(), a.card_state_in_trailer,
                                              a.side_cards, t);
    const std::vector<std::uint8_t> before = loaded_values(a);
    const bool taken = a.load_snapshot(s.buffer, {}, 0);
    if (!taken) {
        check(loaded_values(a) == before);
    } else {
        check(parsed);
        check(a.frame == t.frame);
        check(a.board->patch_record == t.patched);
        // The trailer written from what was taken reads back the same.
        std::vector<std::uint8_t> again;
        const std::array<std::uint8_t, 4> watch = a.result_watch();
        vf4net::append_trailer(again, a.frame, a.board->patch_record,
                               a.card_state_in_trailer ? a.side_cards : nullptr, watch.data());
        Trailer back;
        check(vf4net::parse_trailer(again.data(), again.size(), a.card_state_in_trailer, a.side_cards, back));
        check(back.board_bytes == 0 && back.frame == t.frame && back.patched == t.patched);
    }
    if (parsed)
        check(t.board_bytes <= s.buffer.size());
    if (damaged && damaged < s.board_bytes)
        s.buffer[damaged] ^= 0x5A;
    return 0;
}
