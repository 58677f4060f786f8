// Working on a request: the colour shortcut, or one of three ways to the
// fight (from the loading, the short way, the full way), then Ready.
#include "base/sparse_pages.h"
#include "ui/preview/preview_impl.h"
#include "ui/profile/looks_store.h"

#include <cstdio>
#include <cstring>

namespace vf4preview {

namespace {

constexpr uint32_t kStart = 0x8000, kP = 0x200;
// The most changed bytes a colour shortcut may carry, 262144; one more and it is refused.
constexpr size_t kShortcutBytes = 0x40000;

// Makes looks that differ only in colours compare equal. An own hair or eye colour counts as
// choice 1 whatever the stored choice was, so the choice has to be settled before the own colour
// is cleared.
naomi2::Vf4Look colourless(naomi2::Vf4Look l) {
    std::memset(l.colours, 0, sizeof l.colours);
    std::memset(l.own_rgb, 0, sizeof l.own_rgb);
    if (l.hair_rgb)
        l.hair = 1;
    if (l.eye_rgb)
        l.eyes = 1;
    l.hair_rgb = 0;
    l.eye_rgb = 0;
    return l;
}

// True when colour k has neither a numbered choice nor an own value.
bool plain(const naomi2::Vf4Look& l, int k) { return l.colours[k] == 0 && l.own_rgb[k] == 0; }

// base::copy_sparse's copy of a whole vector, from the machine's RAM.
void copy_ram(std::vector<uint8_t>& to, std::span<const uint8_t> from) {
    to.resize(from.size());
    if (!from.empty())
        base::copy_sparse(to.data(), from.data(), from.size());
}

}  // namespace

// Finds what a colour change touches by running the same loading twice, once with the worn look
// and once with the requested one. The differences in texture memory and area 10 are then written
// into the ready snapshot, which spares the drive to the fight. On false the ready snapshot is
// unchanged and work goes on by another way.
bool Preview::Impl::colour_shortcut() {
    // Both runs start from the same snapshot and field number and last equally long, so that the
    // look is what separates their results.
    const auto run_settle = [&](const naomi2::Vf4Look& l) {
        load(loading_snapshot);
        field_count = loading_field;
        set_looks(l);
        for (uint32_t i = 0; i < settle_fields; ++i) {
            check_stop();
            apply_looks();
            write_stage();
            run_field(0);
        }
    };
    drawing = 0;
    // The first run is skipped when the settled snapshot already holds the worn look on the worn
    // stage.
    if (settled_snapshot.empty() || !looks::look_equal(settled_look, worn_look) || settled_stage != worn_stage) {
        run_settle(worn_look);
        machine->save(settled_snapshot);
        settled_look = worn_look;
        settled_stage = stage_now;
    }
    run_settle(req_look);
    set_looks(req_look);
    const size_t ram = machine->ram().size();
    // The offsets follow the snapshot's order: header, RAM, sound memory, texture memory, area 10.
    const size_t tex_at = kSnapshotHeader + ram + machine->sound_size();
    const size_t tex = machine->texture_size(), a10 = machine->area10_size();
    std::vector<Run> runs;
    std::vector<uint8_t> bytes;
    // Checked before the comparison, which would otherwise read past the end of a short snapshot.
    if (settled_snapshot.size() < tex_at + tex + a10)
        throw LoadFailed{};
    diff_pages(runs, bytes, machine->texture(), settled_snapshot.data() + tex_at, tex, 0);
    diff_pages(runs, bytes, machine->area10(), settled_snapshot.data() + tex_at + tex, a10, 1);
    if (bytes.size() > kShortcutBytes) {
        // Remembers each colour that went from plain to set or back, so work does not try the same
        // costly change again. Fighter 3, second costume, colour 2 gives the key 3 * 8 + 4 + 2 =
        // 30.
        for (int k = 0; k < 4; ++k)
            if (plain(req_look, k) != plain(worn_look, k))
                slow_parts.insert(req_fighter * 8 + (req_costume != 0) * 4 + k);
        return false;
    }
    // Must come before the ready snapshot is loaded: the machine still holds the requested look's
    // settled state, which serves as the first run of the next colour change.
    machine->save(settled_snapshot);
    settled_look = req_look;
    load(ready_snapshot);
    size_t at = 0;
    for (const Run& r : runs) {
        if (r.kind == 0)
            machine->write_texture(r.offset, bytes.data() + at, r.length);
        else if (size_t{r.offset} + r.length <= a10)
            machine->write_area10(r.offset, bytes.data() + at, r.length);
        // Moves on even past a run that was not written, because the runs' bytes lie back to back.
        at += r.length;
    }
    // Saved again so that show's restarts also bring the new colours.
    machine->save(ready_snapshot);
    field_count = ready_field;
    worn_look = req_look;
    return true;
}

// Decides whether the short way can be used, with one record for costume 0 and one for the others.
// The first full loading is kept as a pattern. A later one with another fighter is rebuilt from
// that pattern and compared with the real one: equal makes the short way valid, different refuses
// it from then on.
void Preview::Impl::short_way_bookkeeping() {
    ShortWay& s = short_way[req_costume != 0];
    if (s.valid || s.refused || select_ram.size() != machine->ram().size())
        return;
    const uint8_t vf1 = req_look.vf1_model & 1;
    if (s.snapshot.empty()) {
        base::copy_sparse(s.snapshot, loading_snapshot);
        s.select_ram = std::move(select_ram);
        select_ram = {};
        s.loading_field = loading_field;
        s.fighter = req_fighter;
        s.vf1 = vf1;
        return;
    }
    // The same fighter again would not show that the graft can change fighters, and a different
    // VF1 flag is not comparable.
    if (req_fighter == s.fighter || vf1 != s.vf1)
        return;
    std::vector<uint8_t> grafted;
    // The header is left out of the comparison; everything after it must match byte for byte.
    if (loading_field == s.loading_field && loading_snapshot.size() == s.snapshot.size() &&
        transplant_ram(s, select_ram, grafted) &&
        std::memcmp(grafted.data() + kSnapshotHeader, loading_snapshot.data() + kSnapshotHeader,
                    grafted.size() - kSnapshotHeader) == 0) {
        s.valid = 1;
    } else {
        s.refused = 1;
        std::vector<uint8_t>().swap(s.snapshot);
        std::vector<uint8_t>().swap(s.select_ram);
    }
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<uint8_t>().swap(select_ram);
}

// Reads the lists from the machine without the lock, then moves them in under it. The flag is set
// in the same locked section, so whoever sees it set under the lock finds all 64 lists in place.
void Preview::Impl::read_item_lists() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (item_lists_ready)
            return;
    }
    std::vector<uint8_t> lists[16][4];
    for (int f = 0; f < 16; ++f)
        for (int p = 0; p < 4; ++p)
            lists[f][p] = machine->item_list(f, p);
    std::lock_guard<std::mutex> lock(mutex);
    for (int f = 0; f < 16; ++f)
        for (int p = 0; p < 4; ++p)
            item_lists[f][p] = std::move(lists[f][p]);
    item_lists_ready = 1;
}

// Takes the cheapest way the saved snapshots allow, drives the game to the fight, saves Ready and
// ends in show. A newer request or a drive that takes too long returns kNext.
Preview::Impl::Way Preview::Impl::work() {
    // The field numbers below are counted from this base.
    const uint32_t b = version.boot_offset;
    const uint8_t vf1 = req_look.vf1_model;
    // Items and colours play no part in the match, because the looks are applied again before each
    // field.
    bool matched = !loading_snapshot.empty() && loading_fighter == req_fighter && loading_costume == req_costume &&
                   loading_vf1 == vf1;
    // 4.1: colours only.
    if (matched && settle_fields >= 160 && !ready_snapshot.empty() && worn_stage == stage_now &&
        looks::look_equal(colourless(req_look), colourless(worn_look))) {
        bool slow = false;
        for (int k = 0; k < 4; ++k)
            if (plain(req_look, k) != plain(worn_look, k) &&
                slow_parts.count(req_fighter * 8 + (req_costume != 0) * 4 + k))
                slow = true;
        // A refused shortcut falls through to the start below, where the loading snapshot still
        // matches.
        if (!slow && colour_shortcut()) {
            load_failures = 0;
            read_item_lists();
            return show();
        }
    }
    // 4.2: the start.
    t0 = machine->now_ns();
    ShortWay& s = short_way[req_costume != 0];
    // Costume 0 is chosen with 0x200 alone, any other with 0x8200.
    const uint32_t select_word = kP + (req_costume != 0 ? kStart : 0);
    bool is_short = false;
    set_looks(req_look);
    if (matched) {
        load(loading_snapshot);
        field_count = loading_field;
    } else {
        bool grafted = false;
        // Ten fields from the title, 930 to 939 past the base, produce the select screen's RAM for
        // this fighter, which is then grafted into the kept loading.
        if (s.valid && s.vf1 == vf1) {
            load(title_snapshot);
            field_count = b + 930;
            while (field_count < b + 940) {
                check_stop();
                write_choice();
                apply_looks();
                run_field(field_count >= b + 936 && field_count <= b + 939 ? select_word : 0);
            }
            std::vector<uint8_t> snap;
            if (transplant_ram(s, machine->ram(), snap)) {
                load(snap);
                field_count = loading_field = s.loading_field;
                machine->save(loading_snapshot);
                // The settled state and its length belonged to the former loading and are measured
                // anew in the loop below.
                settled_snapshot.clear();
                settle_fields = 0;
                loading_fighter = req_fighter;
                loading_costume = req_costume;
                loading_vf1 = vf1;
                is_short = grafted = true;
            }
        }
        // A failed graft has already moved the machine on, so the title is loaded again. The empty
        // loading snapshot tells the loop to save a new one.
        if (!grafted) {
            load(title_snapshot);
            field_count = b + 930;
            loading_snapshot.clear();
            settled_snapshot.clear();
        }
    }
    const bool quick = matched || is_short;
    // While this is false, a scene 9 is not yet the requested fight: the loop presses through it
    // and turns eager once it is over.
    bool eager = quick || !version.final_tuned;
    bool seen_fight = false;
    // 5: driving to Ready.
    for (;;) {
        const uint32_t scene = machine->scene();
        if (scene == 9 && field_count >= b + 946 && eager) {
            // A loading that ends straight in the fight has ended here.
            if (!loading_snapshot.empty() && settle_fields == 0 && field_count > loading_field)
                settle_fields = std::max<uint32_t>(field_count - loading_field, 160);
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stop)
                return Way::kStop;
            if (request != taken)
                return Way::kNext;
        }
        // From the title's 930 this allows 4000 fields. State 4 reports the failure, and dropping
        // the snapshots makes the next request start from the title again.
        if (field_count > b + 4930) {
            owner->state.exchange(4);
            loading_snapshot.clear();
            settled_snapshot.clear();
            return Way::kNext;
        }
        // This is exactly the point where colour_shortcut's runs end, so saving here spares it the
        // first of them.
        if (quick && settle_fields >= 160 && field_count == loading_field + settle_fields) {
            machine->save(settled_snapshot);
            settled_look = req_look;
            settled_stage = stage_now;
        }
        if (field_count <= b + 944)
            write_choice();
        bool watch = false, pulse = false;
        if (field_count > b + 946) {
            if (!eager && scene == 9) {
                seen_fight = true;
                pulse = true;
            } else if (eager || seen_fight) {
                watch = true;
                if (loading_snapshot.empty() && scene == 0) {
                    // The snapshot and its field number must be stored before the bookkeeping,
                    // which reads both.
                    machine->save(loading_snapshot);
                    loading_field = field_count;
                    short_way_bookkeeping();
                    settle_fields = 0;
                    loading_fighter = req_fighter;
                    loading_costume = req_costume;
                    loading_vf1 = vf1;
                } else if (!loading_snapshot.empty() && settle_fields == 0 && field_count > loading_field &&
                           scene != 0) {
                    // Never below 160: a scene change 120 fields after the loading gives 160, one
                    // after 300 gives 300.
                    settle_fields = std::max<uint32_t>(field_count - loading_field, 160);
                }
                // With base 0 the scene word is written on each field spent in scene 5; otherwise
                // a single write is made on the second such field in a row.
                if (scene == 5) {
                    if (b == 0) {
                        const uint32_t six = 6;
                        machine->poke(version.scene_word, &six, 4);
                    } else if (++scene5_count == 2 && version.word_a) {
                        const uint32_t one = 1;
                        machine->poke(version.word_a, &one, 4);
                    }
                }
                eager = true;
            }
        }
        if (scene != 5)
            scene5_count = 0;
        apply_looks();
        if (field_count > b + 946)
            write_stage();
        uint32_t in = field_count >= b + 936 && field_count <= b + 939 ? select_word : 0;
        if (watch && scene == 7)
            in = kStart;
        // Pressed for four fields and released for four, since bit 2 of the count flips every four
        // fields.
        if (seen_fight && pulse && (field_count & 4) == 0)
            in = kP;
        run_field(in);
        // Taken at the same field where the short way stops its run from the title, so the two RAM
        // images can be set against each other.
        if (!quick && field_count == b + 940 && !s.valid && !s.refused)
            copy_ram(select_ram, machine->ram());
    }
    // 5.10: Ready.
    for (int i = 0; i < 45 && machine->scene() == 9; ++i) {
        // Up to 45 fields run with the camera already aimed, so the ready snapshot holds that
        // view; leaving the fight ends them early.
        check_stop();
        apply_looks();
        write_stage();
        aim_camera();
        run_field(0);
    }
    machine->save(ready_snapshot);
    load_failures = 0;
    if (test_log)
        std::fprintf(stderr, "(test) preview: to Ready%s in %.2f s\n",
                     is_short ? " the short way" : matched ? " from the loading" : "",
                     static_cast<double>(machine->now_ns() - t0) / 1e9);
    ready_field = field_count;
    worn_look = req_look;
    worn_stage = stage_now;
    read_item_lists();
    return show();
}

}  // namespace vf4preview
