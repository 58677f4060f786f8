// The board's side of the media board's G1 DMA: direct system-RAM copies
// with the recompiler's write notices, bus writes elsewhere, and the
// system block's G1 DMA registers and slot 7.
#include "board/board.h"

namespace naomi2 {

void wire_media_board(Board& b) {
    MediaBoard& m = b.media;
    m.host_pointer = [&b](uint32_t address, uint32_t length) { return b.ram_span(address, length); };
    m.dma_written = [&b](uint32_t address, uint32_t length) { b.code_page_notice(address, length); };
    m.write64 = [&b](uint32_t address, uint64_t value) { b.write64(address, value); };
    m.holly = &b.holly;
    m.scheduler = &b.scheduler;
    m.init_g1_dma();
}

}  // namespace naomi2
