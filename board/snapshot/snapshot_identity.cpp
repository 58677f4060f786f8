// Board identities. A snapshot is trusted as the base of an incremental
// save or load only by the board that wrote it, so no two boards may share
// an identity: not two boards of one process, even one built where an old
// one was freed, nor boards of two processes running the same binary.
#include <atomic>
#include <random>

#include "board/snapshot/snapshot_io.h"

namespace naomi2 {

namespace {

// A bijection of 32-bit values (the finaliser of MurmurHash3), so distinct
// counts give distinct identities.
uint32_t mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

uint32_t process_seed() {
    static const uint32_t seed = [] {
        std::random_device device;
        return static_cast<uint32_t>(device());
    }();
    return seed;
}

std::atomic<uint32_t> boards_made{0};

}  // namespace

uint32_t new_board_identity() {
    const uint32_t n = boards_made.fetch_add(1, std::memory_order_relaxed);
    return mix32(process_seed() + n * 0x9E3779B9u);
}

}  // namespace naomi2
