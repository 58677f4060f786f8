/*
 * Boots the board from a boot block, then runs it one field at a time on two input words and saves
 * or restores it between fields. begin sets up the match values, resets the board and runs fields
 * until the game reaches its attract scene; advance then continues from there. The frame hooks and
 * these methods share one set of values in `hook`, so whatever must survive a rollback travels in
 * the board snapshot or in the trailer behind it.
 */
#include "net/vf4/adapter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "game/vf4.h"
#include "net/vf4/boot_block.h"

namespace vf4net {
namespace {

constexpr int kPhaseOneFields = 1800;
constexpr int kPhaseTwoFields = 1200;

// Best effort: a file that cannot be written is skipped.
void dump_snapshot(naomi2::Board& board) {
    const char* path = std::getenv("VF4_NET_DUMP");
    if (!path || !*path) return;
    std::vector<uint8_t> snap;
    board.save_state(snap);
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(snap.data(), 1, snap.size(), f);
        std::fclose(f);
    }
}

}  // namespace

Adapter::Adapter(naomi2::Board* b) {
    hook.board = b;
    if (const char* at = std::getenv("VF4_TEST_DESYNC_AT")) desync_test_frame = std::max(0, std::atoi(at));
}

bool Adapter::at_attract_scene() const {
    const auto& rom = board->media.rom;
    // The serial starts at 0x134, which is 308, so 312 bytes are the least that hold its first
    // four. A short ROM or an unknown serial counts as arrived, and the second boot phase then
    // runs no fields.
    if (rom.size() < 312) return true;
    const char* serial = reinterpret_cast<const char*>(&rom[0x134]);
    uint32_t watch = 0;
    if (std::memcmp(serial, "BHX", 3) == 0 && board->media.gdrom) watch = 0x243148;
    else if (std::memcmp(serial, "BFB", 3) == 0) watch = board->media.gdrom ? 0x1FE184 : 0x1F3184;
    if (watch == 0) return true;
    uint32_t state = 0, scene = 0;
    std::memcpy(&state, &board->system_ram[watch - 12], 4);
    std::memcpy(&scene, &board->system_ram[watch], 4);
    return state == 1 && scene >= 7 && scene <= 255;
}

void Adapter::install_field_hook() {
    naomi2::Board& b = *board;
    b.field_hook = [this, &b] {
        frame_hooks(hook);
        // Clearing both makes the processor's run return at the end of the field; without this
        // run_one_field would go on past it.
        b.cpu.running = 0;
        b.cpu.budget = 0;
    };
}

void Adapter::run_one_field(bool replay) {
    if (run_field) {
        run_field(replay);
        return;
    }
    install_field_hook();
    board->cpu.run();
}

// The drawing state goes; what says where to look for the game's blocks stays.
void Adapter::empty_card_text() {
    naomi2::Vf4CardText fresh;
    fresh.font_key = card_text_state.font_key;
    fresh.stats_key = card_text_state.stats_key;
    fresh.undone = std::move(card_text_state.undone);
    card_text_state = std::move(fresh);
}

std::array<uint8_t, 4> Adapter::result_watch() const {
    return {hook.latch_scene, hook.latch_armed, hook.latch_fighter[0], hook.latch_fighter[1]};
}

void Adapter::set_result_watch(const std::array<uint8_t, 4>& w) {
    hook.latch_scene = w[0];
    hook.latch_armed = w[1];
    hook.latch_fighter[0] = w[2];
    hook.latch_fighter[1] = w[3];
}

bool Adapter::begin(const std::vector<unsigned char>& settings) {
    // Read and check the whole block before anything changes.
    const auto block = read_boot_block(settings.data(), settings.size());
    if (!block || !board) return false;
    if (block->has_tail) {
        apply_looks(block->texts[0], block->texts[1], (block->tail_flags & 2) != 0);
        // Has to follow apply_looks, which sets the same flag from the cards it decodes; the
        // block's bit 0 has the last word.
        card_state_in_trailer = (block->tail_flags & 1) != 0;
        looks_from_block = true;
    } else if (looks_from_block) {
        // Clears what an earlier block with a tail left behind. Looks taken from the peer's
        // identity are kept, since looks_from_block is false for them.
        card_state_in_trailer = false;
        side_looks = {};
    }
    match_dural_sides = block->dural_sides();
    match_red_face = block->red_face() ? 1 : 0;
    match_card_texts = block->card_texts() ? 1 : 0;
    match_card_text_language = block->card_text_language();
    match_ranking_rule = block->ranking_rule();
    match_screen_shape = block->screen_shape();
    // With no shape in the block, both sides settle on player two's. If player one has 2 and
    // player two has 1, the first takes the peer's 1 and the second its own 1. The sent shape goes
    // before the current option because that is the one the peer was told.
    if (match_screen_shape == 0 && peer_screen_shape >= 0) {
        const int own = sent_screen_shape >= 0 ? sent_screen_shape : screen_shape;
        const int settled = is_player_one ? peer_screen_shape : own;
        if (settled < 4) match_screen_shape = settled;
    }

    empty_card_text();
    set_result_watch({0, 0, 255, 255});
    naomi2::Board& b = *board;
    b.patch_record.clear();
    if (pause_front_end) pause_front_end();
    if (prepare_front_end) prepare_front_end();

    // Reset copies the seed into the clock, so the seed is what must agree.
    b.aica.clock_seed = block->clock;
    b.reset();
    std::memcpy(b.maple.eeprom, block->eeprom, 128);
    std::memcpy(b.sram, block->backup, naomi2::Board::kSramBytes);
    naomi2::game_settings_defaults(b, true, 2);
    naomi2::vf4_fix_backup_data(b);
    std::memset(&b.maple.cards, 0, sizeof b.maple.cards);

    if (keep_alive) keep_alive();
    if (refresh_recompiler) refresh_recompiler();
    if (keep_alive) keep_alive();
    for (auto& w : b.maple.inputs) w = 0;
    frame = 0;

    boot_fields[0] = boot_fields[1] = 0;
    // Reaching the limit is no failure: the boot moves on to the next phase and begin still
    // returns true. boot_fields shows how many fields each phase took.
    for (int i = 0; i < kPhaseOneFields && !naomi2::main_program_loaded(b); ++i) {
        run_one_field(true);
        ++boot_fields[0];
        // Runs after the 30th, 60th and later such fields, so a long boot does not starve the
        // front end.
        if (i % 30 == 29 && keep_alive) keep_alive();
    }
    for (int i = 0; i < kPhaseTwoFields && !at_attract_scene(); ++i) {
        run_one_field(true);
        ++boot_fields[1];
        if (i % 30 == 29 && keep_alive) keep_alive();
    }
    frame = 0;
    dump_snapshot(b);
    return true;
}

void Adapter::advance(const unsigned short* words, bool replay) {
    naomi2::Board& b = *board;
    // Bits 0 to 8 of the word land on bits 7 to 15 and higher ones are cut off: 0x0101 becomes
    // 0x8080.
    b.maple.inputs[0] = (static_cast<uint32_t>(words[0]) << 7) & 0xFFFF;
    b.maple.inputs[1] = (static_cast<uint32_t>(words[1]) << 7) & 0xFFFF;
    b.maple.inputs[2] = b.maple.inputs[3] = 0;
    // The host's Dural choice, on the words just set, before the field reads them.
    naomi2::vf4_dural_select(b, static_cast<uint32_t>(match_dural_sides));
    run_one_field(replay);
    ++frame;
    if (on_frame) on_frame(static_cast<int>(frame));
}

size_t Adapter::hash_skip() {
    return desync_test_frame > 0 && frame >= static_cast<uint32_t>(desync_test_frame) ? 25 : 24;
}

void Adapter::save_state(std::vector<unsigned char>& out) {
    board->save_state(out);
    const auto watch = result_watch();
    append_trailer(out, frame, board->patch_record, card_state_in_trailer ? side_cards : nullptr, watch.data());
}

bool Adapter::load_state(const std::vector<unsigned char>& state) {
    Trailer t;
    // Everything is parsed into a local first, so a bad trailer changes nothing.
    // card_state_in_trailer must be the same as when the state was saved, because it decides how
    // the trailer is read.
    if (!parse_trailer(state.data(), state.size(), card_state_in_trailer, side_cards, t)) return false;
    // The board first: a refused snapshot must not leave the trailer's values.
    if (!board->load_state(state.data(), t.board_bytes)) return false;
    frame = t.frame;
    board->patch_record = std::move(t.patched);
    if (t.has_cards) {
        std::copy(t.cards.begin(), t.cards.end(), side_cards);
        set_result_watch(t.result_watch);
    }
    return true;
}

void Adapter::apply_flags(const std::string& peer_text, std::vector<unsigned char>& block) {
    vf4net::apply_flags(peer_text, block, card_texts, card_text_language);
}

}  // namespace vf4net
