// Infinite time and infinite energy: game variables held between fields.
#include "game/ram.h"
#include "game/vf4.h"

namespace naomi2 {
namespace {

constexpr uint32_t kCompanionDistance = 28;
constexpr uint32_t kEnergy[2] = {0x37BA40, 0x37C2AC};
constexpr uint32_t kEnergyMax[2] = {0x37BB28, 0x37C394};
constexpr uint32_t kRefillFields = 60;

int32_t s16(const Board& b, uint32_t o) { return int16_t(ram::u16(b, o)); }

}  // namespace

void Vf4Holds::time(Board& board, bool on) {
    const Vf4Version v = vf4_version(board);
    const uint32_t timer = v == Vf4Version::vf4tuned ? 0x292558 : v == Vf4Version::vf4evo ? 0x24CAD8 : 0;
    if (!on || timer == 0) {
        saved_timer_ = -1;
        return;
    }
    const int32_t t = s16(board, timer);
    // A jump down by more than the clock's two steps a field, an empty
    // timer or a rise is a new round or a reset: take the new value.
    if (t < saved_timer_ - 2 || t < 1 || saved_timer_ < t) {
        saved_timer_ = t > 0 ? t : -1;
        saved_companion_ = ram::u32(board, timer + kCompanionDistance);
        return;
    }
    ram::put16(board, timer, uint16_t(saved_timer_));
    ram::put32(board, timer + kCompanionDistance, saved_companion_);
}

void Vf4Holds::energy(Board& board, uint32_t players) {
    if (players == 0 || vf4_version(board) != Vf4Version::vf4tuned) return;
    for (int p = 0; p < 2; ++p) {
        if ((players & (1u << p)) == 0) {
            counter_[p] = 0;
            continue;
        }
        const int32_t max = s16(board, kEnergyMax[p]), e = s16(board, kEnergy[p]);
        if (max < 1 || max > 400 || e < 1 || e >= max || e != saved_energy_[p]) {
            counter_[p] = 0;
            saved_energy_[p] = e;
            continue;
        }
        if (counter_[p] == kRefillFields - 1) {
            ram::put16(board, kEnergy[p], uint16_t(max));
            counter_[p] = 0;
        } else {
            ++counter_[p];
        }
    }
}

}  // namespace naomi2
