// The customise page's state and the edits its rows make to the looks store.
#include <algorithm>
#include <cstdio>

#include "ui/customise/page.h"
#include "ui/customise/page_texts.h"
#include "ui/tr.h"

namespace customise {

// Keeps which profile, fighter, costume and category the page stands on, and turns a chosen cell
// into a change of the stored look. An edit copies the look with current_look, alters the copy in
// put_choice, stores it with write_back, then tells the host and shows the result. Showing ends in
// apply_look, which filters the look by the fighter's record and skips one equal to the last it
// handed on. The view code reads the same variables. host.looks must be set, since slot_look
// follows it unchecked.
int32_t profile = 0;
int32_t category = 0;
uint8_t costume = 0;
int32_t fighter_pos = 0;
int32_t trying = -1;
std::string pasteboard;
std::mt19937 rng;

namespace {

bool rng_seeded = false;

// What apply_look handed on last, for the whole process.
struct Last {
    int32_t fighter = -1;
    // The page's costume is unsigned, so -1 matches none and the first apply_look goes through.
    int32_t costume = -1;
    naomi2::Vf4Look look;
    uint64_t generation = 0;
} last;

// Copies the fields a costume has for itself. vf1_model and moves are left out because both
// costumes share them.
void copy_part(naomi2::Vf4LookCostume& to, const naomi2::Vf4Look& from) {
    std::copy(std::begin(from.items), std::end(from.items), to.items);
    std::copy(std::begin(from.colours), std::end(from.colours), to.colours);
    to.hair = from.hair;
    to.eyes = from.eyes;
    std::copy(std::begin(from.own_rgb), std::end(from.own_rgb), to.own_rgb);
    to.hair_rgb = from.hair_rgb;
    to.eye_rgb = from.eye_rgb;
}

void copy_part(naomi2::Vf4Look& to, const naomi2::Vf4LookCostume& from) {
    std::copy(std::begin(from.items), std::end(from.items), to.items);
    std::copy(std::begin(from.colours), std::end(from.colours), to.colours);
    to.hair = from.hair;
    to.eyes = from.eyes;
    std::copy(std::begin(from.own_rgb), std::end(from.own_rgb), to.own_rgb);
    to.hair_rgb = from.hair_rgb;
    to.eye_rgb = from.eye_rgb;
}

void toast(Host& host, const std::string& text, double seconds) {
    if (host.menu)
        host.menu->toast(text, seconds);
}

void changed(Host& host) {
    if (host.changed)
        host.changed();
}

}  // namespace

void seed_rng(uint32_t seed) {
    rng.seed(seed);
    rng_seeded = true;
}

uint32_t draw_rng() {
    // Without an earlier seed_rng the first draw seeds itself; seeding first with a fixed number
    // gives a repeatable sequence.
    if (!rng_seeded)
        seed_rng(std::random_device{}());
    return static_cast<uint32_t>(rng());
}

int32_t page_fighter() { return fighter_order[std::clamp(fighter_pos, 0, 14)]; }

int32_t category_count(const Host& host) { return host.has_moves ? 7 : 5 + (host.has_hair_eyes ? 1 : 0); }

// Returns a reference into the store, so writing through it changes the slot at once. An active
// number above 5 is read as 5.
naomi2::Vf4Look& slot_look(Host& host) {
    looks::Profile& p = host.looks->profiles[static_cast<size_t>(profile & 3)];
    const int f = page_fighter();
    return p.slots[static_cast<size_t>(f)][std::min<size_t>(p.active[static_cast<size_t>(f)], 5)].look;
}

const naomi2::Vf4Look& slot_look(const Host& host) { return slot_look(const_cast<Host&>(host)); }

naomi2::Vf4Look current_look(const Host& host) {
    naomi2::Vf4Look c = slot_look(host);
    // Costume 1 without its own part shows costume 0's fields. With one, b is laid over the main
    // fields, so callers read one place for both costumes.
    if (costume == 1 && c.b_own == 1)
        copy_part(c, c.b);
    return c;
}

naomi2::Vf4Look single_costume(const naomi2::Vf4Look& current) {
    naomi2::Vf4Look s = current;
    s.b_own = 0;
    s.b = {};
    return s;
}

naomi2::Vf4Look shown_look(const Host& host) { return single_costume(current_look(host)); }

void write_back(Host& host, const naomi2::Vf4Look& current) {
    naomi2::Vf4Look& l = slot_look(host);
    l.vf1_model = current.vf1_model;
    l.moves = current.moves;
    // The first edit of costume 1 stores everything it was showing in b and sets b_own, so later
    // edits of costume 0 no longer reach it.
    if (costume == 1) {
        copy_part(l.b, current);
        l.b_own = 1;
    } else {
        naomi2::Vf4LookCostume part;
        copy_part(part, current);
        copy_part(l, part);
    }
}

const unlocks::Fighter* page_record(const Host& host) {
    return host.unlocks ? host.unlocks(profile, page_fighter()) : nullptr;
}

bool items_open(const Host& host) { return host.all_items_open && host.all_items_open(); }

int32_t page_rank(const Host& host) {
    const unlocks::Fighter* r = page_record(host);
    return r ? unlocks::rank_from_points(r->points) : -1;
}

bool choice_exists(const Host& host, int32_t cat, int32_t cell) {
    if (cell < 0 || cell >= kCells)
        return false;
    if (cat >= 0 && cat <= 3) {
        if (!host.has_items)
            return cell == 0;
        const size_t n = host.item_list ? host.item_list(page_fighter(), cat).size() : 0;
        return cell < static_cast<int32_t>(std::min<size_t>(n, kMaxItems)) + 1;
    }
    if (cat == 4) {
        // Colour cells run in rows of 21: cell 45 is part 2, choice 3. The choice just past the
        // colours is the own colour.
        const int32_t choice = cell % 21;
        return choice < host.colour_count || (choice == host.colour_count && host.has_rgb);
    }
    if (cat == 5)
        return (cell >= 0 && cell <= 2) || (cell >= 16 && cell <= 19) ||
               ((cell == 3 || cell == 20) && host.has_hair_eye_rgb);
    if (cat == 6)
        return cell < 4 && host.has_moves;
    return false;
}

bool is_locked_choice(const Host& host, int32_t cat, int32_t cell) {
    if (items_open(host))
        return false;
    const unlocks::Fighter* r = page_record(host);
    if (!r)
        return false;
    if (cat >= 0 && cat <= 3 && host.has_items && cell >= 1) {
        const std::vector<unsigned char> list = host.item_list ? host.item_list(page_fighter(), cat)
                                                               : std::vector<unsigned char>{};
        if (cell > static_cast<int32_t>(list.size()))
            return false;
        return !unlocks::has_item(*r, list[static_cast<size_t>(cell - 1)]);
    }
    // Odd cells are the second option of each move and need rank 9; the first option is open at
    // any rank.
    if (cat == 6)
        return (cell & 1) && unlocks::rank_from_points(r->points) < 9;
    return false;
}

bool vf1_locked(const Host& host) {
    // page_rank gives -1 without a record, which would count as below 10, so the record is tested
    // first.
    return !items_open(host) && page_record(host) && page_rank(host) < 10;
}

bool vf1_in_use(const Host& host) {
    return host.has_vf1 && (current_look(host).vf1_model & 1) && !vf1_locked(host);
}

// Changes the given look alone; storing and showing are the caller's part. Own colour cells change
// nothing here, as put_on_cell sends them to edit_own_colour.
void put_choice(const Host& host, naomi2::Vf4Look& l, int32_t cat, int32_t cell) {
    if (cat >= 0 && cat <= 3) {
        uint8_t item = 0;
        if (host.has_items && host.item_list) {
            const std::vector<unsigned char> list = host.item_list(page_fighter(), cat);
            if (cell >= 1 && cell <= static_cast<int32_t>(list.size()))
                item = list[static_cast<size_t>(cell - 1)];
        }
        l.items[cat] = item;
    } else if (cat == 4) {
        const int32_t part = cell / 21, choice = cell % 21;
        if (choice == host.colour_count || part > 3)
            return;
        l.colours[part] = static_cast<uint8_t>(choice);
        // An own colour other than 0 wins over the choice, so it must go or the new choice would
        // not count as worn.
        l.own_rgb[part] = 0;
    } else if (cat == 5) {
        if (cell >= 0 && cell <= 2) {
            l.hair = static_cast<uint8_t>(cell);
            l.hair_rgb = 0;
        } else if (cell >= 16 && cell <= 19) {
            l.eyes = static_cast<uint8_t>(cell - 16);
            l.eye_rgb = 0;
        }
    } else if (cat == 6) {
        const int bit = (cell / 2) & 1;
        // Each move has one bit: cell 3 sets bit 1, cell 2 clears it, and the other move's bit is
        // kept.
        l.moves = static_cast<uint8_t>((l.moves & ~(1u << bit)) | ((cell % 2) << bit));
    }
}

void apply_choice(Host& host, int32_t cat, int32_t cell) {
    naomi2::Vf4Look l = current_look(host);
    put_choice(host, l, cat, cell);
    // Must come before show, which reads the look back from the store.
    write_back(host, l);
    changed(host);
    show(host);
}

// Goes back to the first choice of the cell's own row: colour cell 50 gives 42, move cell 3 gives
// 2, eye cell 18 gives 16. Those first choices are never locked, so there is no lock test.
void remove_choice(Host& host, int32_t cell) {
    int32_t base = 0;
    if (category == 4)
        base = cell - cell % 21;
    else if (category == 6)
        base = cell & ~1;
    else if (category == 5)
        base = cell < 16 ? 0 : 16;
    apply_choice(host, category, base);
}

void put_on_cell(Host& host, int32_t cell) {
    if (category == 4 && cell % 21 == host.colour_count) {
        edit_own_colour(host, cell / 21);
        return;
    }
    if (category == 5 && (cell == 3 || cell == 20)) {
        edit_own_colour(host, cell == 3 ? 5 : 4);
        return;
    }
    if (is_locked_choice(host, category, cell)) {
        if (category == 6)
            toast(host, tr::format(tr::text{text_id::CU_FROM_RANK}, {{"rank", unlocks::rank_name(9)}}), 2.0);
        else
            toast(host, tr::str(tr::text{text_id::CU_LOCKED}), 2.0);
        return;
    }
    apply_choice(host, category, cell);
    refresh(host);
}

void show(Host& host) { apply_look(host, shown_look(host)); }

void refresh(Host& host) {
    if (host.menu && host.menu->is_open())
        host.menu->refresh();
}

void step_fighter(Host& host, int32_t delta) {
    // The second % handles a negative step: from 0, a delta of -1 gives -1, then 14.
    fighter_pos = ((fighter_pos + delta) % 15 + 15) % 15;
    trying = -1;
    show(host);
    refresh(host);
}

void step_stage(Host& host, int32_t delta) {
    if (host.stages.empty())
        return;
    const int32_t n = static_cast<int32_t>(host.stages.size());
    int32_t i = 0;
    for (int32_t k = 0; k < n; ++k)
        if (host.stages[static_cast<size_t>(k)] == host.stage) {
            i = k;
            break;
        }
    // With five stages, -1 from entry 0 gives entry 4. A stage missing from the list counts as
    // entry 0.
    host.stage = host.stages[static_cast<size_t>((n + (i + delta) % n) % n)];
    if (host.set_stage)
        host.set_stage(host.stage);
    refresh(host);
}

void step_profile(Host& host, int32_t delta) {
    profile = (profile + delta) & 3;
    trying = -1;
    show(host);
    refresh(host);
}

void choose_slot(Host& host, int32_t slot) {
    host.looks->profiles[static_cast<size_t>(profile)].active[static_cast<size_t>(page_fighter())] =
        static_cast<uint8_t>(std::clamp(slot, 0, 5));
    changed(host);
    trying = -1;
    show(host);
    refresh(host);
}

void toggle_vf1(Host& host) {
    if (!host.has_vf1)
        return;
    if (vf1_locked(host)) {
        toast(host, tr::format(tr::text{text_id::CU_FROM_RANK}, {{"rank", tr::str(tr::text{tr::UN_DAN_1})}}), 2.0);
        return;
    }
    naomi2::Vf4Look& l = slot_look(host);
    l.vf1_model ^= 1;
    // Once the VF1 model is in use the page moves to the moves category, or to category 0 when
    // there are no moves.
    const int32_t n = category_count(host);
    if (category < 0 || category >= n)
        category = host.has_moves ? 6 : 0;
    else if (category != 6 && vf1_in_use(host))
        category = host.has_moves ? 6 : 0;
    changed(host);
    trying = -1;
    show(host);
    refresh(host);
}

// Empties the memory of the last look, so the next apply_look calls show_look even for the same
// look.
void forget_shown_look() { last = Last{}; }

void apply_look(Host& host, const naomi2::Vf4Look& look) {
    // The comparison below uses the filtered look, so a newly earned item is shown although the
    // stored look has not changed.
    naomi2::Vf4Look filtered = look;
    const unlocks::Fighter* r = items_open(host) ? nullptr : page_record(host);
    if (r)
        filtered = unlocks::check_look_unlocks(look, *r);
    // A new swatch generation matters just to looks with an own colour; others are not shown again
    // for it.
    bool own = filtered.hair_rgb != 0 || filtered.eye_rgb != 0;
    for (uint32_t v : filtered.own_rgb)
        own = own || v != 0;
    const uint64_t generation = naomi2::swatch_generation.load();
    if (page_fighter() == last.fighter && costume == last.costume && looks::look_equal(last.look, filtered) &&
        (!own || generation == last.generation))
        return;
    // Recorded before the call, so a show_look that comes back here with the same look returns at
    // once.
    last.fighter = page_fighter();
    last.costume = costume;
    last.look = filtered;
    last.generation = generation;
    if (host.show_look)
        host.show_look(last.fighter, last.costume, filtered);
}

std::string colour_hex(uint32_t value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", value & 0xFFFFFFu);
    return buf;
}

}  // namespace customise
