/*
 * Merges title records and turns one award into the cards shown for it. award_notices takes the
 * ranks and items from the award and looks up each item's slot and number in the lists; these must
 * be the lists the award was drawn from, or the numbers on the cards won't match. The words are
 * fetched at the call, so finished cards don't follow a later change of language.
 */
#include <algorithm>

#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace unlocks {

void merge_titles(Titles& into, const Titles& add) {
    into.versus = static_cast<uint8_t>(std::min(into.versus + 1, 255));
    into.ninth = into.ninth || add.ninth;
    for (int i = 0; i < kLevels; ++i)
        into.levels[static_cast<size_t>(i)] = std::max(into.levels[static_cast<size_t>(i)], add.levels[static_cast<size_t>(i)]);
    // The sum is made in int, so 65000 + 1000 is cut to 65535 instead of wrapping.
    for (int i = 0; i < kCounts; ++i)
        into.counts[static_cast<size_t>(i)] =
            static_cast<uint16_t>(std::min(into.counts[static_cast<size_t>(i)] + add.counts[static_cast<size_t>(i)], 65535));
}

std::vector<Notice> award_notices(const Award& award, const std::vector<uint8_t> (&lists)[4], bool vf1_version,
                                  bool moves_version) {
    std::vector<Notice> out;
    const std::string sub = fighter_name(award.fighter);
    const int32_t before = award.rank_before, after = award.rank_after;
    if (after > before)
        out.push_back({rank_change_notice(after), tr::str({tr::UN_CARD_RANK_UP}), rank_name(after), sub});
    // Holds just for the award that crosses the threshold. This limit of 10, and the 9 for the
    // moves below, must agree with check_look_unlocks.
    if (vf1_version && before < 10 && after >= 10)
        out.push_back({{"VF1", "", true}, tr::str({tr::UN_CARD_UNLOCKED}), tr::str({tr::CU_VF1}), sub});
    if (moves_version && before < 9 && after >= 9)
        out.push_back({{"2", tr::str({tr::CU_MOVES}), false},
                       tr::str({tr::UN_CARD_UNLOCKED}),
                       tr::str({tr::CU_MOVES}) + " · " + tr::format({tr::CU_OPTION_N}, {{"n", "2"}}),
                       sub});
    static const uint16_t slot_texts[4] = {tr::CU_HEAD, tr::CU_FACE, tr::CU_UPPER, tr::CU_LOWER};
    for (uint8_t item : award.items) {
        Badge badge;
        // The first list with the item sets slot and number, and a filled badge.big ends the loop.
        // An item in none of the lists keeps an empty badge.
        for (int slot = 0; slot < 4 && badge.big.empty(); ++slot) {
            const auto& list = lists[slot];
            const auto at = std::find(list.begin(), list.end(), item);
            if (at == list.end())
                continue;
            const long p = at - list.begin();
            // Counted from 1 in at least two digits: index 8 gives 09, index 9 gives 10.
            badge.big = (p < 9 ? "0" : "") + std::to_string(p + 1);
            badge.unit = tr::str({slot_texts[slot]});
        }
        std::string title;
        if (const auto name = item_display_name(award.fighter, item, false)) {
            title = *name;
            const auto alt = item_display_name(award.fighter, item, true);
            if (alt && *alt != *name)
                title += " / " + *alt;
        } else {
            title = tr::format({tr::CU_ITEM}, {{"n", badge.big}});
        }
        out.push_back({badge, tr::str({tr::UN_CARD_ITEM}), title, sub});
    }
    return out;
}

}  // namespace unlocks
