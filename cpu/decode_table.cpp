// The SH-4 opcode table and the dispatch tables built from it.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "cpu/interp.h"

namespace sh4 {

// One row per instruction pattern: '0'/'1' fixed bits (first character is
// bit 15), other letters operand bits. Info: cycles, issue group, memory
// access, FPU instruction (see InstrInfo); then what the recompiler needs
// (see RecInfo). No two rows overlap.
namespace {
using namespace rec_info;
constexpr RecInfo R_ALU = NATIVE_ALU, R_MEM = NATIVE_MEM, R_WR = WRITES, R_CALL = CALL;
constexpr RecInfo R_FD = 1u << FP_SHIFT, R_PR = 2u << FP_SHIFT, R_SZ = 3u << FP_SHIFT;
constexpr RecInfo R_BT = BR_COND << BRANCH_SHIFT, R_BTS = BR_COND_DELAYED << BRANCH_SHIFT,
                  R_BRA = BR_DISP << BRANCH_SHIFT, R_BRAF = BR_FAR << BRANCH_SHIFT,
                  R_JMP = BR_REG << BRANCH_SHIFT, R_RTS = BR_RET << BRANCH_SHIFT,
                  R_RTE = BR_RTE << BRANCH_SHIFT;
}  // namespace

const OpcodePattern opcode_patterns[OPCODE_PATTERN_COUNT] = {
    {"0000000000001000", "clrt", 0x00000001, R_ALU},
    {"0000000000011000", "sett", 0x00000001, R_ALU},
    {"0000000000001001", "nop", 0x00000001, R_ALU},
    {"0000000000000000", "nop0", 0x00000001, 0},
    {"0010nnnnmmmm1000", "tst rm,rn", 0x00000001, R_ALU},
    {"0010nnnnmmmm1100", "cmp/str rm,rn", 0x00000001, 0},
    {"0011nnnnmmmm0000", "cmp/eq rm,rn", 0x00000001, R_ALU},
    {"0011nnnnmmmm0010", "cmp/hs rm,rn", 0x00000001, R_ALU},
    {"0011nnnnmmmm0011", "cmp/ge rm,rn", 0x00000001, R_ALU},
    {"0011nnnnmmmm0110", "cmp/hi rm,rn", 0x00000001, R_ALU},
    {"0011nnnnmmmm0111", "cmp/gt rm,rn", 0x00000001, R_ALU},
    {"0100nnnn00010001", "cmp/pz rn", 0x00000001, R_ALU},
    {"0100nnnn00010101", "cmp/pl rn", 0x00000001, R_ALU},
    {"0110nnnnmmmm0011", "mov rm,rn", 0x00000001, R_ALU},
    {"10001000iiiiiiii", "cmp/eq #imm,r0", 0x00000001, R_ALU},
    {"11001000iiiiiiii", "tst #imm,r0", 0x00000001, R_ALU},
    {"0000000000011001", "div0u", 0x00000101, 0},
    {"0000nnnn00101001", "movt rn", 0x00000101, R_ALU},
    {"0010nnnnmmmm0111", "div0s rm,rn", 0x00000101, 0},
    {"0010nnnnmmmm1001", "and rm,rn", 0x00000101, R_ALU},
    {"0010nnnnmmmm1010", "xor rm,rn", 0x00000101, R_ALU},
    {"0010nnnnmmmm1011", "or rm,rn", 0x00000101, R_ALU},
    {"0010nnnnmmmm1101", "xtrct rm,rn", 0x00000101, 0},
    {"0011nnnnmmmm0100", "div1 rm,rn", 0x00000101, 0},
    {"0011nnnnmmmm1000", "sub rm,rn", 0x00000101, R_ALU},
    {"0011nnnnmmmm1010", "subc rm,rn", 0x00000101, R_ALU},
    {"0011nnnnmmmm1011", "subv rm,rn", 0x00000101, 0},
    {"0011nnnnmmmm1100", "add rm,rn", 0x00000101, R_ALU},
    {"0011nnnnmmmm1110", "addc rm,rn", 0x00000101, R_ALU},
    {"0011nnnnmmmm1111", "addv rm,rn", 0x00000101, 0},
    {"0100nnnn00000000", "shll rn", 0x00000101, R_ALU},
    {"0100nnnn00010000", "dt rn", 0x00000101, R_ALU},
    {"0100nnnn00100000", "shal rn", 0x00000101, R_ALU},
    {"0100nnnn00000001", "shlr rn", 0x00000101, R_ALU},
    {"0100nnnn00100001", "shar rn", 0x00000101, R_ALU},
    {"0100nnnn00000100", "rotl rn", 0x00000101, R_ALU},
    {"0100nnnn00100100", "rotcl rn", 0x00000101, R_ALU},
    {"0100nnnn00000101", "rotr rn", 0x00000101, R_ALU},
    {"0100nnnn00100101", "rotcr rn", 0x00000101, R_ALU},
    {"0100nnnn00001000", "shll2 rn", 0x00000101, R_ALU},
    {"0100nnnn00011000", "shll8 rn", 0x00000101, R_ALU},
    {"0100nnnn00101000", "shll16 rn", 0x00000101, R_ALU},
    {"0100nnnn00001001", "shlr2 rn", 0x00000101, R_ALU},
    {"0100nnnn00011001", "shlr8 rn", 0x00000101, R_ALU},
    {"0100nnnn00101001", "shlr16 rn", 0x00000101, R_ALU},
    {"0100nnnnmmmm1100", "shad rm,rn", 0x00000101, R_ALU},
    {"0100nnnnmmmm1101", "shld rm,rn", 0x00000101, R_ALU},
    {"0110nnnnmmmm0111", "not rm,rn", 0x00000101, R_ALU},
    {"0110nnnnmmmm1000", "swap.b rm,rn", 0x00000101, 0},
    {"0110nnnnmmmm1001", "swap.w rm,rn", 0x00000101, R_ALU},
    {"0110nnnnmmmm1010", "negc rm,rn", 0x00000101, R_ALU},
    {"0110nnnnmmmm1011", "neg rm,rn", 0x00000101, R_ALU},
    {"0110nnnnmmmm1100", "extu.b rm,rn", 0x00000101, R_ALU},
    {"0110nnnnmmmm1101", "extu.w rm,rn", 0x00000101, R_ALU},
    {"0110nnnnmmmm1110", "exts.b rm,rn", 0x00000101, R_ALU},
    {"0110nnnnmmmm1111", "exts.w rm,rn", 0x00000101, R_ALU},
    {"0111nnnniiiiiiii", "add #imm,rn", 0x00000101, R_ALU},
    {"11000111dddddddd", "mova @(disp,pc),r0", 0x00000101, R_MEM},
    {"11001001iiiiiiii", "and #imm,r0", 0x00000101, R_ALU},
    {"11001010iiiiiiii", "xor #imm,r0", 0x00000101, R_ALU},
    {"11001011iiiiiiii", "or #imm,r0", 0x00000101, R_ALU},
    {"1110nnnniiiiiiii", "mov #imm,rn", 0x00000101, R_ALU},
    {"10001001dddddddd", "bt", 0x00000201, R_BT},
    {"10001011dddddddd", "bf", 0x00000201, R_BT},
    {"10001101dddddddd", "bt/s", 0x00000201, R_BTS},
    {"10001111dddddddd", "bf/s", 0x00000201, R_BTS},
    {"1010dddddddddddd", "bra", 0x00000201, R_BRA},
    {"1011dddddddddddd", "bsr", 0x00000201, R_BRA | R_CALL},
    {"0000nnnn10010011", "ocbi @rn", 0x00000301, 0},
    {"0000nnnn10100011", "ocbp @rn", 0x00000301, 0},
    {"0000nnnn10110011", "ocbwb @rn", 0x00000301, 0},
    {"0000nnnn01011010", "sts fpul,rn", 0x01000301, R_FD},
    {"0100nnnn01011010", "lds rn,fpul", 0x01000301, R_FD},
    {"1111nnnnmmmm1100", "fmov fm,fn", 0x01000301, R_SZ},
    {"1111nnnn00001101", "fsts fpul,fn", 0x01000301, R_FD},
    {"1111nnnn00011101", "flds fn,fpul", 0x01000301, R_FD},
    {"1111nnnn01001101", "fneg fn", 0x01000301, R_FD},
    {"1111nnnn01011101", "fabs fn", 0x01000301, R_PR},
    {"1111nnnn10001101", "fldi0 fn", 0x01000301, R_PR},
    {"1111nnnn10011101", "fldi1 fn", 0x01000301, R_PR},
    {"0000nnnn10000011", "pref @rn", 0x00010301, R_MEM | R_WR},
    {"0000nnnn11000011", "movca.l r0,@rn", 0x00010301, R_WR},
    {"0000nnnnmmmm0100", "mov.b rm,@(r0,rn)", 0x00010301, R_MEM | R_WR},
    {"0000nnnnmmmm0101", "mov.w rm,@(r0,rn)", 0x00010301, R_MEM | R_WR},
    {"0000nnnnmmmm0110", "mov.l rm,@(r0,rn)", 0x00010301, R_MEM | R_WR},
    {"0000nnnnmmmm1100", "mov.b @(r0,rm),rn", 0x00010301, R_MEM},
    {"0000nnnnmmmm1101", "mov.w @(r0,rm),rn", 0x00010301, R_MEM},
    {"0000nnnnmmmm1110", "mov.l @(r0,rm),rn", 0x00010301, R_MEM},
    {"0001nnnnmmmmdddd", "mov.l rm,@(disp,rn)", 0x00010301, R_MEM | R_WR},
    {"0010nnnnmmmm0000", "mov.b rm,@rn", 0x00010301, R_MEM | R_WR},
    {"0010nnnnmmmm0001", "mov.w rm,@rn", 0x00010301, R_MEM | R_WR},
    {"0010nnnnmmmm0010", "mov.l rm,@rn", 0x00010301, R_MEM | R_WR},
    {"0010nnnnmmmm0100", "mov.b rm,@-rn", 0x00010301, R_MEM | R_WR},
    {"0010nnnnmmmm0101", "mov.w rm,@-rn", 0x00010301, R_MEM | R_WR},
    {"0010nnnnmmmm0110", "mov.l rm,@-rn", 0x00010301, R_MEM | R_WR},
    {"0101nnnnmmmmdddd", "mov.l @(disp,rm),rn", 0x00010301, R_MEM},
    {"0110nnnnmmmm0000", "mov.b @rm,rn", 0x00010301, R_MEM},
    {"0110nnnnmmmm0001", "mov.w @rm,rn", 0x00010301, R_MEM},
    {"0110nnnnmmmm0010", "mov.l @rm,rn", 0x00010301, R_MEM},
    {"0110nnnnmmmm0100", "mov.b @rm+,rn", 0x00010301, R_MEM},
    {"0110nnnnmmmm0101", "mov.w @rm+,rn", 0x00010301, R_MEM},
    {"0110nnnnmmmm0110", "mov.l @rm+,rn", 0x00010301, R_MEM},
    {"10000000nnnndddd", "mov.b r0,@(disp,rn)", 0x00010301, R_MEM | R_WR},
    {"10000001nnnndddd", "mov.w r0,@(disp,rn)", 0x00010301, R_MEM | R_WR},
    {"10000100mmmmdddd", "mov.b @(disp,rm),r0", 0x00010301, R_MEM},
    {"10000101mmmmdddd", "mov.w @(disp,rm),r0", 0x00010301, R_MEM},
    {"1001nnnndddddddd", "mov.w @(disp,pc),rn", 0x00010301, R_MEM},
    {"11000000dddddddd", "mov.b r0,@(disp,gbr)", 0x00010301, R_MEM | R_WR},
    {"11000001dddddddd", "mov.w r0,@(disp,gbr)", 0x00010301, R_MEM | R_WR},
    {"11000010dddddddd", "mov.l r0,@(disp,gbr)", 0x00010301, R_MEM | R_WR},
    {"11000100dddddddd", "mov.b @(disp,gbr),r0", 0x00010301, R_MEM},
    {"11000101dddddddd", "mov.w @(disp,gbr),r0", 0x00010301, R_MEM},
    {"11000110dddddddd", "mov.l @(disp,gbr),r0", 0x00010301, R_MEM},
    {"1101nnnndddddddd", "mov.l @(disp,pc),rn", 0x00010301, R_MEM},
    {"1111nnnnmmmm0110", "fmov @(r0,rm),fn", 0x01010301, R_SZ},
    {"1111nnnnmmmm0111", "fmov fm,@(r0,rn)", 0x01010301, R_SZ | R_WR},
    {"1111nnnnmmmm1000", "fmov @rm,fn", 0x01010301, R_SZ},
    {"1111nnnnmmmm1001", "fmov @rm+,fn", 0x01010301, R_SZ},
    {"1111nnnnmmmm1010", "fmov fm,@rn", 0x01010301, R_SZ | R_WR},
    {"1111nnnnmmmm1011", "fmov fm,@-rn", 0x01010301, R_SZ | R_WR},
    {"1111nnnnmmmm0000", "fadd", 0x01000401, R_PR},
    {"1111nnnnmmmm0001", "fsub", 0x01000401, R_PR},
    {"1111nnnnmmmm0010", "fmul", 0x01000401, R_PR},
    {"1111nnnnmmmm0011", "fdiv", 0x01000401, R_PR},
    {"1111nnnnmmmm0100", "fcmp/eq", 0x01000401, R_PR},
    {"1111nnnnmmmm0101", "fcmp/gt", 0x01000401, R_PR},
    {"1111nnnnmmmm1110", "fmac", 0x01000401, R_PR},
    {"1111nnnn00101101", "float fpul,fn", 0x01000401, R_PR},
    {"1111nnnn00111101", "ftrc fn,fpul", 0x01000401, R_PR},
    {"1111nnnn01101101", "fsqrt fn", 0x01000401, R_PR},
    {"1111nnnn01111101", "fsrra fn", 0x01000401, R_PR},
    {"1111nnnn10101101", "fcnvsd fpul,dn", 0x01000401, R_PR},
    {"1111nnnn10111101", "fcnvds dn,fpul", 0x01000401, R_PR},
    {"1111nnmm11101101", "fipr", 0x01000401, R_PR},
    {"1111nnn011111101", "fsca", 0x01000401, R_PR},
    {"1111nn0111111101", "ftrv", 0x01000401, R_PR},
    {"1111101111111101", "frchg", 0x01000401, R_FD},
    {"1111001111111101", "fschg", 0x01000401, R_FD},
    {"0000000000101000", "clrmac", 0x00000501, 0},
    {"0000000001001000", "clrs", 0x00000501, 0},
    {"0000000001011000", "sets", 0x00000501, 0},
    {"0000nnnn00001010", "sts mach,rn", 0x00000501, R_ALU},
    {"0000nnnn00011010", "sts macl,rn", 0x00000501, R_ALU},
    {"0100nnnn00001010", "lds rn,mach", 0x00000501, R_ALU},
    {"0100nnnn00011010", "lds rn,macl", 0x00000501, R_ALU},
    {"0100nnnn11111010", "ldc rn,dbr", 0x00000501, 0},
    {"0100nnnn00101110", "ldc rn,vbr", 0x00000501, 0},
    {"0100nnnn00111110", "ldc rn,ssr", 0x00000501, 0},
    {"0100nnnn01001110", "ldc rn,spc", 0x00000501, 0},
    {"0100nnnn1mmm1110", "ldc rn,rm_bank", 0x00000501, 0},
    {"0000nnnn01101010", "sts fpscr,rn", 0x01000501, R_FD},
    {"0100nnnn01101010", "lds rn,fpscr", 0x01000501, 0},
    {"0000000000111000", "ldtlb", 0x00010501, 0},
    {"0100nnnn00000010", "sts.l mach,@-rn", 0x00010501, R_MEM | R_WR},
    {"0100nnnn00010010", "sts.l macl,@-rn", 0x00010501, R_MEM | R_WR},
    {"0100nnnn00000110", "lds.l @rn+,mach", 0x00010501, R_MEM},
    {"0100nnnn00010110", "lds.l @rn+,macl", 0x00010501, R_MEM},
    {"0100nnnn11110110", "ldc.l @rn+,dbr", 0x00010501, 0},
    {"0100nnnn00100111", "ldc.l @rn+,vbr", 0x00010501, 0},
    {"0100nnnn00110111", "ldc.l @rn+,ssr", 0x00010501, 0},
    {"0100nnnn01000111", "ldc.l @rn+,spc", 0x00010501, 0},
    {"0100nnnn1mmm0111", "ldc.l @rn+,rm_bank", 0x00010501, 0},
    {"0100nnnn01010010", "sts.l fpul,@-rn", 0x01010501, R_FD | R_WR},
    {"0100nnnn01100010", "sts.l fpscr,@-rn", 0x01010501, R_FD | R_WR},
    {"0100nnnn01010110", "lds.l @rn+,fpul", 0x01010501, R_FD},
    {"0100nnnn01100110", "lds.l @rn+,fpscr", 0x01010501, 0},
    {"0000nnnn00000010", "stc sr,rn", 0x00000502, 0},
    {"0000nnnn00010010", "stc gbr,rn", 0x00000502, 0},
    {"0000nnnn00100010", "stc vbr,rn", 0x00000502, 0},
    {"0000nnnn00110010", "stc ssr,rn", 0x00000502, 0},
    {"0000nnnn01000010", "stc spc,rn", 0x00000502, 0},
    {"0000nnnn1mmm0010", "stc rm_bank,rn", 0x00000502, 0},
    {"0000nnnn11111010", "stc dbr,rn", 0x00000502, 0},
    {"0000nnnn00000011", "bsrf rn", 0x00000502, R_BRAF | R_CALL},
    {"0000nnnn00100011", "braf rn", 0x00000502, R_BRAF},
    {"0000nnnnmmmm0111", "mul.l rm,rn", 0x00000502, R_ALU},
    {"0000000000001011", "rts", 0x00000502, R_RTS},
    {"0000nnnn00101010", "sts pr,rn", 0x00000502, R_ALU},
    {"0010nnnnmmmm1110", "mulu.w rm,rn", 0x00000502, R_ALU},
    {"0010nnnnmmmm1111", "muls.w rm,rn", 0x00000502, R_ALU},
    {"0011nnnnmmmm0101", "dmulu.l rm,rn", 0x00000502, R_ALU},
    {"0011nnnnmmmm1101", "dmuls.l rm,rn", 0x00000502, R_ALU},
    {"0100nnnn00101010", "lds rn,pr", 0x00000502, R_ALU},
    {"0100nnnn00001011", "jsr @rn", 0x00000502, R_JMP | R_CALL},
    {"0100nnnn00101011", "jmp @rn", 0x00000502, R_JMP},
    {"0000nnnnmmmm1111", "mac.l @rm+,@rn+", 0x00010502, 0},
    {"0100nnnn00100010", "sts.l pr,@-rn", 0x00010502, R_MEM | R_WR},
    {"0100nnnn11110010", "stc.l dbr,@-rn", 0x00010502, R_WR},
    {"0100nnnn00000011", "stc.l sr,@-rn", 0x00010502, R_WR},
    {"0100nnnn00010011", "stc.l gbr,@-rn", 0x00010502, R_WR},
    {"0100nnnn00100011", "stc.l vbr,@-rn", 0x00010502, R_WR},
    {"0100nnnn00110011", "stc.l ssr,@-rn", 0x00010502, R_WR},
    {"0100nnnn01000011", "stc.l spc,@-rn", 0x00010502, R_WR},
    {"0100nnnn1mmm0011", "stc.l rm_bank,@-rn", 0x00010502, R_WR},
    {"0100nnnn00100110", "lds.l @rn+,pr", 0x00010502, R_MEM},
    {"0100nnnnmmmm1111", "mac.w @rm+,@rn+", 0x00010502, 0},
    {"0000nnnn00111010", "stc sgr,rn", 0x00000503, 0},
    {"0100nnnn00111010", "ldc rn,sgr", 0x00000503, 0},
    {"0100nnnn00011110", "ldc rn,gbr", 0x00000503, 0},
    {"0100nnnn00110010", "stc.l sgr,@-rn", 0x00010503, R_WR},
    {"0100nnnn00010111", "ldc.l @rn+,gbr", 0x00010503, 0},
    {"0100nnnn00110110", "ldc.l @rn+,sgr", 0x00010503, 0},
    {"11001100iiiiiiii", "tst.b #imm,@(r0,gbr)", 0x00010503, 0},
    {"0000000000011011", "sleep", 0x00000504, 0},
    {"0100nnnn00001110", "ldc rn,sr", 0x00000504, 0},
    {"0100nnnn00000111", "ldc.l @rn+,sr", 0x00010504, 0},
    {"11001101iiiiiiii", "and.b #imm,@(r0,gbr)", 0x00010504, R_WR},
    {"11001110iiiiiiii", "xor.b #imm,@(r0,gbr)", 0x00010504, R_WR},
    {"11001111iiiiiiii", "or.b #imm,@(r0,gbr)", 0x00010504, R_WR},
    {"0000000000101011", "rte", 0x00000505, R_RTE},
    {"0100nnnn00011011", "tas.b @rn", 0x00010505, R_WR},
    {"11000011iiiiiiii", "trapa #imm", 0x00000507, 0},
};

DecodeEntry decode_table[65536];
InstrInfo decode_info[65536];
RecInfo decode_rec[65536];
OpEntry op_table[65536];

Handler find_handler(const char* mnemonic) {
    struct List {
        const OpBinding* rows;
        size_t count;
    };
    const List lists[] = {{alu_ops, alu_ops_count},
                          {branch_ops, branch_ops_count},
                          {load_store_ops, load_store_ops_count},
                          {fpu_ops, fpu_ops_count},
                          {system_ops, system_ops_count}};
    for (const List& l : lists)
        for (size_t i = 0; i < l.count; ++i)
            if (std::strcmp(l.rows[i].mnemonic, mnemonic) == 0) return l.rows[i].fn;
    return nullptr;
}

namespace {

const char missing_name[] = "missing";

void build_once() {
    for (int i = 0; i < 65536; ++i) {
        decode_table[i] = {MISSING_INFO, 0, missing_name};
    }
    for (const OpcodePattern& p : opcode_patterns) {
        uint32_t mask = 0, value = 0;
        for (int k = 0; k < 16; ++k) {
            uint32_t bit = 1u << (15 - k);
            if (p.pattern[k] == '0' || p.pattern[k] == '1') mask |= bit;
            if (p.pattern[k] == '1') value |= bit;
        }
        Handler h = find_handler(p.mnemonic);
        if (h == nullptr) h = op_illegal;  // every row is bound; checked by a test
        // Every opcode the row matches: the fixed bits plus each subset of
        // the operand bits.
        const uint32_t operand_bits = ~mask & 0xFFFF;
        uint32_t sub = 0;
        do {
            uint32_t op = value | sub;
            if (decode_table[op].mnemonic != missing_name) {
                // Overlapping rows are a fault in the table itself.
                std::fprintf(stderr, "sh4: opcode %04X matches \"%s\" and \"%s\"\n", op,
                             decode_table[op].mnemonic, p.mnemonic);
                std::abort();
            }
            decode_table[op] = {static_cast<InstrInfo>(p.info), 0, p.mnemonic};
            op_table[op].fn = h;
            decode_rec[op] = p.rec;
            sub = (sub - operand_bits) & operand_bits;
        } while (sub != 0);
    }
    for (int i = 0; i < 65536; ++i) {
        decode_info[i] = decode_table[i].info;
        op_table[i].info = decode_table[i].info;
        if (op_table[i].fn == nullptr) op_table[i].fn = op_illegal;
        op_table[i].kind = inline_kind(op_table[i].fn);
    }
}

std::once_flag decode_once;

// Built before any board exists.
[[maybe_unused]] const bool decode_built = (build_decode_tables(), true);

}  // namespace

void build_decode_tables() { std::call_once(decode_once, build_once); }

}  // namespace sh4
