/*
 * Answers the customise page's host callbacks from members that a test sets, and records what the
 * page hands back. The callbacks hold the Fake's address, so it has to stay where it was built for
 * as long as its host is used. The page keeps its state in globals shared by the whole process,
 * and building a Fake resets them. look() goes through the page's own slot_look, so it follows the
 * fighter that is current at the time of the call.
 */
#pragma once
// A fake customise host over plain function members and a fake store, and
// the page's state put back to its start for each test.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ui/customise/page.h"

namespace cu_test {

// One show_look call. The look is held by value, so later edits to the store don't change what was
// recorded.
struct Shown {
    int fighter, costume;
    naomi2::Vf4Look look;
};

struct Fake {
    looks::Store store;
    unlocks::Fighter record;
    bool has_record = false;
    bool all_open = false;
    bool swatches_ready = false;
    bool provisional = false;
    int swatch_value = -1;  // every fixed swatch
    int state = 4;
    std::vector<unsigned char> lists[4];
    std::vector<Shown> shown;
    std::vector<int> set_stages;
    std::vector<std::tuple<float, float, float>> cameras;
    int changes = 0;
    int draws = 0;
    customise::Host host;

    Fake() {
        host.looks = &store;
        // Gives the same list for any fighter; the mask keeps the place within 0 to 3.
        host.item_list = [this](int, int p) { return lists[p & 3]; };
        host.changed = [this] { ++changes; };
        host.show_look = [this](int f, int c, const naomi2::Vf4Look& l) { shown.push_back({f, c, l}); };
        host.preview_state = [this] { return state; };
        // Null until has_record is set. Tests of locked things call rank() first, which sets it.
        host.unlocks = [this](int, int) -> const unlocks::Fighter* { return has_record ? &record : nullptr; };
        host.all_items_open = [this] { return all_open; };
        host.set_stage = [this](int s) { set_stages.push_back(s); };
        host.move_camera = [this](float y, float d, float h) { cameras.emplace_back(y, d, h); };
        host.draw_picture = [this](SDL_Renderer*, const SDL_FRect&) { ++draws; };
        host.picture_fit = [] { return 1.0f; };
        // Fills the set even when it reports that the swatches aren't ready.
        host.swatches = [this](int, int, swatches::Set& set) {
            for (auto& part : set.slots)
                for (int& c : part)
                    c = swatch_value;
            for (int& c : set.hair)
                c = swatch_value;
            for (int& c : set.eyes)
                c = swatch_value;
            set.provisional = provisional;
            return swatches_ready;
        };
        reset_page();
    }

    static void reset_page() {
        customise::profile = 0;
        customise::category = 0;
        customise::costume = 0;
        customise::fighter_pos = 0;
        customise::trying = -1;
        customise::last_row = -1;
        customise::row_time_ns = 0;
        customise::pasteboard.clear();
        // apply_look passes over a look equal to the last one shown. Without this, a look left
        // from the previous test could swallow the first one of the next.
        customise::forget_shown_look();
        customise::picture_fit = 1.0f;
        customise::picture_box = SDL_FRect{};
    }

    naomi2::Vf4Look& look() { return customise::slot_look(host); }
    // Items 1..n for a place.
    void items(int place, int n, int first = 1) {
        // Replaces the list. Numbers are stored as bytes, so first + n - 1 must stay within 255:
        // items(0, 30, 100) gives 100 to 129.
        lists[place].clear();
        for (int i = 0; i < n; ++i)
            lists[place].push_back(static_cast<unsigned char>(first + i));
    }
    void rank(int r) {
        has_record = true;
        record.points = unlocks::rank_points(r);
    }
};

}  // namespace cu_test
