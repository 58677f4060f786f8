#pragma once
// Unlock cards: small cards on the overlay that tell the players what a
// match earned them. Each slides in from the right, stays and slides out,
// five seconds in all; at most five show at once, at least 500 ms apart,
// and none starts while the menu is open. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class document;

struct UnlockCard {
    std::string big;    // the badge's large text
    std::string small;  // the line under it; empty = none
    std::string label;  // the kind of news
    std::string title;  // what was earned
    std::string sub;    // the fighter; empty = none
    bool word = false;  // big is a word, not a number
};

// The card's markup with id "uc<id>".
std::string unlock_card_markup(const UnlockCard& card, int32_t id);

class UnlockCards {
public:
    static constexpr std::size_t kMaxQueued = 16;
    static constexpr std::size_t kMaxShowing = 5;
    static constexpr uint64_t kGapMs = 500;
    static constexpr double kSeconds = 5.0;
    static constexpr double kSlideSeconds = 0.35;
    static constexpr double kSlideDp = 520;

    void add(const UnlockCard& card);
    // One frame at `now_ms`: ends spent cards, starts the next when it may,
    // puts the showing ones into the "cards" element and moves each.
    void step(uint64_t now_ms, bool menu_open, document& overlay);
    // The document is gone: nothing can show.
    void clear() { queue_.clear(); }
    bool empty() const { return queue_.empty(); }

    struct Entry {
        std::string markup;
        uint64_t start = 0;  // 0 = waiting
        double duration = kSeconds;
        int32_t id = 0;
        int left_dp = -1;  // as set last; -1 none yet
        float opacity = -1;
    };
    const std::vector<Entry>& entries() const { return queue_; }

private:
    std::vector<Entry> queue_;
    int32_t counter_ = 0;
    uint64_t last_start_ = 0;
    std::string shown_;  // the "cards" markup set last
};

// How far out a card is, 0 in place to 1 out of view.
double unlock_card_slide(double t, double duration);

}  // namespace ui
