/*
 * Turns points into ranks and ranks into words. Ranks run from 0 to 30: 0-9 are 10th to 1st kyu,
 * 10-19 are 1st to 10th dan, and 20-30 are eleven named titles. rank_points holds the thresholds
 * and rank_from_points searches them, so the two can't disagree.
 */
#include <algorithm>
#include <string>

#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace unlocks {

namespace {
// Language order as in tr::languages.
enum Lang { en, ko, ja, zh_hans, zh_hant, es, pt_br, fr, ru, de, it, pl, tr_, pseudo };
}  // namespace

int32_t rank_points(int32_t rank) {
    rank = std::clamp(rank, 0, kRanks - 1);
    // A step below rank 10 costs 2 points; from there it costs 2i - 16, so 4, 6, 8 and so on. Rank
    // 10 needs 20 points, rank 11 24, rank 12 30 and rank 30 480.
    int32_t t = 0;
    for (int32_t i = 0; i < rank; ++i)
        t += i < 10 ? 2 : 2 * i - 16;
    return t;
}

int32_t rank_from_points(int32_t points) {
    int32_t r = 0;
    while (r + 1 < kRanks && points >= rank_points(r + 1))
        ++r;
    return r;
}

std::string ordinal_text(int32_t n) {
    const std::string d = std::to_string(n);
    switch (tr::current_language()) {
    case en:
    case pseudo: {
        // The last two digits go first: 111 leaves 11 and gives 111th, while 21 gives 21st.
        const int32_t last2 = (n < 0 ? -n : n) % 100, last = last2 % 10;
        if (last2 >= 11 && last2 <= 13)
            return d + "th";
        return d + (last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th");
    }
    case es: return d + ".º";
    case pt_br: return d + "º";
    case fr: return d + (n == 1 ? "er" : "e");
    case ru: return d + "-й";
    case de:
    case pl:
    case tr_: return d + ".";
    case it: return d + "°";
    default: return d;  // Korean, Japanese and both Chinese
    }
}

std::string rank_name(int32_t rank) {
    rank = std::clamp(rank, 0, kRanks - 1);
    if (rank < 10)
        return tr::format({tr::UN_KYU}, {{"n", ordinal_text(10 - rank)}});
    if (rank == 10)
        return tr::str({tr::UN_DAN_1});
    if (rank < 20)
        return tr::format({tr::UN_DAN}, {{"n", ordinal_text(rank - 9)}});
    // Relies on the eleven title texts having consecutive ids.
    return tr::str({static_cast<uint16_t>(tr::UN_TITLE_1 + (rank - 20))});
}

Badge rank_change_notice(int32_t rank) {
    if (rank >= 20)
        return {rank_name(std::min(rank, kRanks - 1)), "", true};
    if (rank == 10)
        return {tr::str({tr::UN_BADGE_DAN_1}), tr::str({tr::UN_BADGE_DAN}), false};
    if (rank > 10)
        return {std::to_string(rank - 9), tr::str({tr::UN_BADGE_DAN}), false};
    return {std::to_string(10 - std::max(rank, 0)), tr::str({tr::UN_BADGE_KYU}), false};
}

}  // namespace unlocks
