#pragma once
// Branches. Delayed forms read their target (and any register it depends
// on) before the slot runs; PR is written after the slot.
// Internal to cpu/: defined inline so that the run loop can dispatch the
// common instructions without a call.
#include "cpu/interp.h"

namespace sh4::ops {

#define OP(name) inline void name([[maybe_unused]] Cpu& c, [[maybe_unused]] uint32_t op)
#define RN c.r[fn(op)]

// pc holds the branch's address + 2, so address + 4 is pc + 2.
inline uint32_t disp8_target(const Cpu& c, uint32_t op) {
    return c.pc + 2 + (static_cast<uint32_t>(simm8(op)) << 1);
}
inline uint32_t disp12_target(const Cpu& c, uint32_t op) {
    int32_t d = static_cast<int32_t>((op & 0xFFF) << 20) >> 20;
    return c.pc + 2 + (static_cast<uint32_t>(d) << 1);
}

// Out of line: the branch handlers stay small for the loops that inline them.
[[gnu::noinline, gnu::cold]] inline void stop_for_offer(Cpu& c, uint32_t kind) {
    c.transfer = kind | TRANSFER_STOPPED;
    c.budget -= TRANSFER_STOP_CYCLES;
}

// A taken branch to `target`. With a recompiler's maps set the run loop
// hears of it (`transfer`) only where the recompiler wants the target, and
// a computed target is recorded here; otherwise every transfer is told.
template <uint32_t Kind>
inline void tell_transfer(Cpu& c, uint32_t target) {
    const TransferOffers& o = c.offers;
    if (o.offer != nullptr) {
        if (!is_ram_address(target)) return;
        const uint32_t off = target & RAM_MASK;
        if (!is_offered(o, off)) {
            if (Kind == TRANSFER_COMPUTED) record_target(o, off);
            return;
        }
        stop_for_offer(c, Kind);
        return;
    }
    c.transfer = Kind;
}

// A taken branch with a fixed target. One back by at most 0x80 bytes may
// close an idle loop; the next slice looks at it. `from` is the branch's
// address + 2.
inline void note_loop(Cpu& c, uint32_t from, uint32_t target) {
    tell_transfer<TRANSFER_DIRECT>(c, target);
    if (from - target <= 0x82) c.loop_head = target;
}

// BT / BF 1000100?dddddddd: no delay slot.
OP(op_bt) {
    if (c.t != 0) {
        const uint32_t from = c.pc;
        c.pc = disp8_target(c, op);
        note_loop(c, from, c.pc);
    }
}
OP(op_bf) {
    if (c.t == 0) {
        const uint32_t from = c.pc;
        c.pc = disp8_target(c, op);
        note_loop(c, from, c.pc);
    }
}
// BT/S / BF/S 1000110?dddddddd: the slot runs only when taken.
OP(op_bt_s) {
    if (c.t != 0) {
        const uint32_t from = c.pc;
        uint32_t target = disp8_target(c, op);
        c.delay_slot();
        c.pc = target;
        note_loop(c, from, target);
    }
}
OP(op_bf_s) {
    if (c.t == 0) {
        const uint32_t from = c.pc;
        uint32_t target = disp8_target(c, op);
        c.delay_slot();
        c.pc = target;
        note_loop(c, from, target);
    }
}
// BRA 1010dddddddddddd
OP(op_bra) {
    const uint32_t from = c.pc;
    uint32_t target = disp12_target(c, op);
    c.delay_slot();
    c.pc = target;
    note_loop(c, from, target);
}
// BSR 1011dddddddddddd: PR = address + 4 after the slot.
OP(op_bsr) {
    uint32_t ret = c.pc + 2;
    uint32_t target = disp12_target(c, op);
    c.delay_slot();
    c.pr = ret;
    c.pc = target;
    tell_transfer<TRANSFER_DIRECT>(c, target);
}
// BRAF Rn 0000nnnn00100011: address + 4 + Rn
OP(op_braf) {
    uint32_t target = c.pc + 2 + RN;
    c.delay_slot();
    c.pc = target;
    tell_transfer<TRANSFER_COMPUTED>(c, target);
}
// BSRF Rn 0000nnnn00000011
OP(op_bsrf) {
    uint32_t ret = c.pc + 2;
    uint32_t target = ret + RN;
    c.delay_slot();
    c.pr = ret;
    c.pc = target;
    tell_transfer<TRANSFER_COMPUTED>(c, target);
}
// RTS 0000000000001011: target = PR as it was before the slot.
OP(op_rts) {
    uint32_t target = c.pr;
    c.delay_slot();
    c.pc = target;
    tell_transfer<TRANSFER_COMPUTED>(c, target);
}
// JMP @Rn 0100nnnn00101011
OP(op_jmp) {
    uint32_t target = RN;
    c.delay_slot();
    c.pc = target;
    tell_transfer<TRANSFER_COMPUTED>(c, target);
}
// JSR @Rn 0100nnnn00001011
OP(op_jsr) {
    uint32_t ret = c.pc + 2;
    uint32_t target = RN;
    c.delay_slot();
    c.pr = ret;
    c.pc = target;
    tell_transfer<TRANSFER_COMPUTED>(c, target);
}

#undef OP
#undef RN

}  // namespace sh4::ops
