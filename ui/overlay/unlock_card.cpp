/*
 * Builds unlock cards as markup and runs their queue, frame by frame, against the overlay
 * document. Adding a card stores its finished markup as waiting; each step then drops spent cards,
 * starts at most one more, rebuilds the "cards" element if the showing set changed, and moves each
 * card by its age.
 */
#include "ui/overlay/unlock_card.h"

#include <algorithm>
#include <cmath>

#include "ui/doc/doc.h"

namespace ui {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes, so a two-byte letter counts once.
size_t code_points(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::string unlock_card_markup(const UnlockCard& c, int32_t id) {
    std::string m = "<div class=\"ucard\" id=\"uc" + std::to_string(id) + "\"><div class=\"badge";
    if (c.word)
        m += " word";
    m += "\"><div class=\"big\">" + html_escape(c.big) + "</div>";
    if (!c.small.empty()) {
        m += "<div class=\"small";
        if (code_points(c.small) >= 7)
            m += " long";
        m += "\">" + html_escape(c.small) + "</div>";
    }
    m += "</div><div class=\"text\"><div class=\"label\">" + html_escape(c.label) + "</div><div class=\"title\">" +
         html_escape(c.title) + "</div>";
    if (!c.sub.empty())
        m += "<div class=\"sub\">" + html_escape(c.sub) + "</div>";
    m += "</div><div class=\"shine\"></div></div>";
    return m;
}

// Cubes the distance at both ends. With a duration of 5, t = 0 gives 1, t = 0.175 gives 0.5 cubed
// = 0.125, 0.35 to 4.65 gives 0, and t = 4.825 gives 0.125 again.
double unlock_card_slide(double t, double duration) {
    const double out = std::clamp((t - (duration - UnlockCards::kSlideSeconds)) / UnlockCards::kSlideSeconds, 0.0, 1.0);
    const double in = t < UnlockCards::kSlideSeconds ? 1 - t / UnlockCards::kSlideSeconds : 0.0;
    return std::max(out * out * out, in * in * in);
}

void UnlockCards::add(const UnlockCard& card) {
    ++counter_;
    queue_.push_back({unlock_card_markup(card, counter_), 0, kSeconds, counter_});
    // The front entry is the oldest, and it goes even if it is showing.
    if (queue_.size() > kMaxQueued)
        queue_.erase(queue_.begin());
}

void UnlockCards::step(uint64_t now, bool menu_open, document& overlay) {
    // Spent cards go before the count, so their places are free in this same frame.
    std::erase_if(queue_, [now](const Entry& e) {
        return e.start != 0 && double(now) >= double(e.start) + e.duration * 1000.0;
    });
    const size_t showing = static_cast<size_t>(std::count_if(queue_.begin(), queue_.end(), [](const Entry& e) { return e.start != 0; }));
    if (showing < kMaxShowing && !menu_open && now >= last_start_ + kGapMs) {
        for (Entry& e : queue_)
            if (e.start == 0) {
                e.start = std::max<uint64_t>(now, 1);  // 0 means waiting
                last_start_ = now;
                break;
            }
    }
    std::string markup;
    for (const Entry& e : queue_)
        if (e.start != 0)
            markup += e.markup;
    // New markup replaces the elements and their set positions, so the remembered values are reset
    // and each showing card is placed again below.
    if (markup != shown_) {
        overlay.set_inner("cards", markup);
        shown_ = markup;
        for (Entry& e : queue_)
            e.left_dp = -1, e.opacity = -1;
    }
    // Only what moved is set again: each change lays the overlay out anew.
    for (Entry& e : queue_) {
        if (e.start == 0)
            continue;
        const std::string id = "uc" + std::to_string(e.id);
        // An open menu pushes the cards out and makes them transparent, but their time keeps
        // running.
        const double a = menu_open ? 1.0 : unlock_card_slide(double(now - e.start) / 1000.0, e.duration);
        const int left = static_cast<int>(a * kSlideDp);
        const float opacity = static_cast<float>(1.0 - a);
        // The value is remembered only when the set succeeds; otherwise the next step tries again.
        if (left != e.left_dp && overlay.set_property(id, "left", std::to_string(left) + "dp"))
            e.left_dp = left;
        if (opacity != e.opacity) {
            overlay.set_opacity(id, opacity);
            e.opacity = opacity;
        }
    }
}

}  // namespace ui
