// The code generator layer over asmjit's x86-64 assembler.
#include "cpu/rec/codegen.h"

#include <asmjit/x86.h>

namespace sh4rec::cg {

namespace x86 = asmjit::x86;

struct Runtime::Impl {
    asmjit::JitRuntime jit;
};

Runtime::Runtime() : impl(std::make_unique<Impl>()) {}
Runtime::~Runtime() = default;
void Runtime::free_code(void* code) {
    if (code != nullptr) impl->jit.release(code);
}

namespace {

// Records that an emission failed instead of throwing.
class FailFlag : public asmjit::ErrorHandler {
public:
    bool failed = false;
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
};

// Scratch registers map onto call-clobbered host registers, saved ones onto
// callee-saved ones. C0 and C1 double as the first and the first temporary
// argument of a call; r9-r11 stay internal to this layer.
const x86::Gp kRegs[] = {x86::rax, x86::rcx, x86::rdx, x86::rsi, x86::rbx, x86::r12, x86::r13,
                         x86::r14, x86::r15, x86::rbp, x86::rdi, x86::r8,  x86::rsp};
const x86::Gp kArgs[] = {x86::rdi, x86::rsi, x86::rdx};
const x86::Gp kArgTemps[] = {x86::r8, x86::r9, x86::r10};
const x86::Gp kTemp = x86::r10;
const x86::Gp kTemp2 = x86::r11;

inline x86::Gp gp(Reg r) { return kRegs[static_cast<int>(r)]; }
// FR0-FR2 are xmm0-xmm2, K0-K11 xmm4-xmm15; xmm3 stays internal.
inline x86::Xmm xmm(FReg r) {
    const int i = static_cast<int>(r);
    return x86::xmm(static_cast<uint32_t>(i < 3 ? i : i + 1));
}
inline x86::Gp w(x86::Gp r, Width wd) {
    switch (wd) {
    case Width::W32: return r.r32();
    case Width::W16: return r.r16();
    case Width::W8: return r.r8();
    default: return r.r64();
    }
}
inline uint32_t bytes(Width wd) {
    return wd == Width::W32 ? 4 : wd == Width::W16 ? 2 : wd == Width::W8 ? 1 : 8;
}

inline bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

x86::CondCode cond_code(Cond c) {
    switch (c) {
    case Cond::EQ: return x86::CondCode::kE;
    case Cond::NE: return x86::CondCode::kNE;
    case Cond::LT_U: return x86::CondCode::kB;
    case Cond::GE_U: return x86::CondCode::kAE;
    case Cond::GT_U: return x86::CondCode::kA;
    case Cond::LE_U: return x86::CondCode::kBE;
    case Cond::LT_S: return x86::CondCode::kL;
    case Cond::GE_S: return x86::CondCode::kGE;
    case Cond::GT_S: return x86::CondCode::kG;
    case Cond::LE_S: return x86::CondCode::kLE;
    case Cond::OVERFLOW: return x86::CondCode::kO;
    case Cond::CARRY: return x86::CondCode::kC;
    }
    return x86::CondCode::kE;
}

}  // namespace

struct Compiler::Impl {
    Runtime& runtime;
    asmjit::CodeHolder code;
    FailFlag fail;
    x86::Assembler* a = nullptr;
    bool ready = false;
    // The sign masks of fneg and fabs, placed after the code when used.
    asmjit::Label sign_masks;

    explicit Impl(Runtime& rt) : runtime(rt) {
        if (code.init(rt.impl->jit.environment()) != asmjit::kErrorOk) return;
        code.setErrorHandler(&fail);
        a = new (std::nothrow) x86::Assembler(&code);
        ready = a != nullptr;
    }
    ~Impl() { delete a; }

    // Memory operand of `size` bytes for a MEM, MEM_INDEX or ABS operand;
    // an absolute address beyond 32 bits goes through `scratch`.
    x86::Mem memory(const Operand& o, uint32_t size, x86::Gp scratch) {
        switch (o.kind) {
        case Operand::Kind::MEM: return x86::Mem(gp(o.base), static_cast<int32_t>(o.value), size);
        case Operand::Kind::MEM_INDEX:
            return x86::Mem(gp(o.base), gp(o.index), o.shift, static_cast<int32_t>(o.value), size);
        default:
            a->mov(scratch, static_cast<uint64_t>(o.value));
            return x86::Mem(scratch, 0, size);
        }
    }

    // Loads an operand into a 64-bit host register with the move's extension.
    void load(Mov kind, x86::Gp dst, const Operand& src) {
        if (src.kind == Operand::Kind::IMM) {
            int64_t v = src.value;
            switch (kind) {
            case Mov::U8: v = static_cast<uint8_t>(v); break;
            case Mov::S8: v = static_cast<int8_t>(v); break;
            case Mov::U16: v = static_cast<uint16_t>(v); break;
            case Mov::S16: v = static_cast<int16_t>(v); break;
            case Mov::U32: v = static_cast<uint32_t>(v); break;
            case Mov::S32: v = static_cast<int32_t>(v); break;
            case Mov::P: break;
            }
            // The 32-bit form zero-extends and is the shortest.
            if (v >= 0 && v <= static_cast<int64_t>(UINT32_MAX)) a->mov(dst.r32(), static_cast<uint32_t>(v));
            else a->mov(dst.r64(), static_cast<uint64_t>(v));
            return;
        }
        if (src.kind == Operand::Kind::REG) {
            extend(kind, dst, gp(src.base));
            return;
        }
        switch (kind) {
        case Mov::U8: a->movzx(dst.r32(), memory(src, 1, kTemp2)); break;
        case Mov::S8: a->movsx(dst.r64(), memory(src, 1, kTemp2)); break;
        case Mov::U16: a->movzx(dst.r32(), memory(src, 2, kTemp2)); break;
        case Mov::S16: a->movsx(dst.r64(), memory(src, 2, kTemp2)); break;
        case Mov::U32: a->mov(dst.r32(), memory(src, 4, kTemp2)); break;
        case Mov::S32: a->movsxd(dst.r64(), memory(src, 4, kTemp2)); break;
        case Mov::P: a->mov(dst.r64(), memory(src, 8, kTemp2)); break;
        }
    }

    // Register-to-register move with the move's extension.
    void extend(Mov kind, x86::Gp d, x86::Gp s) {
        switch (kind) {
        case Mov::U8: a->movzx(d.r32(), s.r8()); break;
        case Mov::S8: a->movsx(d.r64(), s.r8()); break;
        case Mov::U16: a->movzx(d.r32(), s.r16()); break;
        case Mov::S16: a->movsx(d.r64(), s.r16()); break;
        case Mov::U32: a->mov(d.r32(), s.r32()); break;
        case Mov::S32: a->movsxd(d.r64(), s.r32()); break;
        case Mov::P:
            if (d != s) a->mov(d.r64(), s.r64());
            break;
        }
    }

    // Stores the low bytes of a host register into a register or memory operand.
    void store(Mov kind, const Operand& dst, x86::Gp src) {
        if (dst.kind == Operand::Kind::REG) {
            extend(kind, gp(dst.base), src);
            return;
        }
        switch (kind) {
        case Mov::U8:
        case Mov::S8: a->mov(memory(dst, 1, kTemp2), src.r8()); break;
        case Mov::U16:
        case Mov::S16: a->mov(memory(dst, 2, kTemp2), src.r16()); break;
        case Mov::U32:
        case Mov::S32: a->mov(memory(dst, 4, kTemp2), src.r32()); break;
        case Mov::P: a->mov(memory(dst, 8, kTemp2), src.r64()); break;
        }
    }

    // Right-hand operand: a register or a 32-bit immediate as it is, else
    // loaded into r9.
    asmjit::Operand rhs(const Operand& o, Width wd) {
        if (o.kind == Operand::Kind::REG) return w(gp(o.base), wd);
        if (o.kind == Operand::Kind::IMM && fits32(o.value)) return asmjit::Imm(o.value);
        load(wd == Width::W32 ? Mov::U32 : Mov::P, x86::r9, o);
        return w(x86::r9, wd);
    }
};

Compiler::Compiler(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {}
Compiler::~Compiler() = default;

bool Compiler::ok() const { return impl_->ready && !impl_->fail.failed; }

void Compiler::enter() {
    x86::Assembler* a = impl_->a;
    // Six pushes after the return address leave rsp 8 off a 16-byte
    // boundary; the two frame slots and 8 more bytes align every call made
    // from the body.
    a->push(x86::rbx);
    a->push(x86::rbp);
    a->push(x86::r12);
    a->push(x86::r13);
    a->push(x86::r14);
    a->push(x86::r15);
    a->sub(x86::rsp, 24);
    a->mov(gp(Reg::S0), x86::rdi);
    a->mov(gp(Reg::R0), x86::rsi);
}

void Compiler::ret() {
    x86::Assembler* a = impl_->a;
    a->add(x86::rsp, 24);
    a->pop(x86::r15);
    a->pop(x86::r14);
    a->pop(x86::r13);
    a->pop(x86::r12);
    a->pop(x86::rbp);
    a->pop(x86::rbx);
    a->ret();
}

void Compiler::mov(Mov kind, Operand dst, Operand src) {
    // An immediate goes straight into memory when the store can hold it.
    if (src.kind == Operand::Kind::IMM && (dst.kind == Operand::Kind::MEM || dst.kind == Operand::Kind::MEM_INDEX) &&
        kind != Mov::P && kind != Mov::S32) {
        const uint32_t size = kind == Mov::U8 || kind == Mov::S8 ? 1 : kind == Mov::U16 || kind == Mov::S16 ? 2 : 4;
        impl_->a->mov(impl_->memory(dst, size, kTemp2), asmjit::Imm(static_cast<int64_t>(
                                                           size == 4 ? static_cast<int64_t>(static_cast<uint32_t>(src.value))
                                                                     : src.value)));
        return;
    }
    if (dst.kind == Operand::Kind::REG) {
        impl_->load(kind, gp(dst.base), src);
        return;
    }
    if (src.kind == Operand::Kind::REG) {
        impl_->store(kind, dst, gp(src.base));
        return;
    }
    // Memory to memory: read only the width that is stored.
    impl_->load(kind, kTemp, src);
    impl_->store(kind, dst, kTemp);
}

namespace {

bool same_place(const Operand& x, const Operand& y) {
    if (x.kind != y.kind) return false;
    switch (x.kind) {
    case Operand::Kind::REG: return x.base == y.base;
    case Operand::Kind::MEM: return x.base == y.base && x.value == y.value;
    default: return false;
    }
}

x86::Inst::Id inst_of(Op o) {
    switch (o) {
    case Op::ADD: return x86::Inst::kIdAdd;
    case Op::SUB: return x86::Inst::kIdSub;
    case Op::AND: return x86::Inst::kIdAnd;
    case Op::OR: return x86::Inst::kIdOr;
    case Op::XOR: return x86::Inst::kIdXor;
    case Op::SHL: return x86::Inst::kIdShl;
    case Op::LSHR: return x86::Inst::kIdShr;
    case Op::ASHR: return x86::Inst::kIdSar;
    case Op::ROTL: return x86::Inst::kIdRol;
    case Op::ROTR: return x86::Inst::kIdRor;
    default: return x86::Inst::kIdNone;
    }
}

}  // namespace

void Compiler::op(Op o, Width wd, Operand dst, Operand a_op, Operand b_op) {
    x86::Assembler* a = impl_->a;
    const Mov full = wd == Width::W32 ? Mov::U32 : Mov::P;
    const x86::Gp t = w(kTemp, wd);
    // dst = dst op b in one instruction (read-modify-write on memory) when
    // b is a register or an immediate of 32 bits; flags as the long form.
    const bool shift = o == Op::SHL || o == Op::LSHR || o == Op::ASHR || o == Op::ROTL || o == Op::ROTR;
    if (o != Op::MUL && same_place(dst, a_op) &&
        ((!shift && b_op.kind == Operand::Kind::REG) ||
         (b_op.kind == Operand::Kind::IMM && fits32(b_op.value)))) {
        asmjit::Operand r2 = b_op.kind == Operand::Kind::REG
                                 ? asmjit::Operand(w(gp(b_op.base), wd))
                                 : asmjit::Operand(asmjit::Imm(shift ? (b_op.value & (wd == Width::W32 ? 31 : 63))
                                                                     : b_op.value));
        if (dst.kind == Operand::Kind::REG) a->emit(inst_of(o), w(gp(dst.base), wd), r2);
        else a->emit(inst_of(o), impl_->memory(dst, wd == Width::W32 ? 4 : 8, kTemp2), r2);
        return;
    }
    // A register result is computed in place when b does not live there.
    if (o != Op::MUL && dst.kind == Operand::Kind::REG &&
        (b_op.kind == Operand::Kind::IMM ? fits32(b_op.value)
                                         : (!shift && b_op.kind == Operand::Kind::REG && b_op.base != dst.base))) {
        const x86::Gp d = gp(dst.base);
        asmjit::Operand r2 = b_op.kind == Operand::Kind::REG
                                 ? asmjit::Operand(w(gp(b_op.base), wd))
                                 : asmjit::Operand(asmjit::Imm(shift ? (b_op.value & (wd == Width::W32 ? 31 : 63))
                                                                     : b_op.value));
        impl_->load(full, d, a_op);
        a->emit(inst_of(o), w(d, wd), r2);
        return;
    }
    if (shift) {
        const bool by_imm = b_op.kind == Operand::Kind::IMM;
        if (!by_imm) impl_->load(Mov::U32, x86::r9, b_op);
        impl_->load(full, kTemp, a_op);
        if (by_imm) {
            a->emit(inst_of(o), t, asmjit::Imm(b_op.value & (wd == Width::W32 ? 31 : 63)));
        } else {
            a->mov(kTemp2, x86::rcx);
            a->mov(x86::ecx, x86::r9d);
            a->emit(inst_of(o), t, x86::cl);
            a->mov(x86::rcx, kTemp2);
        }
    } else {
        // The right operand is read before the left one lands in the
        // temporary, so either may name any register.
        const asmjit::Operand r2 = impl_->rhs(b_op, wd);
        impl_->load(full, kTemp, a_op);
        switch (o) {
        case Op::ADD: a->emit(x86::Inst::kIdAdd, t, r2); break;
        case Op::SUB: a->emit(x86::Inst::kIdSub, t, r2); break;
        case Op::MUL:
            if (r2.isImm()) a->emit(x86::Inst::kIdImul, t, t, r2);
            else a->emit(x86::Inst::kIdImul, t, r2);
            break;
        case Op::AND: a->emit(x86::Inst::kIdAnd, t, r2); break;
        case Op::OR: a->emit(x86::Inst::kIdOr, t, r2); break;
        case Op::XOR: a->emit(x86::Inst::kIdXor, t, r2); break;
        default: break;
        }
    }
    impl_->store(full, dst, kTemp);
}

void Compiler::cmp(Width wd, Operand a_op, Operand b_op) {
    x86::Assembler* a = impl_->a;
    const Mov full = wd == Width::W32 ? Mov::U32 : Mov::P;
    if (a_op.kind == Operand::Kind::REG && b_op.kind == Operand::Kind::IMM && b_op.value == 0) {
        // The same flags in a byte less.
        a->emit(x86::Inst::kIdTest, w(gp(a_op.base), wd), w(gp(a_op.base), wd));
        return;
    }
    const asmjit::Operand r2 = impl_->rhs(b_op, wd);
    if (a_op.kind == Operand::Kind::REG) {
        a->emit(x86::Inst::kIdCmp, w(gp(a_op.base), wd), r2);
    } else if (a_op.kind == Operand::Kind::MEM || a_op.kind == Operand::Kind::MEM_INDEX ||
               (b_op.kind == Operand::Kind::IMM && fits32(b_op.value))) {
        a->emit(x86::Inst::kIdCmp, impl_->memory(a_op, bytes(wd), kTemp), r2);
    } else {
        impl_->load(full, kTemp, a_op);
        a->emit(x86::Inst::kIdCmp, w(kTemp, wd), r2);
    }
}

void Compiler::test(Width wd, Operand a_op, Operand b_op) {
    x86::Assembler* a = impl_->a;
    const Mov full = wd == Width::W32 ? Mov::U32 : Mov::P;
    const asmjit::Operand r2 = impl_->rhs(b_op, wd);
    if (a_op.kind == Operand::Kind::REG) {
        a->emit(x86::Inst::kIdTest, w(gp(a_op.base), wd), r2);
    } else if (a_op.kind == Operand::Kind::MEM || a_op.kind == Operand::Kind::MEM_INDEX) {
        a->emit(x86::Inst::kIdTest, impl_->memory(a_op, bytes(wd), kTemp), r2);
    } else {
        impl_->load(full, kTemp, a_op);
        a->emit(x86::Inst::kIdTest, w(kTemp, wd), r2);
    }
}

void Compiler::add_bit(Reg dst, Reg bits, Reg index) {
    impl_->a->bt(gp(bits).r32(), gp(index).r32());
    impl_->a->adc(gp(dst).r32(), asmjit::Imm(0));
}

void Compiler::add_bit(Reg dst, Reg bits, int index) {
    impl_->a->bt(gp(bits).r32(), asmjit::Imm(index & 31));
    impl_->a->adc(gp(dst).r32(), asmjit::Imm(0));
}

void Compiler::set_cond(Cond c, Operand dst) {
    x86::Assembler* a = impl_->a;
    a->set(cond_code(c), kTemp.r8());
    a->movzx(kTemp.r32(), kTemp.r8());
    impl_->store(Mov::U32, dst, kTemp);
}

Label Compiler::new_label() { return Label{impl_->a->newLabel().id()}; }
void Compiler::bind(Label l) { impl_->a->bind(asmjit::Label(l.id)); }
void Compiler::jump(Label l) { impl_->a->jmp(asmjit::Label(l.id)); }
void Compiler::jump_if(Cond c, Label l) { impl_->a->j(cond_code(c), asmjit::Label(l.id)); }
void Compiler::jump_near(Label l) { impl_->a->short_().jmp(asmjit::Label(l.id)); }
void Compiler::jump_if_near(Cond c, Label l) { impl_->a->short_().j(cond_code(c), asmjit::Label(l.id)); }

void Compiler::ijump(Operand target) {
    if (target.kind == Operand::Kind::REG) {
        impl_->a->jmp(gp(target.base));
        return;
    }
    impl_->load(Mov::P, kTemp, target);
    impl_->a->jmp(kTemp);
}

void Compiler::local_call(Label l) { impl_->a->call(asmjit::Label(l.id)); }
void Compiler::local_enter() { impl_->a->sub(x86::rsp, 8); }
void Compiler::local_return() { impl_->a->ret(); }
void Compiler::local_ret() {
    impl_->a->add(x86::rsp, 8);
    impl_->a->ret();
}

void Compiler::call(const void* fn, std::initializer_list<Operand> args) {
    x86::Assembler* a = impl_->a;
    // Every argument is evaluated before any argument register is written,
    // so arguments may name any register.
    size_t i = 0;
    for (const Operand& o : args) {
        if (i >= 3) break;
        impl_->load(Mov::P, kArgTemps[i], o);
        ++i;
    }
    for (size_t k = 0; k < i; ++k) a->mov(kArgs[k], kArgTemps[k]);
    a->mov(x86::r11, reinterpret_cast<uint64_t>(fn));
    a->call(x86::r11);
}

void Compiler::fmov(FReg dst, Operand src) {
    if (src.kind == Operand::Kind::REG) {
        impl_->a->movd(xmm(dst), gp(src.base).r32());
        return;
    }
    impl_->a->movss(xmm(dst), impl_->memory(src, 4, kTemp2));
}

void Compiler::fmov(Operand dst, FReg src) {
    if (dst.kind == Operand::Kind::REG) {
        impl_->a->movd(gp(dst.base).r32(), xmm(src));
        return;
    }
    impl_->a->movss(impl_->memory(dst, 4, kTemp2), xmm(src));
}

void Compiler::fmov(FReg dst, FReg src) {
    if (dst != src) impl_->a->movaps(xmm(dst), xmm(src));
}

void Compiler::fmov(FReg dst, const FLoc& src) {
    if (src.in_reg) fmov(dst, src.r);
    else fmov(dst, src.m);
}

void Compiler::fmov(const FLoc& dst, FReg src) {
    if (dst.in_reg) fmov(dst.r, src);
    else fmov(dst.m, src);
}

void Compiler::fset(FReg dst, uint32_t bits) {
    if (bits == 0) {
        impl_->a->xorps(xmm(dst), xmm(dst));
        return;
    }
    impl_->a->mov(kTemp.r32(), asmjit::Imm(static_cast<int64_t>(bits)));
    impl_->a->movd(xmm(dst), kTemp.r32());
}

// The sign bit (16 bytes) and the rest (16 more) as memory constants.
static x86::Mem sign_mask(Compiler::Impl& impl, bool rest) {
    if (!impl.sign_masks.isValid()) impl.sign_masks = impl.a->newLabel();
    return x86::ptr(impl.sign_masks, rest ? 16 : 0, 16);
}

void Compiler::fneg(FReg r) { impl_->a->xorps(xmm(r), sign_mask(*impl_, false)); }
void Compiler::fabs(FReg r) { impl_->a->andps(xmm(r), sign_mask(*impl_, true)); }

void Compiler::fop(FOp o, FReg dst, FReg src) {
    x86::Assembler* a = impl_->a;
    switch (o) {
    case FOp::ADD: a->addss(xmm(dst), xmm(src)); break;
    case FOp::SUB: a->subss(xmm(dst), xmm(src)); break;
    case FOp::MUL: a->mulss(xmm(dst), xmm(src)); break;
    case FOp::DIV: a->divss(xmm(dst), xmm(src)); break;
    }
}

void Compiler::fcmp(FReg a_reg, FReg b_reg) { impl_->a->ucomiss(xmm(a_reg), xmm(b_reg)); }

void Compiler::fconv_from_s32(FReg dst, Operand src) {
    x86::Assembler* a = impl_->a;
    a->xorps(xmm(dst), xmm(dst));  // no wait on the register's last value
    if (src.kind == Operand::Kind::MEM || src.kind == Operand::Kind::MEM_INDEX) {
        a->cvtsi2ss(xmm(dst), impl_->memory(src, 4, kTemp2));
        return;
    }
    impl_->load(Mov::U32, kTemp, src);
    a->cvtsi2ss(xmm(dst), kTemp.r32());
}

void Compiler::fconv_to_s32_saturating(Operand dst, FReg src) {
    x86::Assembler* a = impl_->a;
    // cvttss2si gives INT32_MIN for NaN and out of range; from 2^31 up the
    // result is INT32_MAX instead.
    // result is INT32_MAX instead: INT32_MIN flipped by the all-ones mask
    // of 2^31 <= src (false for NaN), without a branch.
    a->cvttss2si(kTemp.r32(), xmm(src));
    a->mov(kTemp2.r32(), asmjit::Imm(0x4F000000));  // 2^31
    a->movd(x86::xmm3, kTemp2.r32());
    a->cmpss(x86::xmm3, xmm(src), asmjit::Imm(2));  // less or equal
    a->movd(kTemp2.r32(), x86::xmm3);
    a->xor_(kTemp.r32(), kTemp2.r32());
    impl_->store(Mov::U32, dst, kTemp);
}

bool Compiler::has_fused_multiply_add() {
    static const bool have = __builtin_cpu_supports("fma");
    return have;
}

void Compiler::fmadd(FReg dst, FReg a_reg, FReg b_reg) { impl_->a->vfmadd231ss(xmm(dst), xmm(a_reg), xmm(b_reg)); }

void Compiler::jump_if_nan(FReg r, Label l) {
    impl_->a->ucomiss(xmm(r), xmm(r));
    impl_->a->jp(asmjit::Label(l.id));
}

namespace {

// The four elements of a vector in memory.
void elements(const Operand& v, FLoc (&out)[4]) {
    for (int i = 0; i < 4; ++i) {
        Operand e = v;
        e.value += 4 * i;
        out[i] = floc(e);
    }
}

}  // namespace

void Compiler::dot4(Operand a_vec, Operand b_vec, Operand dst, uint32_t nan_bits) {
    FLoc va[4], vb[4];
    elements(a_vec, va);
    elements(b_vec, vb);
    const Label nan = new_label(), done = new_label();
    dot4(va, vb, floc(dst), nan);
    jump_near(done);
    bind(nan);
    fix_nan(floc(dst), nan_bits);
    bind(done);
}

void Compiler::transform4(Operand m_op, Operand v_op, uint32_t nan_bits) {
    FLoc v[4];
    elements(v_op, v);
    const Label nan = new_label(), done = new_label();
    transform4(m_op, v, nan);
    jump(done);
    bind(nan);
    for (const FLoc& e : v) fix_nan(e, nan_bits);
    bind(done);
}

void Compiler::fix_nan(const FLoc& dst, uint32_t bits) {
    x86::Assembler* a = impl_->a;
    const x86::Xmm r = dst.in_reg ? xmm(dst.r) : x86::xmm3;
    if (!dst.in_reg) a->movss(r, impl_->memory(dst.m, 4, kTemp2));
    asmjit::Label keep = a->newLabel();
    a->ucomiss(r, r);
    a->jnp(keep);
    if (dst.in_reg) fset(dst.r, bits);
    else a->mov(impl_->memory(dst.m, 4, kTemp2), asmjit::Imm(static_cast<int64_t>(bits)));
    a->bind(keep);
}

// An element widened to double in the low half of `d` (the high half
// holds the next lane's, unused). The packed conversion writes the whole
// register: it neither waits on the register's last value nor costs the
// scalar conversion's extra step.
static void widen(Compiler::Impl& impl, x86::Xmm d, const FLoc& s) {
    if (s.in_reg) {
        impl.a->cvtps2pd(d, xmm(s.r));
        return;
    }
    impl.a->movss(d, impl.memory(s.m, 4, kTemp));
    impl.a->cvtps2pd(d, d);
}

void Compiler::dot4(const FLoc (&va)[4], const FLoc (&vb)[4], const FLoc& dst, Label nan) {
    x86::Assembler* a = impl_->a;
    widen(*impl_, x86::xmm0, va[0]);
    widen(*impl_, x86::xmm1, vb[0]);
    a->mulsd(x86::xmm0, x86::xmm1);
    for (int i = 1; i < 4; ++i) {
        widen(*impl_, x86::xmm1, va[i]);
        widen(*impl_, x86::xmm3, vb[i]);
        a->mulsd(x86::xmm1, x86::xmm3);
        a->addsd(x86::xmm0, x86::xmm1);
    }
    a->cvtpd2ps(x86::xmm0, x86::xmm0);  // the low half is the sum; packed is one step shorter
    fmov(dst, FReg::FR0);
    a->ucomiss(x86::xmm0, x86::xmm0);
    a->jp(asmjit::Label(nan.id));
}

void Compiler::transform4(Operand m_op, const FLoc (&v)[4], Label nan) {
    x86::Assembler* a = impl_->a;
    const x86::Mem m = impl_->memory(m_op, 8, kTemp2);
    // Column j's elements 0-1 and 2-3 times v[j] (widened and doubled in
    // xmm2), summed in xmm0 and xmm1; the sources stay in place until the
    // end.
    for (int j = 0; j < 4; ++j) {
        if (v[j].in_reg) {
            a->pshufd(x86::xmm2, xmm(v[j].r), asmjit::Imm(0));
            a->cvtps2pd(x86::xmm2, x86::xmm2);
        } else {
            widen(*impl_, x86::xmm2, v[j]);
            a->unpcklpd(x86::xmm2, x86::xmm2);
        }
        for (int h = 0; h < 2; ++h) {
            const x86::Xmm acc = h == 0 ? x86::xmm0 : x86::xmm1;
            const x86::Xmm p = j == 0 ? acc : x86::xmm3;
            a->cvtps2pd(p, m.cloneAdjusted(16 * j + 8 * h));
            if (j == 0) {
                a->mulpd(p, x86::xmm2);
            } else if (has_fused_multiply_add()) {
                // A product of two singles is exact in double, so the fused
                // form rounds the sum just as the add after the multiply.
                a->vfmadd231pd(acc, p, x86::xmm2);
            } else {
                a->mulpd(p, x86::xmm2);
                a->addpd(acc, p);
            }
        }
    }
    a->cvtpd2ps(x86::xmm0, x86::xmm0);
    a->cvtpd2ps(x86::xmm1, x86::xmm1);
    a->movlhps(x86::xmm0, x86::xmm1);
    // The NaN lanes as a mask in r10, tested after the stores.
    a->movaps(x86::xmm1, x86::xmm0);
    a->cmpps(x86::xmm1, x86::xmm0, asmjit::Imm(3));
    a->movmskps(kTemp.r32(), x86::xmm1);
    // One store per element in memory: the element loads that follow
    // forward from stores of their own size.
    for (int j = 0; j < 4; ++j) {
        if (v[j].in_reg) {
            if (j == 0) a->movaps(xmm(v[j].r), x86::xmm0);
            else a->pshufd(xmm(v[j].r), x86::xmm0, asmjit::Imm(j * 0x55));
            continue;
        }
        if (j != 0) a->pshufd(x86::xmm2, x86::xmm0, asmjit::Imm(j * 0x55));
        a->movss(impl_->memory(v[j].m, 4, kTemp2), j == 0 ? x86::xmm0 : x86::xmm2);
    }
    a->test(kTemp.r32(), kTemp.r32());
    a->jnz(asmjit::Label(nan.id));
}

void* Compiler::generate(size_t& size) {
    size = 0;
    if (impl_->sign_masks.isValid()) {
        static const uint32_t masks[8] = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u,
                                          0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu};
        impl_->a->align(asmjit::AlignMode::kData, 16);
        impl_->a->bind(impl_->sign_masks);
        impl_->a->embed(masks, sizeof masks);
    }
    if (!ok()) return nullptr;
    void* fn = nullptr;
    if (impl_->runtime.impl->jit.add(&fn, &impl_->code) != asmjit::kErrorOk) return nullptr;
    size = impl_->code.codeSize();
    return fn;
}

uint64_t Compiler::label_address(void* code, Label l) const {
    return reinterpret_cast<uint64_t>(code) + impl_->code.labelOffsetFromBase(asmjit::Label(l.id));
}

}  // namespace sh4rec::cg
