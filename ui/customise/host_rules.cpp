// The customise host's rules that need no window: what a version can dress,
// the stages, the unlock records, the swatch work a shown look asks for,
// and the picture's magnification and render scale.
#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "game/vf4.h"
#include "ui/customise/host.h"
#include "ui/customise/page_texts.h"
#include "ui/tr.h"

namespace customise {

// Turns a loaded board into the plain facts of HostGame, then applies them to what the customise
// page may offer. refresh_host copies those facts into the Host and drops a stage the game does
// not have. The swatch functions order the colour work so that the look on show comes first. The
// camera functions turn the camera distance and the box height into a zoom and a render scale,
// both kept in PictureState.
HostGame host_game(const naomi2::Board& board) {
    HostGame g;
    g.known = naomi2::vf4_version_table(board) != nullptr;
    const auto& rom = board.media.rom;
    g.header_whole = rom.size() >= 312;
    g.serial = naomi2::vf4_serial(rom.data(), rom.data() + rom.size());
    g.gdrom = board.media.gdrom;
    const naomi2::Vf4LookFacts facts = naomi2::vf4_look_facts(naomi2::vf4_version(board));
    g.twenty_colours = facts.twenty_colours;
    g.vf1 = facts.vf1_model;
    g.moves = facts.change_moves;
    g.hair_eyes = facts.hair_and_eyes;
    for (const auto& s : naomi2::vf4_stage_codes()) g.stage_numbers.push_back(int32_t(s.number));
    return g;
}

std::string row_value(const HostGame& game) {
    return game.known ? std::string() : tr::str({text_id::CU_NOT_HERE});
}

void refresh_host(Host& host, const HostGame& game, int32_t& customize_stage) {
    if (!game.known) return;
    const bool bhx = game.serial == naomi2::kSerialBhx, bfb = game.serial == naomi2::kSerialBfb;
    host.has_items = game.gdrom;
    host.colour_count = game.twenty_colours ? 20 : 16;
    host.has_vf1 = game.vf1;
    host.has_moves = game.moves;
    host.has_hair_eyes = game.hair_eyes;
    // With kSerialBhx own colours also need the GD-ROM, while with kSerialBfb the serial is
    // enough.
    host.has_rgb = game.header_whole && (bhx ? game.gdrom : bfb);
    host.has_hair_eye_rgb = game.header_whole && ((bhx && game.gdrom) || bfb) && host.has_hair_eyes;
    host.stages.clear();
    if (game.header_whole && (game.serial == naomi2::kSerialBdm || bfb || (bhx && game.gdrom)))
        host.stages = game.stage_numbers;
    if (std::find(host.stages.begin(), host.stages.end(), customize_stage) != host.stages.end()) {
        host.stage = customize_stage;
    } else {
        // Cleared in the caller's setting as well, so a stage number this game lacks does not
        // linger there.
        customize_stage = 0;
        host.stage = 0;
    }
}

const unlocks::Fighter* host_unlocks(unlocks::Store& store, int profile, int fighter) {
    // The unsigned casts turn -1 into a huge number, so one comparison refuses both ends of the
    // range.
    if (unsigned(profile) >= unsigned(unlocks::kProfiles) || unsigned(fighter) >= unsigned(unlocks::kFighters))
        return nullptr;
    return &store.fighters[size_t(profile)][size_t(fighter)];
}

std::vector<int> swatch_key_list(int fighter, int costume) {
    constexpr int n = 15;
    const int* at = std::find(std::begin(kPageFighters), std::end(kPageFighters), fighter);
    const int p = int(at - std::begin(kPageFighters));
    std::vector<int> keys;
    auto add = [&](int key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    // Walks outwards from the fighter's page position, the shown costume first. Position 0 gives
    // 0, then 1 and 14, then 2 and 13, up to 7 and 8. Seven steps each way cover all 15 positions,
    // and add drops the repeat at i = 0.
    for (const int c : {costume & 1, 1 - (costume & 1)})
        for (int i = 0; i < 8; ++i) {
            add(kPageFighters[((p + i) % n + n) % n] * 2 + c);
            add(kPageFighters[((p - i) % n + n) % n] * 2 + c);
        }
    return keys;
}

std::vector<swatches::Book::Under> swatch_item_jobs(const looks::Store& store) {
    std::vector<swatches::Book::Under> jobs;
    for (const auto& profile : store.profiles)
        for (int f = 0; f < 16; ++f) {
            // The modulo keeps a stored index of kSlots or more inside the array.
            const naomi2::Vf4Look& look = profile.slots[size_t(f)][profile.active[size_t(f)] % looks::kSlots].look;
            if (!look.hair_rgb && !look.eye_rgb) continue;
            for (const int key : {f * 2, f * 2 + 1}) {
                if (look.items[0]) jobs.push_back({key, look.items[0]});
                // The offset keeps the second place's items apart from the first's: item 5 is 5
                // there and 261 here.
                if (look.items[1]) jobs.push_back({key, look.items[1] + 256});
            }
        }
    return jobs;
}

uint64_t show_look_swatches(swatches::Book* book, const looks::Store& store, int fighter, int costume,
                            const naomi2::Vf4Look& look, uint64_t now_ms, uint64_t last_look_ms) {
    if (!book) return last_look_ms;
    swatches::Set scratch;
    swatches::swatches_start(*book, fighter, costume, scratch);
    swatches::swatches_queue_items(*book, fighter, costume, look);
    swatches::swatches_queue_start(*book, swatch_key_list(fighter, costume), swatch_item_jobs(store));
    // Not 0 when there is a book, so a look at tick 0 still differs from a zero time.
    return now_ms ? now_ms : 1;
}

bool host_swatches(swatches::Book* book, int fighter, int costume, swatches::Set& set) {
    return book && swatches::swatches_start(*book, fighter, costume, set);
}

void camera_to_picture(PictureState& s, float distance, float height) {
    // Distance 1.8 gives zoom 2; from 3.6 outwards the zoom stays 1.
    s.zoom = distance < 3.6f ? 3.6f / distance : 1.0f;
    s.aim_height = height;
}

bool adapt_render_scale(PictureState& s, int rows, float v, uint64_t now_ms) {
    if (s.fixed_scale) return false;
    v = std::clamp(v, 0.5f, 1.0f);
    // A box of 1080 rows at zoom 2 and v 0.5 gives 1296 / 240 = 5.4, so scale 6. At zoom 1 and v 1
    // it gives 1.35, which is raised to 3.
    const int wanted = std::clamp(int(std::ceil(double(rows) * s.zoom * 0.6 / (480.0 * v))), 3, 6);
    bool changed = false;
    // A larger scale is taken at once, a smaller one only after 1001 ms without need of the
    // present one, so a camera moving about a threshold does not flip the scale.
    if (wanted > s.render_scale || (wanted < s.render_scale && now_ms - s.scale_time_ms >= 1001)) {
        s.render_scale = wanted;
        changed = true;
    }
    if (wanted >= s.render_scale) s.scale_time_ms = now_ms;
    return changed;
}

}  // namespace customise
