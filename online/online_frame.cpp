// The main loop's online glue (see online_frame.h).
#include "online/online_frame.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "game/vf4.h"
#include "online/online.h"
#include "online/online_text.h"

namespace {

void log_line(OnlineFrameContext& c, const std::string& line) {
    if (c.log)
        c.log(line);
    else
        std::fprintf(stderr, "%s", line.c_str());
}

// False whenever no online page callback is set, so the title comparison further on cannot match
// an unset page. The stack count is checked before the top title is asked for.
bool online_on_top(OnlineFrameContext& c, const std::string& title) {
    return c.online_page && c.menu->is_open() && c.menu->stack_count() > 0 && c.menu->top_title() == title;
}

// The online page's title, as the page builds it: a page is built once to
// learn it and kept for the next build.
std::string online_title(OnlineFrameContext& c) {
    // Both statics last for the whole program run. A call made before the page callback exists
    // returns an empty title and leaves known false, so a later call tries again.
    static std::string title;
    static bool known = false;
    if (!known && c.online_page) {
        title = c.online_page().title;
        known = true;
    }
    return title;
}

ui::menu_page build_online_page(OnlineFrameContext& c, bool on_its_own) {
    // The flag is up only while the page callback runs, which lets the builder tell a page that
    // opens by itself from one that replaces a page already showing.
    c.state.online_page_auto = on_its_own;
    ui::menu_page p = c.online_page();
    c.state.online_page_auto = false;
    return p;
}

// With no online page yet, the pause menu opens on its root page.
void open_online_over_root(OnlineFrameContext& c, bool on_its_own) {
    c.menu->open(c.root_page());
    if (!c.online_page)
        return;
    // The row is selected while the root page is still on top; after the push the selection would
    // go to the online page.
    c.menu->select_key("online");
    c.menu->push(build_online_page(c, on_its_own));
}

void hide_three(OnlineFrameContext& c) { c.menu->show_waiting_card({}, {}, {}); }

// Called by drive_online_frame in two cases outside a Rooms 2 room: a running match or watch has
// ended, or the backup is still swapped with nothing running or starting. Both take the board back
// under one hold; only the first writes the log line.
void end_of_match(OnlineFrameContext& c) {
    Online& o = *c.online;
    OnlineEndOfMatch& e = c.end;
    // The hold waits for the game's thread, and the release comes after the board has been
    // rewritten and reset, so the thread does not run the board halfway through.
    c.hold();
    bool ran;
    if (*c.online_running) {
        log_line(c, "online: the match ended; back to playing alone\n");
        ran = true;
    } else {
        // With no match running, a swapped backup alone decides whether the board is reset and the
        // pause menu opened.
        ran = *c.backup_swapped;
    }
    *c.online_running = false;
    if (e.shape_override)
        *e.shape_override = -1;
    // The setting counts from 1 and the mode from 0: shape 1 stores 0, shape 4 stores 3, larger
    // values stay at 3, and a shape below 1 stores 4.
    if (e.widescreen_mode)
        e.widescreen_mode->store(e.screen_shape < 1 ? 4 : std::min(e.screen_shape - 1, 3));
    hide_three(c);
    c.menu->show_prompt({}, {}, {});
    // Zero means no banner time was set and is left alone; otherwise moving the end to the present
    // tick takes the banner down.
    if (c.menu->vs_banner_end() != 0)
        c.menu->set_vs_banner_end(c.ticks());
    c.menu->set_net_line({});
    if ((ran || *c.backup_swapped) && e.board) {
        naomi2::Board& b = *e.board;
        if (*c.backup_swapped) {
            if (e.saved_eeprom)
                std::memcpy(b.maple.eeprom, e.saved_eeprom, 128);
            // The size must match exactly, as the copy reads a full kSramBytes from the saved
            // vector.
            if (e.saved_sram && e.saved_sram->size() == naomi2::Board::kSramBytes)
                std::memcpy(b.sram, e.saved_sram->data(), naomi2::Board::kSramBytes);
            *c.backup_swapped = false;
        }
        // Both memories are copied out before the reset and written back after it, so their
        // contents survive whatever the reset does to them.
        std::uint8_t eeprom[128];
        std::memcpy(eeprom, b.maple.eeprom, sizeof eeprom);
        std::vector<std::uint8_t> sram(b.sram, b.sram + naomi2::Board::kSramBytes);
        if (e.clock)
            b.aica.clock_seed = e.clock();
        b.reset();
        std::memcpy(b.maple.eeprom, eeprom, sizeof eeprom);
        std::memcpy(b.sram, sram.data(), sram.size());
        // These two calls follow the write-back; before it, any change they made to EEPROM or SRAM
        // would be overwritten by the copies.
        naomi2::game_settings_defaults(b, !e.arcade, e.cabinet_players);
        naomi2::vf4_fix_backup_data(b);
        if (o.adapter.refresh_recompiler)
            o.adapter.refresh_recompiler();
        if (e.field_hook)
            b.field_hook = e.field_hook;
        if (e.restart_count)
            e.restart_count();
    }
    if (ui::document* d = c.menu->menu_doc())
        ui::set_title_text(*d, tr::str({tr::TITLE_PAUSED}));
    c.release();
    if (ran && c.menu->documents_loaded() && !c.unattended) {
        // An open menu is closed first, so the new stack holds just the root page and the online
        // page whatever was open before.
        if (c.menu->is_open())
            c.menu->close();
        open_online_over_root(c, false);
    }
    if (c.audio_rule)
        c.audio_rule();
}

}  // namespace

// Each pass ticks first, so messages and mode changes from that tick are handled in the same pass.
// The hold is settled next, then the idle room, the overlay and the open page. last_mode and
// last_room_code are written at the end, since the page step compares against the previous pass.
void drive_online_frame(OnlineFrameContext& c) {
    Online& o = *c.online;
    ui::game_menu& menu = *c.menu;
    OnlineFrameContext::State& st = c.state;

    // 1. Tick.
    o.tick(c.now_ms());

    // 2. Messages.
    while (!o.messages.empty()) {
        // The message is copied and popped before handling, so the reference to the front does not
        // outlive it and the continue below cannot meet the same message twice.
        const Online::Message m = o.messages.front();
        o.messages.pop_front();
        // The log is rendered in language 0 whatever language the toasts use, with addresses
        // redacted.
        const std::string log = "online: " + redact_addresses(tr::render(m.line, 0)) + "\n";
        switch (m.kind) {
        case online_message::room_notice:
            if (o.room2)
                menu.toast(tr::render(m.line, tr::current_language()), 6.0);
            break;
        case online_message::toast:
            menu.toast(tr::render(m.line, tr::current_language()), 8.0);
            break;
        case online_message::page_toast:
            menu.toast(tr::render(m.line, tr::current_language()), 8.0);
            // This kind logs here and then continues, which skips the shared log call after the
            // switch and avoids a second copy.
            log_line(c, log);
            if (menu.vs_banner_end() != 0)
                menu.set_vs_banner_end(c.ticks());
            if (menu.documents_loaded() && !menu.is_open())
                open_online_over_root(c, true);
            continue;
        case online_message::match_began:
        case online_message::watch_began:
            *c.online_running = true;
            *c.user_paused = false;
            *c.carried_start_bits = 0;
            // The menu closes before the audio rule runs and the start banner is shown, so both
            // find it closed.
            if (menu.is_open())
                menu.close();
            if (c.audio_rule)
                c.audio_rule();
            if (m.kind == online_message::watch_began && o.room2 && o.room2->notice_kind == 1)
                o.room2->notice_kind = 0;
            show_start_banner(c, m.kind);
            break;
        default:
            break;
        }
        log_line(c, log);
    }

    // 3. Holding and releasing the game's thread.
    const bool in_match = o.mode == online_mode::in_match || o.mode == online_mode::watching;
    const bool starting = (o.mode == online_mode::hosting || o.mode == online_mode::joining) && o.session && o.session->starting();
    if (o.room2 && !in_match) {
        // Inside a room the match ends without end_of_match: the backup stays swapped, the board
        // is not reset, and the game is held until the room's next match.
        if (*c.online_running) {
            c.hold();
            char line[160];
            std::snprintf(line, sizeof line,
                          "online: Rooms 2: the room's match over for this player at field %llu; still in the room\n",
                          static_cast<unsigned long long>(c.field_count ? c.field_count() : 0));
            log_line(c, line);
            *c.online_running = false;
            hide_three(c);
            *c.carried_start_bits = 0;
            menu.set_net_line({});
        } else if (!c.hold_requested()) {
            // Asked for only when no hold is pending, because the call waits for the game's thread
            // and this branch is reached on every pass between matches.
            c.hold();
        }
    } else if (!o.room2 && *c.online_running && !in_match) {
        end_of_match(c);
    } else if (!o.room2 && !*c.online_running) {
        if (*c.backup_swapped) {
            // The backup was swapped but no match is running. While a session is still starting
            // that is expected; once it no longer is, the player's own data goes back.
            if (!in_match && !starting)
                end_of_match(c);
        } else if (!starting && !(o.mode == online_mode::watching && !o.watching.caught_up) && c.hold_requested()) {
            // Reached with the player's own backup in place, nothing starting and no watch still
            // catching up, so a hold still requested is let go.
            c.release();
        }
    }

    // 5. Alone at the table (Rooms 2).
    bool skip_idle_banner = false;
    if (o.room2 && o.mode == online_mode::idle && o.room2->has_state) {
        const Online::Room2& r = *o.room2;
        // The inequality is true when exactly one seat is taken; two empty or two full seats do
        // not count.
        const bool alone = r.line_pos == 0 && (r.has_seat_a != r.has_seat_b);
        const std::uint64_t now = c.ticks();
        // Counting starts on the first idle pass with room state. From tick 10000, the page can
        // open by itself from tick 13001.
        if (st.alone_since == 0)
            st.alone_since = now;
        if (!st.alone_handled && alone && *c.backup_swapped && now - st.alone_since > 3000 &&
            menu.documents_loaded()) {
            st.alone_handled = true;
            if (menu.is_open()) {
                skip_idle_banner = true;
            } else {
                // The opened flag lets the branch for leaving idle close this page again; the
                // shown flag keeps the branch below from pushing a second one.
                st.room_page_opened = st.room_page_shown = true;
                log_line(c, "online: Rooms 2: alone at the table: the room's page\n");
                open_online_over_root(c, true);
            }
        } else if (menu.is_open() && !st.menu_was_open && !st.room_page_shown) {
            // The player has just opened the menu in the room. The online page goes over the bare
            // root page once per idle stretch, so later openings stay on the root.
            if (menu.stack_count() == 1 && !menu.capture_active() && menu.documents_loaded() && c.online_page) {
                st.room_page_shown = true;
                menu.select_key("online");
                menu.push(build_online_page(c, true));
            }
        }
        if (!skip_idle_banner && !menu.is_open())
            show_idle_table_banner(c);
    } else {
        // A page that opened by itself makes way when play starts, but not if the player has gone
        // deeper than root and online page or is in the middle of a capture.
        if (st.room_page_opened && menu.is_open() && menu.stack_count() <= 2 && online_on_top(c, online_title(c)) &&
            !menu.capture_active() && (in_match || starting))
            menu.close();
        st.alone_since = 0;
        st.alone_handled = st.room_page_opened = st.room_page_shown = false;
    }

    // 6. Frame bookkeeping; the thread's scheduling class is the system's own here.
    st.menu_was_open = menu.is_open();
    *c.online_watching = o.mode == online_mode::watching;
    st.watching_qos = *c.online_watching;

    // 7. The overlay.
    online_overlay_step(c);

    // 8. Page upkeep.
    const std::uint64_t now = c.ticks();
    const std::string code = o.room_code_text();
    const bool capture = menu.capture_active();
    const std::string title = online_title(c);
    const bool on_top = online_on_top(c, title);
    // Outside a room each attempt's failure counts too: a room's entering
    // that failed between two frames leaves the room's page on top otherwise.
    const bool failed = o.error.id >= 0 || !o.error.literal.empty();
    // One number tells the page's states apart. View version 7 gives 29, or 31 while watching; a
    // failed attempt 3 outside a room gives -4; anything else gives 0. The mask keeps the negative
    // keys within 32 bits.
    const std::int32_t key = o.room2 ? o.room2->view_version * 4 + (o.mode == online_mode::watching ? 3 : 1)
                             : failed ? -1 - (o.attempt & 0x3FFFFFFF)
                                      : 0;
    if (menu.is_open() && key != st.room_key_seen && on_top && !capture) {
        // The key is stored only when the page is really replaced, so a change that arrives under
        // another page or during a capture is picked up later.
        st.room_key_seen = key;
        menu.replace(build_online_page(c, false), -1);
    } else if (menu.is_open() && o.room2 && o.room2->has_call && o.room2->called && on_top &&
               now - c.status_refresh_ms > 250) {
        c.status_refresh_ms = now;
        menu.refresh();
    } else if (menu.is_open() && (o.mode != c.last_mode || code != c.last_room_code) && on_top && !capture) {
        menu.replace(build_online_page(c, false), -1);
    } else if (menu.is_open()) {
        if (o.mode != c.last_mode && !capture) {
            menu.refresh();
        } else if (in_match && !capture) {
            if (now - c.status_refresh_ms > 500) {
                c.status_refresh_ms = now;
                menu.refresh();
            }
        } else if (o.mode == online_mode::hosting || o.mode == online_mode::joining) {
            // The status text is compared at most about four times a second, and the menu is
            // refreshed only when the words differ.
            if (now - c.status_refresh_ms >= 251) {
                c.status_refresh_ms = now;
                const std::string text = o.status_text();
                if (text != st.last_status_text) {
                    st.last_status_text = text;
                    menu.refresh();
                }
            }
        }
        // Idle with the online page on top: the browser keeps itself current.
        if (o.mode == online_mode::idle && on_top && !capture && c.refresh_online_page)
            c.refresh_online_page();
    }
    c.last_mode = o.mode;
    // During a capture the old code is kept, so a room code that changed meanwhile still causes a
    // rebuild once the capture is over.
    if (!capture)
        c.last_room_code = code;
}
