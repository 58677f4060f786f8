// Serial port with FIFO, modelled for its timing and status flags only: bytes
// written to the transmit register pass through a 16-byte FIFO one
// character time apart and are then forgotten; nothing is ever received.
#include "cpu/onchip.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"

namespace naomi2 {

namespace {

constexpr int SCSMR2 = 0, SCBRR2 = 1, SCSCR2 = 2, SCFTDR2 = 3, SCFSR2 = 4, SCFCR2 = 6,
              SCFDR2 = 7, SCSPTR2 = 8;

// SCSCR2
constexpr uint32_t TIE = 1u << 7, RIE = 1u << 6, TE = 1u << 5, REIE = 1u << 3;
// SCFSR2
constexpr uint32_t ER = 1u << 7, TEND = 1u << 6, TDFE = 1u << 5, BRK = 1u << 4, FER = 1u << 3,
                   PER = 1u << 2, RDF = 1u << 1, DR = 1u << 0;
// SCFCR2
constexpr uint32_t TFRST = 1u << 2;
// SCSPTR2
constexpr uint32_t SPB2IO = 1u << 1, SPB2DT = 1u << 0;

constexpr int FIFO_SIZE = 16;
constexpr int32_t RESET_TX_DELAY = 327700;  // one 8N1 character at SCBRR2 = 0xFF

}  // namespace

uint32_t OnChip::scif_trigger_level() const {
    return 1u << (3 - ((modules[SCIF].words[SCFCR2] >> 4) & 3));
}

void OnChip::scif_recompute_timing() {
    const uint32_t smr = modules[SCIF].words[SCSMR2];
    const uint32_t brr = modules[SCIF].words[SCBRR2] & 0xFF;
    const int32_t chr7 = (smr >> 6) & 1, pe = (smr >> 5) & 1, stop2 = (smr >> 3) & 1;
    const uint32_t cks = smr & 3;
    scif_frame_bits = 9 + (chr7 == 0 ? 1 : 0) + pe + stop2;
    uint32_t rate = ((50000000u / (brr + 1)) >> 5) >> (2 * cks);
    if (rate == 0) rate = 1;  // not reachable with 8-bit SCBRR2; keeps the division safe
    scif_bit_cycles = static_cast<int32_t>(200000000u / rate);
}

// The flag rises in the register; software sees it only after reading it.
void OnChip::scif_set_status(uint32_t bits) {
    scif_status_read &= ~bits;
    modules[SCIF].words[SCFSR2] |= bits;
}

void OnChip::update_scif_interrupts() {
    const uint32_t fsr = modules[SCIF].words[SCFSR2];
    const uint32_t scr = modules[SCIF].words[SCSCR2];
    cpu->set_pending(sh4::IntSource::SCIF_TXI, (fsr & TDFE) != 0);
    cpu->set_pending(sh4::IntSource::SCIF_RXI, (fsr & (RDF | DR)) != 0);
    cpu->set_pending(sh4::IntSource::SCIF_BRI, (fsr & BRK) != 0);
    cpu->set_pending(sh4::IntSource::SCIF_ERI, (fsr & (ER | FER | PER)) != 0);
    cpu->set_enabled(sh4::IntSource::SCIF_TXI, (scr & TIE) != 0);
    cpu->set_enabled(sh4::IntSource::SCIF_RXI, (scr & RIE) != 0);
    cpu->set_enabled(sh4::IntSource::SCIF_BRI, (scr & (RIE | REIE)) != 0);
    cpu->set_enabled(sh4::IntSource::SCIF_ERI, (scr & (RIE | REIE)) != 0);
}

int OnChip::scif_tx_event() {
    if (scif_tx_busy != 1) return 0;
    // A FIFO reset stops the transmitter where it is.
    if ((modules[SCIF].words[SCFCR2] & TFRST) != 0) return 0;
    if (scif_tx_count > 0) {
        --scif_tx_count;
        if (static_cast<uint32_t>(scif_tx_count) <= scif_trigger_level()) {
            scif_set_status(TDFE);
            update_scif_interrupts();
        }
        return scif_char_cycles();
    }
    scif_set_status(TEND);
    scif_tx_busy = 0;
    return 0;
}

void OnChip::init_scif() {
    uint32_t* w = modules[SCIF].words;
    Reg* r = modules[SCIF].regs;
    r[SCSMR2].on_write = [this, w](uint32_t v) {
        w[SCSMR2] = v & 0x7B;
        scif_recompute_timing();
        scheduler->arm(SLOT_SCIF_TX, scif_char_cycles());
    };
    r[SCBRR2].on_write = [this, w](uint32_t v) {
        w[SCBRR2] = v & 0xFF;
        scif_recompute_timing();
        scheduler->arm(SLOT_SCIF_TX, scif_char_cycles());
    };
    r[SCSCR2].on_write = [this, w](uint32_t v) {
        w[SCSCR2] = v & 0xFA;
        if ((v & TE) != 0) {
            if (scheduler->armed(SLOT_SCIF_BREAK)) scheduler->disarm(SLOT_SCIF_BREAK);
        } else {
            scif_set_status(TEND);
            const bool break_out = (w[SCSPTR2] & 3) == SPB2IO;
            const bool armed = scheduler->armed(SLOT_SCIF_BREAK);
            if (break_out && !armed) scheduler->arm(SLOT_SCIF_BREAK, scif_char_cycles());
            if (!break_out && armed) scheduler->disarm(SLOT_SCIF_BREAK);
        }
        update_scif_interrupts();
    };
    r[SCFTDR2].on_write = [this, w](uint32_t) {
        if ((w[SCFCR2] & TFRST) != 0) return;
        if (scif_tx_count == 0 && scif_tx_busy == 0 && (w[SCSCR2] & TE) != 0) {
            // Straight into the shifter: the FIFO stays empty.
            scif_tx_busy = 1;
            scheduler->arm(SLOT_SCIF_TX, scif_char_cycles());
            scif_set_status(TDFE);
            update_scif_interrupts();
        } else if (scif_tx_count < FIFO_SIZE) {
            ++scif_tx_count;
        }
        // A byte written to a full FIFO is lost.
    };
    r[SCFSR2].on_read = [this, w] {
        scif_status_read = w[SCFSR2];
        return w[SCFSR2];
    };
    r[SCFSR2].on_write = [this, w](uint32_t v) {
        // A flag clears only when written 0 after being read as 1; FER, PER
        // and the upper bits never clear by a write.
        uint32_t keep = ~scif_status_read | v | 0xFFFFFF0Cu;
        if (static_cast<uint32_t>(scif_tx_count) <= scif_trigger_level()) keep |= TDFE;
        w[SCFSR2] &= keep;
        scif_status_read &= keep;
        update_scif_interrupts();
    };
    r[SCFCR2].on_write = [this, w](uint32_t v) {
        if ((v & TFRST) != 0) {
            w[SCFCR2] = v & 0xFF;
            scif_tx_count = 0;
            scheduler->disarm(SLOT_SCIF_TX);
            scif_tx_busy = 0;
        } else if ((w[SCFCR2] & TFRST) != 0) {
            scif_set_status(TDFE | TEND);
            update_scif_interrupts();
            w[SCFCR2] = v;
        } else {
            w[SCFCR2] = v & 0xFF;
        }
    };
    r[SCFDR2].on_read = [this] { return static_cast<uint32_t>(scif_tx_count) << 8; };
    r[SCSPTR2].on_read = [w] { return w[SCSPTR2] & ~0x10u; };
    r[SCSPTR2].on_write = [this, w](uint32_t v) {
        w[SCSPTR2] = v & 0xF3;
        const bool armed = scheduler->armed(SLOT_SCIF_BREAK);
        const bool te = (w[SCSCR2] & TE) != 0;
        if ((v & SPB2IO) != 0 && (v & SPB2DT) == 0) {
            // Break output (line held low).
            if (te && armed) scheduler->disarm(SLOT_SCIF_BREAK);
            if (!te && !armed) scheduler->arm(SLOT_SCIF_BREAK, scif_char_cycles());
        } else if (armed) {
            scheduler->disarm(SLOT_SCIF_BREAK);
        }
    };
    scheduler->slots[SLOT_SCIF_TX].callback = [this](int, int) { return scif_tx_event(); };
    scheduler->slots[SLOT_SCIF_BREAK].callback = [](int, int) { return 0; };
}

void OnChip::reset_scif() {
    // The storage words (SCBRR2 = 0xFF, SCFSR2 = 0x0060) are set by the caller.
    scheduler->disarm(SLOT_SCIF_BREAK);
    scif_tx_busy = 0;
    scif_status_read = 0;
    scif_tx_count = 0;
    scif_recompute_timing();
    scheduler->arm(SLOT_SCIF_TX, RESET_TX_DELAY);
}

}  // namespace naomi2
