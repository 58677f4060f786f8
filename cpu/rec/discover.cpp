// Code discovery: static control flow from the seeds over system RAM, and
// the program hash that tells two discoveries apart.
#include <cstring>
#include <vector>

#include "cpu/rec/rec.h"

namespace sh4rec {

namespace {

constexpr uint32_t kRamBytes = 0x2000000;
constexpr uint32_t kHalfWords = kRamBytes / 2;

inline uint16_t opcode_at(const uint8_t* ram, uint32_t off) {
    uint16_t v;
    std::memcpy(&v, ram + off, 2);
    return v;
}

inline bool decodes(uint16_t op) { return std::strcmp(sh4::decode_table[op].mnemonic, "missing") != 0; }

inline uint32_t disp8_target(uint32_t off, uint16_t op) {
    return off + 4 + 2 * static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(op & 0xFF)));
}
inline uint32_t disp12_target(uint32_t off, uint16_t op) {
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(op & 0xFFF) << 20) >> 20;
    return off + 4 + 2 * static_cast<uint32_t>(d);
}

}  // namespace

std::vector<uint32_t> discover_code(const uint8_t* ram, uint32_t base, const std::vector<uint32_t>& seeds) {
    // One bit per half-word: an eighth of the memory to clear, and the
    // result is collected a 64-bit word at a time.
    std::vector<uint64_t> visited(kHalfWords / 64, 0);
    const auto seen = [&visited](uint32_t at) { return ((visited[at >> 7] >> ((at >> 1) & 63)) & 1) != 0; };
    const auto mark = [&visited](uint32_t at) { visited[at >> 7] |= uint64_t{1} << ((at >> 1) & 63); };
    std::vector<uint32_t> stack;
    for (uint32_t s : seeds)
        if ((s & 0xFE000000) == base && s < 0xE0000000 && (s & 0x1C000000) == 0x0C000000)
            stack.push_back(s & 0x1FFFFFF);

    while (!stack.empty()) {
        uint32_t off = stack.back();
        stack.pop_back();
        if ((off & 0xFE000001) != 0) continue;
        for (;;) {
            if (seen(off)) break;
            const uint16_t op = opcode_at(ram, off);
            if (!decodes(op)) break;
            mark(off);
            // Calls go on after their slot; other unconditional transfers end
            // the run there.
            bool end_after_slot = false;
            switch (branch_kind(op)) {
            case sh4::rec_info::BR_COND:
            case sh4::rec_info::BR_COND_DELAYED: stack.push_back(disp8_target(off, op)); break;
            case sh4::rec_info::BR_DISP:
                stack.push_back(disp12_target(off, op));
                end_after_slot = !is_call(op);
                break;
            case sh4::rec_info::BR_FAR:
            case sh4::rec_info::BR_REG:
            case sh4::rec_info::BR_RET:
            case sh4::rec_info::BR_RTE: end_after_slot = !is_call(op); break;
            case sh4::rec_info::BR_NONE: break;
            }
            if (end_after_slot) {
                if (off <= 0x1FFFFFD) {
                    const uint32_t slot = off + 2;
                    if (!seen(slot) && decodes(opcode_at(ram, slot))) mark(slot);
                }
                break;
            }
            if (off >= 0x1FFFFFE) break;
            off += 2;
        }
    }

    std::vector<uint32_t> result;
    for (size_t w = 0; w < visited.size(); ++w)
        for (uint64_t bits = visited[w]; bits != 0; bits &= bits - 1)
            result.push_back(static_cast<uint32_t>((w * 64 + static_cast<size_t>(__builtin_ctzll(bits))) << 1));
    return result;
}

uint64_t program_hash(const std::vector<uint32_t>& offsets, const uint8_t* ram) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(offsets.size());
    for (uint32_t d : offsets) {
        const uint64_t v = static_cast<uint64_t>(opcode_at(ram, d)) | (static_cast<uint64_t>(d) << 16);
        h = (h ^ v) * 0x100000001B3ull;
    }
    return h;
}

}  // namespace sh4rec
