/*
 * Connects the customise page's callbacks to the preview, the swatch book, the stores and the
 * front end. The callbacks ask the PictureHost for its preview and book at each call, so one that
 * is made or replaced later is picked up. Where there is no preview, its step is skipped or
 * another source answers. Capability flags and the stage list aren't set here.
 */
#include "ui/customise/host_fill.h"

namespace customise {

// parts.picture must not be null, and it must outlive the Host's callbacks, which keep the bare
// pointer.
void fill_host(Host& host, const HostParts& parts) {
    PictureHost* pic = parts.picture;
    host.menu = parts.menu;
    // The picture's draw asks this menu to rebuild the page when the
    // preview's state or the book's results change.
    pic->menu = parts.menu;
    host.looks = parts.looks;
    // A preview answers first, then the running game; with neither the list is empty.
    host.item_list = [pic, game = parts.game_item_list](int fighter, int place) -> std::vector<unsigned char> {
        if (vf4preview::Preview* p = pic->board())
            return p->item_list(fighter, place);
        return game ? game(fighter, place) : std::vector<unsigned char>{};
    };
    host.changed = [parts] {
        if (parts.settings_changed)
            parts.settings_changed();
        if (parts.looks_changed)
            parts.looks_changed();
        if (parts.update_card_panels)
            parts.update_card_panels();
    };
    host.show_look = [pic, store = parts.looks](int fighter, int costume, const naomi2::Vf4Look& look) {
        if (vf4preview::Preview* p = pic->board())
            p->set_look(fighter, costume, look);
        // The returned time is what picture_idling later measures from.
        if (store)
            pic->state.last_look_ms =
                show_look_swatches(pic->swatch_book(), *store, fighter, costume, look, pic->ticks(),
                                   pic->state.last_look_ms);
    };
    host.preview_state = [pic] { return preview_state(*pic); };
    host.draw_picture = [pic](SDL_Renderer* r, const SDL_FRect& box) { draw_picture(*pic, r, box); };
    host.move_camera = [pic](float yaw, float distance, float height) { move_camera(*pic, yaw, distance, height); };
    host.picture_fit = [pic] { return pic->state.fit; };
    host.set_stage = [pic, parts](int stage) {
        // Stored before settings_changed runs, so that callback already finds the new stage.
        if (parts.customize_stage)
            *parts.customize_stage = stage;
        if (parts.settings_changed)
            parts.settings_changed();
        if (vf4preview::Preview* p = pic->board())
            p->set_stage(stage);
    };
    host.swatches = [pic](int fighter, int costume, swatches::Set& set) {
        return host_swatches(pic->swatch_book(), fighter, costume, set);
    };
    host.unlocks = [store = parts.unlocks](int profile, int fighter) -> const unlocks::Fighter* {
        return store ? host_unlocks(*store, profile, fighter) : nullptr;
    };
    host.all_items_open = [all = parts.all_items] { return all && all(); };
}

}  // namespace customise
