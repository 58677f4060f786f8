// G1 DMA from the media board: SB_GDEN/SB_GDST start and stop a transfer
// that runs as scheduler slot 7 in steps of at most 1024 bytes, each taking
// 10 cycles per byte of the step, and ends with the G1 DMA end interrupt.
#include <algorithm>
#include <array>
#include <cstring>

#include "board/system/holly.h"
#include "board/media/media_board.h"
#include "board/media/media_map.h"
#include "cpu/scheduler.h"

namespace naomi2 {

namespace {
// What an m2 cartridge delivers where no chip answers.
const std::array<uint8_t, MediaBoard::kDmaStepBytes>& fill_block() {
    static const std::array<uint8_t, MediaBoard::kDmaStepBytes> block = [] {
        std::array<uint8_t, MediaBoard::kDmaStepBytes> b;
        b.fill(0xFF);
        return b;
    }();
    return block;
}

int32_t step_delay(uint32_t bytes_left) {
    return static_cast<int32_t>(std::min(bytes_left, MediaBoard::kDmaStepBytes)) *
           MediaBoard::kDmaCyclesPerByte;
}
}  // namespace

void MediaBoard::init_g1_dma() {
    holly->reg(SB_GDEN).on_write = [this](uint32_t, uint32_t v) { write_gden(v); };
    holly->reg(SB_GDST).on_write = [this](uint32_t, uint32_t v) { write_gdst(v); };
    scheduler->slots[kDmaSlot].callback = [this](int, int) { return g1_dma_step(); };
}

// SB_GDEN: clearing it stops a running transfer where it is, silently.
void MediaBoard::write_gden(uint32_t value) {
    Holly::Register& en = holly->reg(SB_GDEN);
    Holly::Register& st = holly->reg(SB_GDST);
    en.value = value & 1;
    if (en.value == 0 && st.value == 1) {
        st.value = 0;
        scheduler->disarm(kDmaSlot);
    }
}

// SB_GDST: bit 0 starts a transfer when none runs and the channel is enabled.
void MediaBoard::write_gdst(uint32_t value) {
    if ((value & 1) == 0) return;
    Holly::Register& st = holly->reg(SB_GDST);
    if (st.value == 1 || holly->reg(SB_GDEN).value == 0) return;
    st.value = 1;
    holly->reg(SB_GDSTARD).value = holly->reg(SB_GDSTAR).value & 0x1FFFFFE0u;
    holly->reg(SB_GDLEND).value = 0;
    scheduler->arm(kDmaSlot, step_delay(holly->reg(SB_GDLEN).value));
}

int MediaBoard::g1_dma_step() {
    const uint32_t length = holly->reg(SB_GDLEN).value;
    uint32_t& moved = holly->reg(SB_GDLEND).value;
    uint32_t& dest = holly->reg(SB_GDSTARD).value;
    const uint64_t total = (static_cast<uint64_t>(length) + 31) & ~uint64_t{31};
    uint32_t left = total > moved ? static_cast<uint32_t>(std::min<uint64_t>(total - moved, kDmaStepBytes)) : 0;
    moved += left;

    while (left > 0) {
        ImageSpan s = image_span(*this, dma_offset, pio_offset);
        const uint8_t* src;
        uint64_t available = s.available;
        if (available > 0) {
            src = rom.data() + s.address;
        } else if (m2 && !gdrom) {
            src = fill_block().data();
            available = kDmaStepBytes;
        } else {
            // Past the end of a linear image (or an empty DIMM memory):
            // zeros for the rest of the step, the source stays put.
            for (uint32_t n = 0; n < left; n += 8, dest += 8) {
                if (write64) {
                    write64(dest, 0);
                } else if (write32) {
                    write32(dest, 0);
                    write32(dest + 4, 0);
                }
            }
            break;
        }
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(available, left));
        uint8_t* direct = dest < 0xE0000000u && host_pointer ? host_pointer(dest, chunk) : nullptr;
        if (direct) {
            std::memcpy(direct, src, chunk);
            if (dma_written) dma_written(dest, chunk);
        } else if (write32) {
            for (uint32_t k = 0; k < chunk; k += 4) {
                uint32_t word = 0;
                for (uint32_t b = 0; b < 4 && k + b < chunk; ++b) word |= static_cast<uint32_t>(src[k + b]) << (8 * b);
                write32(dest + k, word);
            }
        }
        dma_offset += chunk;
        dest += chunk;
        left -= chunk;
    }

    if (moved < length) return step_delay(length - moved);
    holly->reg(SB_GDST).value = 0;
    holly->raise_interrupt(Holly::INT_G1_DMA, false);
    return 0;
}

}  // namespace naomi2
