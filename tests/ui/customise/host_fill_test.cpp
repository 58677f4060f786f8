// The front end's Host: each member reaches the preview, the swatch book,
// the stores and the front end's calls it was given, and does without a
// preview or a book.
#include <gtest/gtest.h>

#include "ui/customise/host_fill.h"
#include "ui/preview/preview_impl.h"

namespace {

// A Host wired to real stores and to counters in place of the front end's calls. The parts hold
// the addresses of the members and the lambdas hold this, so a Front must stay where it was built.
struct Front {
    std::unique_ptr<vf4preview::Preview> preview = std::make_unique<vf4preview::Preview>();
    std::unique_ptr<swatches::Book> book = std::make_unique<swatches::Book>();
    looks::Store looks;
    unlocks::Store unlocks;
    customise::PictureHost picture;
    int32_t stage_setting = 0;
    int settings = 0, looks_saved = 0, panels = 0, game_reads = 0;
    bool all = false;
    customise::Host host;

    Front() {
        // An empty thread means that no swatch work runs, so the requests stay in the Book's
        // queues for the tests to read.
        book->spawn = [](std::function<void()>) { return std::thread(); };
        // The address of the owning pointer is handed over, not the Preview itself, so a later
        // reset() is seen by the Host.
        picture.preview = &preview;
        picture.book = &book;
        picture.ticks_ms = [] { return uint64_t(4242); };
        customise::HostParts parts;
        parts.looks = &looks;
        parts.unlocks = &unlocks;
        parts.picture = &picture;
        parts.customize_stage = &stage_setting;
        parts.settings_changed = [this] { ++settings; };
        parts.looks_changed = [this] { ++looks_saved; };
        parts.update_card_panels = [this] { ++panels; };
        // Echoes its arguments, which shows both that the game was asked and what for.
        parts.game_item_list = [this](int f, int place) {
            ++game_reads;
            return std::vector<unsigned char>{uint8_t(f), uint8_t(place), 9};
        };
        parts.all_items = [this] { return all; };
        customise::fill_host(host, parts);
    }
};

TEST(CustomiseHostFill, ItemListsFromThePreviewElseTheRunningGame) {
    Front f;
    EXPECT_TRUE(f.host.item_list(3, 1).empty());  // the preview's lists are not ready
    {
        // Both fields are set under the preview's mutex, and the block releases it before the Host
        // is called again.
        std::lock_guard<std::mutex> lock(f.preview->impl->mutex);
        f.preview->impl->item_lists[3][1] = {5, 6};
        f.preview->impl->item_lists_ready = 1;
    }
    EXPECT_EQ(f.host.item_list(3, 1), (std::vector<unsigned char>{5, 6}));
    EXPECT_TRUE(f.host.item_list(16, 1).empty());
    EXPECT_TRUE(f.host.item_list(3, 4).empty());
    // While a preview exists the game is not asked, neither for lists that aren't ready nor for a
    // fighter or place out of range.
    EXPECT_EQ(f.game_reads, 0);
    f.preview.reset();
    EXPECT_EQ(f.host.item_list(3, 1), (std::vector<unsigned char>{3, 1, 9}));
    EXPECT_EQ(f.game_reads, 1);
}

TEST(CustomiseHostFill, ChangesStagesAndTheCheat) {
    Front f;
    f.host.changed();
    EXPECT_EQ(f.settings, 1);
    EXPECT_EQ(f.looks_saved, 1);
    EXPECT_EQ(f.panels, 1);
    // Compared as a difference, so the test doesn't depend on how many requests setting up made.
    const uint64_t before = f.preview->impl->request;
    f.host.set_stage(7);
    EXPECT_EQ(f.stage_setting, 7);
    EXPECT_EQ(f.settings, 2);
    EXPECT_EQ(f.preview->impl->stage, 7);
    EXPECT_EQ(f.preview->impl->request, before + 1);  // a changed stage is a new request
    f.preview.reset();
    f.host.set_stage(3);  // without a preview only the setting
    EXPECT_EQ(f.stage_setting, 3);
    EXPECT_FALSE(f.host.all_items_open());
    f.all = true;
    EXPECT_TRUE(f.host.all_items_open());
    // The address is compared: the caller gets the store's own record, not a copy.
    EXPECT_EQ(f.host.unlocks(1, 2), &f.unlocks.fighters[1][2]);
    for (auto [p, fighter] : {std::pair{4, 0}, {0, 16}, {-1, 0}}) EXPECT_EQ(f.host.unlocks(p, fighter), nullptr);
}

TEST(CustomiseHostFill, ShowingALookReachesThePreviewAndTheBook) {
    Front f;
    naomi2::Vf4Look look{};
    look.colours[1] = 4;
    f.host.show_look(6, 1, look);
    EXPECT_EQ(f.preview->impl->fighter, 6);
    EXPECT_EQ(f.preview->impl->costume, 1);
    EXPECT_EQ(f.preview->impl->look.colours[1], 4);
    // Fighter 6, costume 1 is key 2 * 6 + 1 = 13.
    EXPECT_EQ(f.book->requests.front(), 13);
    EXPECT_FALSE(f.book->background.empty());
    EXPECT_EQ(f.picture.state.last_look_ms, 4242u);
    swatches::Set set;
    // Nothing has been made for key 13 yet, so there is no set to hand out until the next line
    // stores one.
    EXPECT_FALSE(f.host.swatches(6, 1, set));
    f.book->sets[13].slots[0][0] = 0x112233;
    EXPECT_TRUE(f.host.swatches(6, 1, set));
    EXPECT_EQ(set.slots[0][0], 0x112233);
    // No book: the look reaches only the preview.
    f.book.reset();
    // Cleared so that a stamp of 4242 would show if the look still reached the swatch side.
    f.picture.state.last_look_ms = 0;
    look.colours[1] = 5;
    f.host.show_look(6, 1, look);
    EXPECT_EQ(f.preview->impl->look.colours[1], 5);
    EXPECT_EQ(f.picture.state.last_look_ms, 0u);
    EXPECT_FALSE(f.host.swatches(6, 1, set));
    EXPECT_EQ(f.host.preview_state(), 0);
    f.host.move_camera(0.f, 1.8f, 0.5f);
    // The preview's camera comes no closer than 3.6; the rest is magnification, here 3.6 / 1.8 =
    // 2.
    EXPECT_FLOAT_EQ(f.preview->impl->distance.load(), 3.6f);
    // Nothing has been drawn, so the fit still has its starting value.
    EXPECT_FLOAT_EQ(f.host.picture_fit(), 1.0f);
}

}  // namespace
