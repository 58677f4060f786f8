// The customise page's larger actions: random looks, own colours, names,
// the Options page with copying, clearing and share codes, and opening.
#include <cstdlib>
#include <cstring>

#include "net/vf4/look_code.h"
#include "ui/customise/page.h"
#include "ui/customise/page_texts.h"
#include "ui/entry/text_pages.h"
#include "ui/tr.h"

namespace customise {

namespace {

// Carries out the page's larger actions and builds the menu pages that start them. An edit follows
// one path: take the current look or a slot, change it in the looks store, call changed to tell
// the host, then show to bring the page and preview up to date. make_page wires the fixed row
// numbers to these actions and to the input, render and picture callbacks. The callbacks keep
// plain pointers to the Host, the menu and the store's entries, so those have to outlive the
// pages.
void toast(Host& host, const std::string& text, double seconds) {
    if (host.menu)
        host.menu->toast(text, seconds);
}

void changed(Host& host) {
    if (host.changed)
        host.changed();
}

std::string text(uint16_t id) { return tr::str(tr::text{id}); }

ui::menu_item option_row(uint16_t label, uint16_t help) {
    ui::menu_item it;
    it.label = text(label);
    it.help = text(help);
    it.key = std::string(tr::text{label}.key());
    return it;
}

// Only the variable's presence counts; an empty value turns the private pasteboard on too.
bool hidden_clipboard() { return std::getenv("OMBREL_HIDDEN") != nullptr; }

// A stored active index above 5 is read as the last slot, and the mask keeps the profile in 0 to
// 3.
looks::Slot& active_slot(Host& host) {
    looks::Profile& p = host.looks->profiles[static_cast<size_t>(profile & 3)];
    const size_t f = static_cast<size_t>(page_fighter());
    return p.slots[f][std::min<size_t>(p.active[f], 5)];
}

}  // namespace

void random_look(Host& host) {
    naomi2::Vf4Look l = current_look(host);
    // Null means no filter, either because the items are open or because there is no record to go
    // by.
    const unlocks::Fighter* r = items_open(host) ? nullptr : page_record(host);
    for (int p = 0; p < 4; ++p) {
        std::vector<unsigned char> list;
        if (host.has_items && host.item_list)
            list = host.item_list(page_fighter(), p);
        // Locked items leave the list before the draw, so the draw need not be repeated.
        if (r)
            std::erase_if(list, [r](unsigned char item) { return !unlocks::has_item(*r, item); });
        l.items[p] = 0;
        // Two draws in three put an item on and the third leaves the place empty. The empty test
        // also keeps the modulo below from dividing by zero.
        if (!list.empty() && draw_rng() % 3 != 0)
            l.items[p] = list[draw_rng() % list.size()];
    }
    for (uint8_t& c : l.colours)
        c = host.colour_count > 0 ? static_cast<uint8_t>(draw_rng() % static_cast<uint32_t>(host.colour_count)) : 0;
    if (host.has_hair_eyes) {
        l.hair = static_cast<uint8_t>(draw_rng() % 3);
        l.eyes = static_cast<uint8_t>(draw_rng() & 3);
    } else {
        l.hair = l.eyes = 0;
    }
    // Zero stands for no own colour, so the looks drawn here use the numbered colours alone.
    for (uint32_t& v : l.own_rgb)
        v = 0;
    l.hair_rgb = l.eye_rgb = 0;
    if (host.has_moves) {
        // With a record and closed items, moves are drawn only from rank 9; below that they go
        // back to 0. A host without moves leaves them as they were.
        const bool open = items_open(host) || !page_record(host) || page_rank(host) >= 9;
        l.moves = open ? static_cast<uint8_t>(draw_rng() & 3) : 0;
    }
    write_back(host, l);
    changed(host);
    // Ends any try-on, so the picture shows the new look and not the cell under the selection laid
    // over it.
    trying = -1;
    show(host);
}

bool own_colour_check(Host& host, int32_t part, const std::string& typed, std::string& problem) {
    if (typed.size() != 6) {
        problem = text(text_id::CU_HEX_SIX);
        return false;
    }
    // The bit above the 24 colour bits marks the colour as set: 000000 is stored as 0x1000000,
    // which differs from the 0 that means none.
    const uint32_t own = (static_cast<uint32_t>(std::strtoul(typed.c_str(), nullptr, 16)) & 0xFFFFFFu) | 0x1000000u;
    naomi2::Vf4Look l = current_look(host);
    if (part >= 0 && part <= 3) {
        // The part's numbered colour is set to 1 together with its own colour; eyes and hair below
        // do the same.
        l.own_rgb[part] = own;
        l.colours[part] = 1;
    } else if (part == 4) {
        l.eye_rgb = own;
        l.eyes = 1;
    } else if (part == 5) {
        l.hair_rgb = own;
        l.hair = 1;
    }
    write_back(host, l);
    changed(host);
    show(host);
    return true;
}

void edit_own_colour(Host& host, int32_t part) {
    if (!host.menu)
        return;
    // Read when the entry opens, to offer the present own colour as the starting text, or an empty
    // field when none is set.
    const naomi2::Vf4Look l = current_look(host);
    const uint32_t own = part <= 3 ? l.own_rgb[part & 3] : part == 4 ? l.eye_rgb : l.hair_rgb;
    Host* h = &host;
    host.menu->push(online_menu::hex_page(*host.menu, text(text_id::CU_CUSTOM_TITLE), text(text_id::CU_CUSTOM_SUB),
                                          own ? colour_hex(own) : std::string(),
                                          [h, part](const std::string& typed, std::string& problem) {
                                              return own_colour_check(*h, part, typed, problem);
                                          }));
}

// Copies the active slot into the next free one and makes that active. No slot in use is
// overwritten.
void copy_to_next(Host& host) {
    looks::Profile& p = host.looks->profiles[static_cast<size_t>(profile & 3)];
    const size_t f = static_cast<size_t>(page_fighter());
    const int active = std::min<int>(p.active[f], 5);
    for (int k = 1; k <= 5; ++k) {
        // Goes round from the active slot: from 4 it tries 5, 0, 1, 2 and 3, and not 4 itself.
        const int s = (active + k) % 6;
        looks::Slot& to = p.slots[f][static_cast<size_t>(s)];
        // A slot is free only without a name and with a default look, so a named but otherwise
        // plain slot is kept.
        if (!to.name.empty() || !looks::look_equal(to.look, naomi2::Vf4Look{}))
            continue;
        // The whole slot is assigned, so the name goes along with the look.
        to = p.slots[f][static_cast<size_t>(active)];
        p.active[f] = static_cast<uint8_t>(s);
        changed(host);
        trying = -1;
        show(host);
        toast(host, tr::format(tr::text{text_id::CU_COPIED_TO}, {{"n", std::to_string(s + 1)}}), 2.0);
        return;
    }
    // Reached when none of the other five is free; the store has not been touched.
    toast(host, text(text_id::CU_LOOKS_FULL), 2.0);
}

void clear_slot(Host& host) {
    looks::Slot& s = active_slot(host);
    // The slot stays active and, without name or look, counts as free for copy_to_next.
    s.name.clear();
    s.look = naomi2::Vf4Look{};
    changed(host);
    trying = -1;
    show(host);
}

void share_code(Host& host) {
    // The fighter's number goes into the code, so that pasting can turn the page to the same
    // fighter.
    const std::string code = vf4net::look_code_encode(page_fighter(), shown_look(host));
    if (hidden_clipboard())
        pasteboard = code;
    else
        SDL_SetClipboardText(code.c_str());
    toast(host, tr::format(tr::text{text_id::CU_CODE_COPIED}, {{"code", code}}), 4.0);
}

void paste_code(Host& host) {
    std::string clip;
    if (hidden_clipboard()) {
        clip = pasteboard;
    } else if (char* c = SDL_GetClipboardText()) {
        clip = c;
        // SDL allocates this text for the caller, so it is freed once clip holds its own copy.
        SDL_free(c);
    }
    int fighter = -1;
    naomi2::Vf4Look code;
    int pos = -1;
    // A code for a fighter the page does not offer, such as 13, leaves pos at -1 and is refused
    // like an unreadable one, before anything has changed.
    if (vf4net::look_code_decode(clip, fighter, code))
        for (int i = 0; i < 15; ++i)
            if (fighter_order[i] == fighter)
                pos = i;
    if (pos < 0) {
        toast(host, text(text_id::CU_CODE_BAD), 3.0);
        return;
    }
    // Set first, so that current_look and write_back below work on the code's fighter and not on
    // the one shown before.
    fighter_pos = pos;
    // Starts from the slot's own look, so a field not copied below keeps its value.
    naomi2::Vf4Look l = current_look(host);
    l.vf1_model = code.vf1_model;
    l.moves = code.moves;
    std::memcpy(l.items, code.items, sizeof l.items);
    std::memcpy(l.colours, code.colours, sizeof l.colours);
    l.hair = code.hair;
    l.eyes = code.eyes;
    std::memcpy(l.own_rgb, code.own_rgb, sizeof l.own_rgb);
    l.hair_rgb = code.hair_rgb;
    l.eye_rgb = code.eye_rgb;
    write_back(host, l);
    changed(host);
    trying = -1;
    show(host);
    toast(host, tr::format(tr::text{text_id::CU_CODE_PASTED}, {{"fighter", unlocks::fighter_name(fighter)}}), 3.0);
}

ui::menu_page options_page(Host& host) {
    ui::menu_page p;
    p.title = text(text_id::CU_OPTIONS);
    Host* h = &host;
    ui::game_menu* menu = host.menu;
    auto add = [&](uint16_t label, uint16_t help, std::function<void()> work) {
        ui::menu_item it = option_row(label, help);
        it.action = [menu, work] {
            // The Options page is closed before the work runs, so the name entry that Rename
            // pushes opens over the customise page.
            menu->back();
            work();
        };
        p.rows.push_back(std::move(it));
    };
    add(text_id::CU_RENAME, text_id::CU_RENAME_HELP, [h, menu] {
        // The slot is fixed when Rename is chosen, and the typed name goes to that one. An empty
        // name is accepted, which leaves the slot unnamed.
        looks::Slot* slot = &active_slot(*h);
        menu->push(online_menu::text_page(*menu, text(text_id::CU_NAME_LOOK), text(text_id::CU_NAME_SUB), slot->name,
                                          12, [h, slot](const std::string& typed, std::string&) {
                                              slot->name = typed;
                                              changed(*h);
                                              return true;
                                          }));
    });
    add(text_id::CU_COPY_NEXT, text_id::CU_COPY_HELP, [h] { copy_to_next(*h); });
    add(text_id::CU_SHARE, text_id::CU_SHARE_HELP, [h] { share_code(*h); });
    add(text_id::CU_PASTE, text_id::CU_PASTE_HELP, [h] { paste_code(*h); });
    add(text_id::CU_CLEAR, text_id::CU_CLEAR_HELP, [h] { clear_slot(*h); });
    ui::menu_item back = option_row(tr::BACK, tr::BACK_HELP);
    back.action = [menu] { menu->back(); };
    p.rows.push_back(std::move(back));
    return p;
}

void rename_profile(Host& host) {
    if (!host.menu)
        return;
    Host* h = &host;
    looks::Profile* p = &host.looks->profiles[static_cast<size_t>(profile & 3)];
    host.menu->push(online_menu::text_page(*host.menu, text(text_id::CU_NAME_PROFILE), text(text_id::CU_NAME_SUB),
                                           p->name, 12, [h, p](const std::string& typed, std::string& problem) {
                                               // Unlike a slot, a profile has to keep a name, so an
                                               // empty entry is refused with a message and stays
                                               // open for another try.
                                               if (typed.empty()) {
                                                   problem = text(text_id::NAME_NEEDS);
                                                   return false;
                                               }
                                               p->name = typed;
                                               changed(*h);
                                               return true;
                                           }));
}

ui::menu_page make_page(Host& host) {
    Host* h = &host;
    // The page opens on player 1's profile, forced into 0 to 3 before it is used as an index.
    profile = std::clamp(host.looks->player1, 0, 3);
    // The category outlives the page, and the host may offer fewer now: category 6 with a count of
    // 6 falls back to 0.
    if (category >= category_count(host))
        category = 0;
    ui::menu_page p;
    p.title = text(text_id::G_CUSTOMISE);
    p.wide = true;
    // The number of rows is the same for every game. The input code relies on these positions:
    // tabs at 2 to 8, slots from 12, cells from 19.
    p.rows.resize(kRows);
    for (int r = 0; r <= 1; ++r)
        p.rows[static_cast<size_t>(r)].action = [h, r] {
            costume = static_cast<uint8_t>(r);
            trying = -1;
            show(*h);
            refresh(*h);
        };
    for (int c = 0; c <= 6; ++c)
        p.rows[static_cast<size_t>(2 + c)].action = [h, c] {
            category = c;
            refresh(*h);
        };
    p.rows[9].action = [h] { step_fighter(*h, -1); };
    p.rows[10].action = [h] { step_fighter(*h, +1); };
    p.rows[11].action = [h] { rename_profile(*h); };
    // Row 11 does two things: choosing it renames the profile, and a change left or right steps to
    // another.
    p.rows[11].change = [h](int d) { step_profile(*h, d); };
    for (int s = 0; s < 6; ++s)
        p.rows[static_cast<size_t>(12 + s)].action = [h, s] { choose_slot(*h, s); };
    p.rows[18].action = [h] {
        // Options is built when opened, so its actions take the menu the host has at that moment.
        if (h->menu)
            h->menu->push(options_page(*h));
    };
    for (int cell = 0; cell < kCells; ++cell) {
        ui::menu_item& it = p.rows[static_cast<size_t>(kFirstCell + cell)];
        // Cell numbers start at 0 at kFirstCell, so row 19 is cell 0 and row 102 is cell 83.
        it.action = [h, cell] { put_on_cell(*h, cell); };
        it.clear = [h, cell] {
            remove_choice(*h, cell);
            refresh(*h);
        };
    }
    p.rows[kVf1Row].action = [h] { toggle_vf1(*h); };
    p.rows[kStageRow].action = [h] { step_stage(*h, +1); };
    p.rows[kStageRow].change = [h](int d) { step_stage(*h, d); };
    p.render = [h](int selected, bool pad) { return page_html(*h, selected, pad); };
    p.on_event = [h](const SDL_Event& e) { return on_event(*h, e); };
    p.on_select = [h](int row) { on_select(*h, row); };
    p.picture = [h](SDL_Renderer* r, const SDL_Rect& box) {
        on_picture(*h, r, SDL_FRect{float(box.x), float(box.y), float(box.w), float(box.h)});
    };
    p.selection = category + 2;
    // Without this an unchanged look would not be sent again on reopening, since apply_look passes
    // on changes only.
    forget_shown_look();
    trying = -1;
    show(host);
    // Comes after the category has been corrected, because the first preset is chosen from it.
    place_camera(host);
    return p;
}

void page(Host& host) {
    // make_page reads the looks store straight away and its actions use the menu, so without
    // either the page does not open.
    if (!host.menu || !host.looks)
        return;
    host.menu->push(make_page(host));
}

}  // namespace customise
