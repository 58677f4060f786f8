// The effect DSP's lowered step list as native x86-64 code: every entry's
// slots, masks and bounds become constants of its own instructions, so a
// sample runs without decoding anything, and whatever no later step of the
// sample reads is not computed. Same results as the lowered run.
#include "sound/dsp_jit.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "sound/aica.h"
#include "sound/dsp.h"
#include "sound/dsp_float.h"

namespace naomi2::dsp_jit {

std::atomic<bool> enabled{std::getenv("VF4_DSP_INTERP") == nullptr};
std::atomic<int> settle_samples{256};
void (*probe)() = nullptr;

namespace {

std::atomic<long> live{0};

// One runtime for every chip; its allocator takes a lock. Never destroyed,
// so chips outliving static destruction can still free their code.
asmjit::JitRuntime& runtime() {
    static asmjit::JitRuntime* const rt = new asmjit::JitRuntime();
    return *rt;
}

class FailFlag : public asmjit::ErrorHandler {
public:
    bool failed = false;
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
};

// What the code reads and writes during one run. INPUTS as the lowered run
// has them (MEMS, MIXS << 4, EXTS << 8, zeros, the spare IWT slot); TEMP
// is the chip's own, indexed by (n + MDEC_CT) & 0x7F, so nothing of it is
// copied.
struct Frame {
    int32_t* temp;
    int32_t inputs[0x44];
    int32_t reads[4];
    const dsp::FloatDecodeEntry* decode;
    uint8_t* wave;
    uint32_t* stamps;  // null: no page stamps
    uint8_t* efreg;
    uint32_t t;
    uint32_t stamp;
};

using Program = void (*)(Frame*);

// What dsp_native_ points to: the code (none yet while the list settles)
// and the page-stamp wiring and ring it was generated for (the ring's base
// and mask are constants of the code).
struct Native {
    Program code;
    bool stamped;
    uint32_t ring_base, ring_mask;
    int wait;  // runs left before generation; -1 after a failure
};

}  // namespace

long live_programs() { return live.load(); }

}  // namespace naomi2::dsp_jit

namespace naomi2 {

namespace x86 = asmjit::x86;
using dsp_jit::Frame;

void Aica::DspNativeFree::operator()(void* native) const {
    if (native == nullptr) return;
    auto* n = static_cast<dsp_jit::Native*>(native);
    if (n->code) {
        dsp_jit::runtime().release(reinterpret_cast<void*>(n->code));
        dsp_jit::live.fetch_sub(1);
    }
    delete n;
}

bool Aica::dsp_native_active() const {
    return dsp_native_ && static_cast<const dsp_jit::Native*>(dsp_native_.get())->code != nullptr;
}

void Aica::dsp_build_native() {
    dsp_native_.reset();
    if (!dsp_jit::enabled.load(std::memory_order_relaxed) || dsp.empty) return;
    if (!asmjit::CpuInfo::host().hasFeature(asmjit::CpuFeatures::X86::kLZCNT)) return;
    dsp_native_.reset(new dsp_jit::Native{nullptr, false, 0, 0, std::max(0, dsp_jit::settle_samples.load())});
}

// Registers: rdi frame, rsi TEMP, r8d MDEC_CT, r9d ACC, r10d ADRS_REG,
// r11d INPUTS, ebp SHIFTED, r12 FRC_REG, r14 Y_REG >> 11, r15 (Y_REG >> 4) &
// 0xFFF (the Y values as 64-bit factors), r13 wave memory; eax, ebx, ecx,
// edx scratch. Hosts without
// LZCNT keep the lowered run.
bool Aica::dsp_generate_native() {
    auto* n = static_cast<dsp_jit::Native*>(dsp_native_.get());
    const bool stamped = stamp_counter && wave_stamps;

    asmjit::JitRuntime& rt = dsp_jit::runtime();
    asmjit::CodeHolder code;
    dsp_jit::FailFlag fail;
    if (code.init(rt.environment()) != asmjit::kErrorOk) return false;
    code.setErrorHandler(&fail);
    x86::Assembler a(&code);

    auto field = [](size_t offset, uint32_t size) { return x86::Mem(x86::rdi, static_cast<int32_t>(offset), size); };
    const size_t INPUTS = offsetof(Frame, inputs), READS = offsetof(Frame, reads);
    const uint32_t ring_base = dsp.ring_base, ring_mask = dsp.ring_mask;
    // TEMP[(n + MDEC_CT) & 0x7F], its index left in eax.
    auto temp_at = [&](uint32_t n) {
        a.lea(x86::eax, x86::ptr(x86::r8, static_cast<int32_t>(n)));
        a.and_(x86::eax, 0x7F);
        return x86::dword_ptr(x86::rsi, x86::rax, 2);
    };
    constexpr uint8_t SPARE = 0x40;

    const x86::Gp saved[] = {x86::rbx, x86::rbp, x86::r12, x86::r13, x86::r14, x86::r15};
    for (const x86::Gp& r : saved) a.push(r);
    a.sub(x86::rsp, 8);  // six pushes and this keep rsp 16-byte aligned
    a.mov(x86::r8d, field(offsetof(Frame, t), 4));
    a.mov(x86::rsi, field(offsetof(Frame, temp), 8));
    a.xor_(x86::r9d, x86::r9d);
    a.xor_(x86::r10d, x86::r10d);
    a.xor_(x86::r12d, x86::r12d);
    a.mov(x86::r13, field(offsetof(Frame, wave), 8));
    a.xor_(x86::r14d, x86::r14d);
    a.xor_(x86::r15d, x86::r15d);
    const x86::Gp y_reg[4] = {x86::rax, x86::r12, x86::r14, x86::r15};
    static_assert(sizeof(dsp::FloatDecodeEntry) == 8 && offsetof(dsp::FloatDecodeEntry, shift) == 4);

    // Memory-read slots: a read that no IWT takes before the slot is filled
    // again (or the sample ends) is left out, and an IWT of a slot that no
    // read of this sample has filled stores 0.
    bool read_taken[128] = {}, slot_filled[128] = {};
    {
        bool taken[4] = {}, filled[4] = {};
        for (uint32_t i = dsp_op_count_; i-- > 0;) {
            const DspOp& op = dsp_ops_[i];
            if ((op.flags & OP_MEM) && (op.flags & OP_MRD)) {
                read_taken[i] = taken[op.mrd_slot & 3];
                taken[op.mrd_slot & 3] = false;
            }
            if (op.iwt_slot != SPARE) taken[op.read_slot & 3] = true;
        }
        for (uint32_t i = 0; i < dsp_op_count_; ++i) {
            const DspOp& op = dsp_ops_[i];
            slot_filled[i] = filled[op.read_slot & 3];
            if ((op.flags & OP_MEM) && (op.flags & OP_MRD)) filled[op.mrd_slot & 3] = true;
        }
    }

    // Backward, what each entry leaves that something reads within the
    // sample: its ACC (by the next entry, through SHIFTED or B), a load of
    // FRC_REG, Y_REG or ADRS_REG before the register is loaded again, and
    // EFREG writes that no later entry overwrites. The rest is left out;
    // none of the working values outlive the sample.
    struct Live {
        bool acc, shifted, frc, y, adrs, ewt, twt;
    };
    Live uses[128] = {};
    {
        bool frc_used = false, y_used = false, adrs_used = false, next_reads_acc = false;
        bool efreg_written[16] = {}, temp_written[128] = {};
        for (uint32_t i = dsp_op_count_; i-- > 0;) {
            const DspOp& op = dsp_ops_[i];
            const uint32_t flags = op.flags, loads = (flags & OP_LOADS) ? op.loads : 0;
            const bool mem = (flags & OP_MEM) && (flags & (OP_MRD | OP_MWT));
            const bool read = mem && (flags & OP_MRD) && read_taken[i], write = mem && (flags & OP_MWT);
            Live& u = uses[i];
            u.acc = next_reads_acc;
            const bool product = u.acc && (op.y_slot != 0 || op.coef != 0);
            // In reverse of the step's own order: EFREG, the loads, memory, then Y.
            const bool reads_temp = (!op.xsel && product) || (u.acc && !op.bsel && op.b_scale != 0);
            u.ewt = (flags & OP_EWT) && !efreg_written[op.ewa & 15];
            if (flags & OP_EWT) efreg_written[op.ewa & 15] = true;
            u.frc = (loads & LOAD_FRC) && frc_used;
            u.y = (loads & LOAD_Y) && y_used;
            u.adrs = (loads & LOAD_ADRS) && adrs_used;
            if (loads & LOAD_FRC) frc_used = false;
            if (loads & LOAD_Y) y_used = false;
            if (loads & LOAD_ADRS) adrs_used = false;
            if ((read || write) && op.adreb_mask) adrs_used = true;
            if (product && op.y_slot == 1) frc_used = true;
            if (product && op.y_slot >= 2) y_used = true;
            // TEMP: a write the same sample writes again before reading is
            // lost; the step reads TEMP before it writes it.
            u.twt = (flags & OP_TWT) && !temp_written[op.twa & 0x7F];
            if (flags & OP_TWT) temp_written[op.twa & 0x7F] = true;
            if (reads_temp) temp_written[op.tra & 0x7F] = false;
            u.shifted = u.twt || u.ewt || write || u.frc || (u.adrs && (loads & LOAD_SHIFT3));
            next_reads_acc = u.shifted || (u.acc && op.bsel && op.b_scale != 0);
        }
    }

    asmjit::Label decode_stub, encode_stub;  // made at their first use
    for (uint32_t i = 0; i < dsp_op_count_; ++i) {
        const DspOp& op = dsp_ops_[i];
        const Live& u = uses[i];
        if (op.y_slot != 0 && op.coef != 0) return false;  // the lowering never pairs them
        const uint32_t flags = op.flags, loads = (flags & OP_LOADS) ? op.loads : 0;
        const bool mem = (flags & OP_MEM) && (flags & (OP_MRD | OP_MWT));
        const bool saturate = op.low != INT32_MIN;
        const bool need_shifted = u.shifted, acc_live = u.acc;
        const bool product = acc_live && (op.y_slot != 0 || op.coef != 0);
        const bool need_inputs = (op.xsel && product) || u.y || (u.adrs && !(loads & LOAD_SHIFT3));
        const bool need_tv = (!op.xsel && product) || (acc_live && !op.bsel && op.b_scale != 0);  // as reads_temp

        // INPUTS before IWT, which may write the same slot.
        if (need_inputs) a.mov(x86::r11d, field(INPUTS + 4u * op.input, 4));
        if (op.iwt_slot != SPARE && slot_filled[i]) {
            a.mov(x86::eax, field(READS + 4u * op.read_slot, 4));
            a.mov(field(INPUTS + 4u * op.iwt_slot, 4), x86::eax);
        } else if (op.iwt_slot != SPARE) {
            a.mov(field(INPUTS + 4u * op.iwt_slot, 4), 0);
        }
        if (need_shifted) {
            a.mov(x86::ebp, x86::r9d);
            if (op.shift_amount) a.add(x86::ebp, x86::ebp);
            if (saturate) {
                a.mov(x86::eax, op.low);
                a.cmp(x86::ebp, x86::eax);
                a.cmovl(x86::ebp, x86::eax);
                a.mov(x86::eax, op.high);
                a.cmp(x86::ebp, x86::eax);
                a.cmovg(x86::ebp, x86::eax);
            }
        }
        if (need_tv) a.mov(x86::edx, temp_at(op.tra));
        // ACC = B + (X x Y) >> 12; Y is a constant for a coefficient.
        const x86::Gp x = op.xsel ? x86::r11d : x86::edx;
        const x86::Gp b = op.bsel ? x86::r9d : x86::edx;
        if (product) {
            a.movsxd(x86::rax, x);
            if (op.y_slot == 0)
                a.imul(x86::rax, x86::rax, op.coef);
            else
                a.imul(x86::rax, y_reg[op.y_slot & 3]);
            a.sar(x86::rax, 12);
            if (op.b_scale == 1) a.add(x86::eax, b);
            if (op.b_scale == -1) a.sub(x86::eax, b);
            a.mov(x86::r9d, x86::eax);
        } else if (acc_live && op.b_scale == 0) {
            a.xor_(x86::r9d, x86::r9d);
        } else if (acc_live) {
            if (!op.bsel) a.mov(x86::r9d, x86::edx);
            if (op.b_scale == -1) a.neg(x86::r9d);
        }

        if (u.twt) a.mov(temp_at(op.twa), x86::ebp);
        const bool read = mem && (flags & OP_MRD) && read_taken[i], write = mem && (flags & OP_MWT);
        if (read || write) {
            const int32_t address = static_cast<int32_t>(op.address);
            const bool table = flags & OP_TABLE;
            if (op.adreb_mask) {
                a.mov(x86::eax, x86::r10d);
                a.and_(x86::eax, op.adreb_mask);
                if (table)
                    a.add(x86::eax, address);
                else
                    a.lea(x86::eax, x86::ptr(x86::rax, x86::r8, 0, address));
            } else if (table) {
                a.mov(x86::eax, address & 0xFFFF);
            } else {
                a.lea(x86::eax, x86::ptr(x86::r8, address));
            }
            const uint32_t word_mask = table ? 0xFFFF : ring_mask;
            if (op.adreb_mask || !table) a.and_(x86::eax, word_mask);
            // The routines take the byte address in eax: where the ring
            // cannot pass the end of wave memory nothing wraps.
            a.lea(x86::eax, x86::ptr(x86::rax, x86::rax, 0, static_cast<int32_t>(ring_base)));
            if (ring_base + 2 * word_mask > 0x7FFFFF) a.and_(x86::eax, 0x7FFFFF);
            // The float conversions are shared routines at the end of the
            // code: each access calls one instead of carrying its own copy,
            // which keeps the code that runs every sample small.
            if (read) {
                if (!decode_stub.isValid()) decode_stub = a.newLabel();
                a.call(decode_stub);
                a.mov(field(READS + 4u * op.mrd_slot, 4), x86::edx);
            }
            if (write) {
                if (!encode_stub.isValid()) encode_stub = a.newLabel();
                a.call(encode_stub);
            }
        }
        if (u.frc) {
            a.mov(x86::eax, x86::ebp);
            if (op.frc_shift) a.sar(x86::eax, op.frc_shift);
            if (op.frc_mask != -1) a.and_(x86::eax, op.frc_mask);
            a.movsxd(x86::r12, x86::eax);
        }
        if (u.y) {
            a.mov(x86::eax, x86::r11d);
            a.sar(x86::eax, 11);
            a.movsxd(x86::r14, x86::eax);
            a.mov(x86::r15d, x86::r11d);
            a.sar(x86::r15d, 4);
            a.and_(x86::r15d, 0xFFF);
        }
        if (u.adrs) {
            a.mov(x86::r10d, (loads & LOAD_SHIFT3) ? x86::ebp : x86::r11d);
            a.sar(x86::r10d, op.adrs_shift);
        }
        if (u.ewt) {
            a.mov(x86::eax, x86::ebp);
            a.sar(x86::eax, 8);
            a.mov(x86::rbx, field(offsetof(Frame, efreg), 8));
            a.mov(x86::dword_ptr(x86::rbx, static_cast<int32_t>(4u * op.ewa)), x86::eax);
        }
    }

    if (void (*const p)() = dsp_jit::probe) {
        a.mov(x86::rax, reinterpret_cast<uint64_t>(p));
        a.call(x86::rax);
    }
    a.add(x86::rsp, 8);
    for (int r = 5; r >= 0; --r) a.pop(saved[r]);
    a.ret();

    const x86::Mem word = x86::word_ptr(x86::r13, x86::rax);
    if (decode_stub.isValid()) {
        // edx = the float at byte address eax, decoded; ebx and ecx spent.
        a.bind(decode_stub);
        a.movzx(x86::edx, word);
        a.mov(x86::ebx, x86::edx);
        a.shr(x86::ebx, 11);
        a.and_(x86::edx, 0x7FF);
        a.shl(x86::edx, 19);
        a.mov(x86::rcx, field(offsetof(Frame, decode), 8));
        a.or_(x86::edx, x86::dword_ptr(x86::rcx, x86::rbx, 3));
        a.sar(x86::edx, 8);
        a.mov(x86::ecx, x86::dword_ptr(x86::rcx, x86::rbx, 3, 4));
        a.sar(x86::edx, x86::cl);
        a.ret();
    }
    if (encode_stub.isValid()) {
        // SHIFTED (ebp) encoded and stored at byte address eax, its page
        // stamped; ebx, ecx, edx and eax spent.
        a.bind(encode_stub);
        // k = min(12, leading zeros of (u ^ u << 1) in 24 bits): those 24
        // bits at the top, bit 19 set to cap the count at 12; with bit 20
        // set instead it is min(k, 11), the shift.
        a.lea(x86::ebx, x86::ptr(x86::rbp, x86::rbp));
        a.xor_(x86::ebx, x86::ebp);
        a.shl(x86::ebx, 8);
        a.mov(x86::ecx, x86::ebx);
        a.or_(x86::ebx, 0x80000);
        a.or_(x86::ecx, 0x100000);
        a.lzcnt(x86::ebx, x86::ebx);
        a.lzcnt(x86::ecx, x86::ecx);
        a.mov(x86::edx, x86::ebp);
        a.shl(x86::edx, x86::cl);
        a.shr(x86::edx, 11);
        a.and_(x86::edx, 0x7FF);
        a.shl(x86::ebx, 11);
        a.or_(x86::edx, x86::ebx);
        a.mov(x86::ebx, x86::ebp);  // bit 23, the sign, to bit 15
        a.shr(x86::ebx, 8);
        a.and_(x86::ebx, 0x8000);
        a.or_(x86::edx, x86::ebx);
        a.mov(word, x86::dx);
        if (stamped) {
            a.shr(x86::eax, 12);
            a.mov(x86::rcx, field(offsetof(Frame, stamps), 8));
            a.mov(x86::ebx, field(offsetof(Frame, stamp), 4));
            a.mov(x86::dword_ptr(x86::rcx, x86::rax, 2), x86::ebx);
        }
        a.ret();
    }

    if (fail.failed) return false;
    dsp_jit::Program fn = nullptr;
    if (rt.add(&fn, &code) != asmjit::kErrorOk || fn == nullptr) return false;
    dsp_jit::live.fetch_add(1);
    n->code = fn;
    n->stamped = stamped;
    n->ring_base = ring_base;
    n->ring_mask = ring_mask;
    return true;
}

bool Aica::dsp_run_native() {
    auto* n = static_cast<dsp_jit::Native*>(dsp_native_.get());
    if (!n->code) {
        if (n->wait < 0) return false;
        if (n->wait > 0) {
            --n->wait;
            return false;
        }
        if (!dsp_generate_native()) {
            n->wait = -1;
            return false;
        }
    }
    const bool stamped = stamp_counter && wave_stamps;
    Dsp& d = dsp;
    // Rewired or the ring moved since the code was made.
    if (stamped != n->stamped || d.ring_base != n->ring_base || d.ring_mask != n->ring_mask) return false;
    Frame f;
    f.temp = d.temp;
    std::memcpy(f.inputs, d.mems, sizeof d.mems);
    for (int i = 0; i < 16; ++i) f.inputs[0x20 + i] = d.mixs[i] * 16;
    for (uint32_t i = 0; i < 2; ++i) f.inputs[0x30 + i] = static_cast<int16_t>(reg16(dsp::EXTS + 4 * i)) * 256;
    std::fill(f.inputs + 0x32, f.inputs + 0x44, 0);
    std::fill(f.reads, f.reads + 4, 0);
    f.decode = dsp::float_decode_table.data();
    f.wave = wave;
    f.stamps = stamped ? wave_stamps : nullptr;
    f.efreg = regs + dsp::EFREG;
    f.t = d.mdec_ct;
    f.stamp = stamp_counter ? *stamp_counter : 0;
    n->code(&f);
    std::memcpy(d.mems, f.inputs, sizeof d.mems);
    return true;
}

}  // namespace naomi2
