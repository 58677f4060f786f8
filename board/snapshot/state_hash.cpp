// A 64-bit hash of the board's memories and processor record, for
// determinism checks and the headless runner.
#include <cstddef>
#include <cstring>

#include "board/board.h"

namespace naomi2 {

namespace {
constexpr uint64_t kSeed = 0xCBF29CE484222325ull;
constexpr uint64_t kMul = 0x100000001B3ull * 0x9E3779B97F4A7C15ull | 1;

uint64_t mix(uint64_t h, const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * kMul;
    // The length keeps blocks that differ only in where they split apart.
    h = (h ^ n) * kMul;
    return h ^ (h >> 32);
}
}  // namespace

uint64_t state_hash(const Board& board) {
    uint64_t h = kSeed;
    h = mix(h, board.system_ram.data(), board.system_ram.size());
    h = mix(h, board.wave_ram.data(), board.wave_ram.size());
    h = mix(h, board.texture_ram.data(), board.texture_ram.size());
    h = mix(h, board.area10_ram.data(), board.area10_ram.size());
    h = mix(h, board.sram, sizeof board.sram);
    h = mix(h, board.oc_ram, sizeof board.oc_ram);
    // The processor's saved fields: r through executed, and the bank flags.
    const uint8_t* cpu = reinterpret_cast<const uint8_t*>(&board.cpu);
    h = mix(h, cpu, offsetof(sh4::Cpu, executed) + sizeof board.cpu.executed);
    h = mix(h, reinterpret_cast<const uint8_t*>(&board.cpu.bank_rb), sizeof board.cpu.bank_rb);
    h = mix(h, reinterpret_cast<const uint8_t*>(&board.cpu.bank_fr), sizeof board.cpu.bank_fr);
    return h;
}

}  // namespace naomi2
