#pragma once
// Internal to cpu/rec/: a thin code generator over asmjit with the shape
// the emitters are written against: a compiler object, a function entry
// with two arguments and six saved registers, integer and single-precision
// operations, compares, labels, jumps (also through a register), calls of
// plain functions, code generation with its size, and freeing the code.
//
// Registers: R0-R3 are scratch (clobbered by calls), S0-S5 are saved (kept
// across calls), C0-C1 are free between calls but clobbered by them (and by
// the argument setup of a call), SP is the host stack pointer for the two
// frame slots at SP+0 and SP+8. FR0-FR2 are single-precision scratch;
// K0-K11 are single-precision registers nothing in this layer touches
// (all of them are clobbered by calls).
// Every call is made with the host stack 16-byte aligned.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace sh4rec::cg {

enum class Reg : uint8_t { R0, R1, R2, R3, S0, S1, S2, S3, S4, S5, C0, C1, SP };
enum class FReg : uint8_t { FR0, FR1, FR2, K0, K1, K2, K3, K4, K5, K6, K7, K8, K9, K10, K11 };
inline constexpr int FREG_KEPT = 12;
inline FReg kept_freg(int k) { return static_cast<FReg>(static_cast<int>(FReg::K0) + k); }

struct Operand {
    enum class Kind : uint8_t { REG, IMM, MEM, MEM_INDEX, ABS };
    Kind kind = Kind::IMM;
    Reg base = Reg::R0;
    Reg index = Reg::R0;
    uint8_t shift = 0;       // index scale: 1 << shift
    int64_t value = 0;       // immediate, displacement or absolute address
};
inline Operand reg(Reg r) { return {Operand::Kind::REG, r, Reg::R0, 0, 0}; }
inline Operand imm(int64_t v) { return {Operand::Kind::IMM, Reg::R0, Reg::R0, 0, v}; }
inline Operand mem(Reg base, int32_t disp = 0) { return {Operand::Kind::MEM, base, Reg::R0, 0, disp}; }
inline Operand mem(Reg base, Reg index, int shift, int32_t disp = 0) {
    return {Operand::Kind::MEM_INDEX, base, index, static_cast<uint8_t>(shift), disp};
}
inline Operand abs(const void* p) {
    return {Operand::Kind::ABS, Reg::R0, Reg::R0, 0, static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))};
}

// Where a single-precision value lives: a host register or memory (MEM).
struct FLoc {
    bool in_reg = false;
    FReg r = FReg::FR0;
    Operand m{};
};
inline FLoc floc(FReg r) { return {true, r, {}}; }
inline FLoc floc(Operand m) { return {false, FReg::FR0, m}; }

// Moves: the memory side has the named width; a register destination
// receives the value zero- or sign-extended to 64 bits (U32 zero-extends,
// S32 sign-extends, P moves 64 bits).
enum class Mov : uint8_t { U8, S8, U16, S16, U32, S32, P };
// ROTL and ROTR rotate; their flags are the carry (the bit rotated round)
// and nothing else.
enum class Op : uint8_t { ADD, SUB, MUL, AND, OR, XOR, SHL, LSHR, ASHR, ROTL, ROTR };
enum class Width : uint8_t { W32, W64, W16, W8 };  // W16, W8: compares and tests only
enum class Cond : uint8_t { EQ, NE, LT_U, GE_U, GT_U, LE_U, LT_S, GE_S, GT_S, LE_S, OVERFLOW, CARRY };
enum class FOp : uint8_t { ADD, SUB, MUL, DIV };

struct Label {
    uint32_t id = 0xFFFFFFFFu;
    bool valid() const { return id != 0xFFFFFFFFu; }
};

// Owns executable memory; code from it is freed through free_code.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    void free_code(void* code);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

class Compiler {
public:
    explicit Compiler(Runtime& runtime);
    ~Compiler();
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // False when the compiler could not be set up or an emission failed.
    bool ok() const;

    // Function entry: the first argument (a pointer) in S0, the second (a
    // machine word) in R0; S0-S5 saved; two 8-byte frame slots at SP.
    void enter();
    // Restores the saved registers and returns.
    void ret();

    void mov(Mov kind, Operand dst, Operand src);
    // dst = a op b; the host flags then reflect the result (not for MUL).
    void op(Op o, Width w, Operand dst, Operand a, Operand b);
    // Compare without result; follow with set_cond or jump_if.
    void cmp(Width w, Operand a, Operand b);
    // Bit test (a AND b) without result.
    void test(Width w, Operand a, Operand b);
    // dst += bit (index mod 32) of bits, 32-bit.
    void add_bit(Reg dst, Reg bits, Reg index);
    void add_bit(Reg dst, Reg bits, int index);
    // dst (32-bit) = 1 when the condition of the last compare holds, else 0.
    void set_cond(Cond c, Operand dst);

    Label new_label();
    void bind(Label l);
    void jump(Label l);
    void jump_if(Cond c, Label l);
    // The same with an 8-bit displacement: only for a label bound less
    // than 128 bytes after the jump (a longer distance fails the build).
    void jump_near(Label l);
    void jump_if_near(Cond c, Label l);
    void jump_if(Cond c, Width w, Operand a, Operand b, Label l) {
        cmp(w, a, b);
        jump_if(c, l);
    }
    void ijump(Operand target);

    // Subroutines inside the generated code: local_call pushes the return
    // address, so a subroutine that calls out begins with local_enter
    // (which realigns the stack; the frame slots are then out of reach)
    // and ends with local_ret; one that does not ends with local_return.
    void local_call(Label l);
    void local_enter();
    void local_ret();
    void local_return();

    // Calls a plain function with up to three integer arguments; the
    // result is in R0.
    void call(const void* fn, std::initializer_list<Operand> args);

    // Single precision.
    void fmov(FReg dst, Operand src);        // 32-bit load
    void fmov(Operand dst, FReg src);        // 32-bit store
    void fmov(FReg dst, FReg src);           // register copy (nothing when the same)
    void fmov(FReg dst, const FLoc& src);
    void fmov(const FLoc& dst, FReg src);
    void fset(FReg dst, uint32_t bits);      // dst = the bit pattern
    // The sign bit flipped (FNEG) or cleared (FABS), any other bit kept.
    void fneg(FReg r);
    void fabs(FReg r);
    void fop(FOp o, FReg dst, FReg src);     // dst = dst op src
    void fcmp(FReg a, FReg b);               // then jump_if with unsigned conditions; PARITY = unordered
    void fconv_from_s32(FReg dst, Operand src);
    // dst (32-bit) = src truncated toward zero, saturating; NaN gives
    // INT32_MIN.
    void fconv_to_s32_saturating(Operand dst, FReg src);
    // Whether the host has a fused multiply-add, and dst = a * b + dst with
    // one rounding (only then).
    static bool has_fused_multiply_add();
    void fmadd(FReg dst, FReg a, FReg b);
    // Jumps to `l` when the register holds a NaN.
    void jump_if_nan(FReg r, Label l);
    // Four-element single-precision kernels on memory operands (MEM only),
    // with products and sums in double, each in element order, one rounding
    // per result, and a NaN result stored as `nan_bits`:
    //   dot4:       dst = sum of a[i] * b[i];
    //   transform4: v[i] = sum of m[4 * j + i] * v[j] (m in column order).
    void dot4(Operand a, Operand b, Operand dst, uint32_t nan_bits);
    void transform4(Operand m, Operand v, uint32_t nan_bits);
    // The same with each element where it lives (every source is read
    // before a result is written), the results stored as computed, and a
    // jump to `nan` after the stores when one of them is a NaN.
    void dot4(const FLoc (&a)[4], const FLoc (&b)[4], const FLoc& dst, Label nan);
    void transform4(Operand m, const FLoc (&v)[4], Label nan);
    // dst = bits when dst holds a NaN.
    void fix_nan(const FLoc& dst, uint32_t bits);

    // Finalises the code; null on failure. `size` receives its byte count.
    void* generate(size_t& size);
    // Host address of a bound label within the generated code.
    uint64_t label_address(void* code, Label l) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sh4rec::cg
