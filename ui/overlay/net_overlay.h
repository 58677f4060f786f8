#pragma once
// The online overlay's pieces: the VS banner, the prompt, the waiting card,
// the one-line connection status and the statistics table, as markup for
// the overlay document. Names and codes come from peers and the lobby: every
// text goes in escaped. Main thread only.
#include <cstdint>
#include <string>

namespace ui {

struct vs_banner {
    std::string left_label, left_name, right_label, right_name;
    std::string line, sub;
    bool relayed = false;
    // Two-letter country codes; the code itself stands where a flag goes.
    std::string left_flag, right_flag;
    std::string left_foot, right_foot;
};

// The statistics table's values, one record for the whole run.
struct NetStats {
    std::string name;
    std::int32_t quality = 0;  // 0 good, 1 fair, 2 poor
    std::int32_t ping_ms = 0;
    std::int32_t delay = 0;
    std::int32_t rollback = 0;
    bool relayed = false;
    bool interrupted = false;
    bool details = false;
    double jitter_ms = 0;
    double rollback_avg = 0;
    double ahead = 0;
    double step_ms = 0;
    std::int32_t watchers = -1;
    bool watching = false;
    std::string score;
    std::string next_name;
    bool next_is_me = false;
    std::int32_t behind = 0;  // 1 the opponent's PC, 2 this PC
};
NetStats& net_stats();
void reset_net_stats();

std::string vs_banner_markup(const vs_banner& b);
std::string prompt_markup(const std::string& title, const std::string& sub, const std::string& key);
std::string waiting_card_markup(const std::string& title, const std::string& sub, const std::string& small);
std::string net_stats_markup(const NetStats& s);

}  // namespace ui
