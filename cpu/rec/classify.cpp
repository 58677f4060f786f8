// Which opcodes the build compiles instead of calling the interpreter:
// the integer instructions with a native form, and the FPU classes with
// the run-time conditions their native forms need.
#include "cpu/rec/rec.h"

namespace sh4rec {

bool is_inline(uint16_t op) {
    const uint32_t lo = op & 0xF, lo8 = op & 0xFF;
    switch (op >> 12) {
    case 0x0:
        if (lo8 == 0x83) return true;                                  // PREF
        if (lo >= 0x4 && lo <= 0x7) return true;                       // MOV.x Rm,@(R0,Rn); MUL.L
        if (op == 0x0008 || op == 0x0018 || op == 0x0009) return true;  // CLRT SETT NOP
        if (lo8 == 0x29) return true;                                  // MOVT
        if (lo8 == 0x0A || lo8 == 0x1A || lo8 == 0x2A) return true;    // STS MACH/MACL/PR
        return lo >= 0xC && lo <= 0xE;                                 // MOV.x @(R0,Rm),Rn
    case 0x1: return true;                                             // MOV.L Rm,@(disp,Rn)
    case 0x2: return lo <= 0x2 || (lo >= 0x4 && lo <= 0x6) || (lo >= 0x8 && lo <= 0xB) || lo >= 0xE;
    case 0x3:
        return lo == 0x0 || lo == 0x2 || lo == 0x3 || lo == 0x6 || lo == 0x7 || lo == 0x8 || lo == 0xA ||
               lo == 0xC || lo == 0xE;
    case 0x4:
        switch (lo8) {
        case 0x00: case 0x20: case 0x01: case 0x21:                     // SHLL SHAL SHLR SHAR
        case 0x02: case 0x12: case 0x22:                                // STS.L MACH/MACL/PR,@-Rn
        case 0x06: case 0x16: case 0x26:                                // LDS.L @Rm+,MACH/MACL/PR
        case 0x08: case 0x18: case 0x28: case 0x09: case 0x19: case 0x29:  // SHLLn SHLRn
        case 0x0A: case 0x1A: case 0x2A:                                // LDS Rm,MACH/MACL/PR
        case 0x10: case 0x11: case 0x15:                                // DT CMP/PZ CMP/PL
            return true;
        default: return lo == 0xC || lo == 0xD;                         // SHAD SHLD
        }
    case 0x5: return true;                                             // MOV.L @(disp,Rm),Rn
    case 0x6: return lo != 0x8;                                        // all but SWAP.B
    case 0x7: return true;                                             // ADD #imm,Rn
    case 0x8: {
        const uint32_t k = (op >> 8) & 0xF;
        return k == 0x0 || k == 0x1 || k == 0x4 || k == 0x5 || k == 0x8;
    }
    case 0x9: return true;                                             // MOV.W @(disp,PC),Rn
    case 0xC: {
        const uint32_t k = (op >> 8) & 0xF;
        return k <= 0x2 || (k >= 0x4 && k <= 0xB);
    }
    case 0xD: return true;                                             // MOV.L @(disp,PC),Rn
    case 0xE: return true;                                             // MOV #imm,Rn
    default: return false;
    }
}

int fp_class(uint16_t op) {
    if ((sh4::decode_info[op] >> 24) == 0) return 0;
    const uint32_t lo8 = op & 0xFF;
    if ((op >> 12) == 0x0) return (lo8 == 0x5A || lo8 == 0x6A) ? 1 : 0;
    if ((op >> 12) == 0x4) return (lo8 == 0x52 || lo8 == 0x56 || lo8 == 0x5A || lo8 == 0x62) ? 1 : 0;
    if ((op >> 12) != 0xF) return 0;
    const uint32_t lo = op & 0xF, m = (op >> 4) & 0xF;
    if (lo <= 0x5 || lo == 0xE) return 2;
    if (lo >= 0x6 && lo <= 0xC) return 3;
    if (lo == 0xD) {
        if (m == 0x0 || m == 0x1 || m == 0x4) return 1;
        if (m == 0x2 || m == 0x3 || (m >= 0x5 && m <= 0xB) || m == 0xE) return 2;
        if (m == 0xC || m == 0xD) return 0;
        // m == 0xF
        if (op == 0xF3FD || op == 0xFBFD) return 1;
        if ((op & 0x0300) == 0x0100 || (op & 0x0100) == 0) return 2;  // FTRV, FSCA
        return 0;
    }
    return 0;  // 0xFnmF
}

}  // namespace sh4rec
