#pragma once
// What playing earns, per profile and fighter: rank points, wins, losses,
// the items earned and the game's title record; the ranks and their names,
// the awards after a match, and the strip of unearned things from a look.
// Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "game/looks.h"

namespace unlocks {

inline constexpr int kProfiles = 4;
inline constexpr int kFighters = 16;
inline constexpr int kRanks = 31;
inline constexpr int kLevels = 8;
inline constexpr int kCounts = 24;

// The game's per-fighter title record, 60 bytes on the card: versus at 0,
// shown 1, ninth 2, levels 3-10, byte 11 unused, counts 12-59 (16-bit
// little-endian).
struct Titles {
    uint8_t versus = 0;
    bool shown = true;
    bool ninth = false;
    std::array<uint8_t, kLevels> levels{};
    std::array<uint16_t, kCounts> counts{};
    bool operator==(const Titles&) const = default;
};
std::array<uint8_t, 60> titles_bytes(const Titles& t);
Titles titles_from_bytes(const std::array<uint8_t, 60>& bytes);

struct Fighter {
    int32_t points = 0;
    int32_t wins = 0;
    int32_t losses = 0;
    std::array<uint64_t, 4> items{};  // item n: bit n % 64 of word n / 64
    Titles titles;
    bool operator==(const Fighter&) const = default;
};
inline bool has_item(const Fighter& f, uint32_t item) { return item < 256 && (f.items[item / 64] >> (item % 64) & 1); }
inline void earn_item(Fighter& f, uint32_t item) {
    if (item < 256)
        f.items[item / 64] |= uint64_t{1} << (item % 64);
}

struct Store {
    std::array<std::array<Fighter, kFighters>, kProfiles> fighters{};
    bool operator==(const Store&) const = default;
};

struct Award {
    int32_t fighter = 0;
    int32_t rank_before = 0;
    int32_t rank_after = 0;
    std::vector<uint8_t> items;  // in the order drawn
};

// Points needed for rank r (0..30).
int32_t rank_points(int32_t rank);
int32_t rank_from_points(int32_t points);
std::string rank_name(int32_t rank);
std::string ordinal_text(int32_t n);

// The badge of a rank notice.
struct Badge {
    std::string big;
    std::string unit;
    bool word = false;
};
Badge rank_change_notice(int32_t rank);

// Awards after one match; the lists are the fighter's items for slots 0-3.
Award award_items(Fighter& record, int32_t fighter, bool won, bool against_person,
                  const std::vector<uint8_t> (&lists)[4], bool counts);
// Reseeds the award generator (tests); otherwise it is seeded once from the
// system's random source at its first use.
void seed_awards(uint32_t seed);

// A change to add merged into `into`: versus and counts add (stopping at
// their largest), the ninth and the levels keep the larger; shown stays.
void merge_titles(Titles& into, const Titles& add);

// One unlock card's words.
struct Notice {
    Badge badge;
    std::string label;
    std::string title;
    std::string sub;
};
// The cards for one award, in order: rank up, the VF1 model and the change
// moves where the version has them, then each item.
std::vector<Notice> award_notices(const Award& award, const std::vector<uint8_t> (&lists)[4], bool vf1_version,
                                  bool moves_version);

// The look with what the fighter has not earned taken out.
naomi2::Vf4Look check_look_unlocks(const naomi2::Vf4Look& look, const Fighter& record);

// "" outside 0..15.
const char* fighter_name(int32_t fighter);
std::optional<std::string> item_display_name(int32_t fighter, int32_t item, bool alternate);

// Unreadable or missing: the store keeps its defaults. Only a regular file
// is read; anything else there (a FIFO, a device, a folder) is logged.
void read_unlocks_file(Store& store, const std::string& path);
// Through a temporary of a fresh name; true when `path` now holds it, a
// failure logged with its reason.
bool write_unlocks_file(const Store& store, const std::string& path, const SaveFileOps& ops = {});

}  // namespace unlocks
