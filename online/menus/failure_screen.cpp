// The failure screen: how far the failed attempt got, the online object's
// message, TRY AGAIN (the same start once more) and BACK.
#include "online/menus/menu_texts.h"
#include "online/menus/online_starts.h"
#include "online/menus/screen_texts.h"
#include "online/menus/screens.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "ui/doc/doc.h"

namespace online_menu {

namespace {

namespace st = screen_text;

std::string s(std::uint16_t id) { return tr::str(tr::text{id}); }
std::string esc(const std::string& t) { return ui::html_escape(t); }
Step step(std::uint16_t label, int state) { return Step{s(label), state}; }

// The start of this kind again; false with its message when it cannot begin.
bool start_again(Online& online, OnlineSettings& settings, tr::line& why) {
    OnlineStarts& go = starts();
    // Copies: each start writes its arguments back into these fields.
    switch (online.start_kind) {
    case 1: {
        const std::string code = online.wanted_code;
        return go.host_code(online, settings, code, why);
    }
    case 2: {
        const std::string code = online.room_code;
        return go.join_code(online, settings, code, why, false);
    }
    case 3:
        return go.host(online, settings, why);
    case 4:
        return go.join(online, settings, why);
    case 5:
        return go.find_random(online, settings, why);
    case 6: {
        const std::string code = online.watch_target;
        return go.watch_code(online, settings, code, why);
    }
    case 7: {
        // The rules of the failed start, the rest as the settings are now.
        OnlineSettings with = settings;
        // Only the rules are taken from the failed attempt. The room name and the listing come
        // from the current settings, so a change made to them since then applies to the retry.
        const OnlineSettings& was = online.settings;
        with.rule_side = was.rule_side;
        with.rule_dural = was.rule_dural;
        with.rule_custom = was.rule_custom;
        
        with.rule_max_players = was.rule_max_players;
        with.rule_stage = was.rule_stage;
        with.rule_change = was.rule_change;
        with.rule_ranking = was.rule_ranking;
        return go.room2_enter(online, with, std::string(), true, why);
    }
    case 8: {
        const std::string code = online.room2_retry_code;
        // Not tried as a plain room code when the lobby does not know it.
        return go.room2_join_code(online, settings, code, why, false);
    }
    default:
        // Reached for a start kind without a case above. The false return makes try_again show
        // this message on the failure screen.
        why = tr::make_line(tr::text{online_text::NOTHING_TO_TRY});
        return false;
    }
}

// Fills the step list and returns the line under the title. The start kind picks the steps, and
// for most kinds the phase at the failure decides which are done, bad or still pending.
std::string sub_and_steps(const Online& online, const OnlineSettings& settings, std::vector<Step>& steps) {
    const int phase = online.error_phase;
    // Either phase means the lobby stage got as far as a room, so the first step counts as done
    // for the kinds that use this.
    const bool matched = phase == lobby_phases::room_open || phase == lobby_phases::peer_given;
    switch (online.start_kind) {
    // A random search that failed at peer_given shows search and found as done, connect as bad and
    // fight as pending. A failure before a room was open marks the search itself as bad.
    case 5:
        steps = {step(st::STEP_SEARCH, matched ? step_done : step_bad),
                 step(st::STEP_FOUND, matched ? step_done : step_pending),
                 step(st::STEP_CONNECT, phase == lobby_phases::peer_given ? step_bad : step_pending), step(st::STEP_FIGHT, step_pending)};
        return s(st::FINDING_RANDOM);
    // The phase is not consulted for watching: finding the match is marked bad and the later steps
    // stay pending.
    case 6:
        steps = {step(st::STEP_FIND, step_bad), step(st::STEP_START, step_pending),
                 step(st::STEP_CATCH_UP, step_pending), step(st::STEP_WATCH, step_pending)};
        return s(st::WATCHING_A_MATCH);
    case 1:
    case 7:
        // With the phase at room_open the room step is done, the opponent step is bad and connect
        // is pending. At peer_given the opponent step is done and connect is the bad one.
        steps = {step(st::STEP_ROOM_OPEN, matched ? step_done : step_bad),
                 step(st::STEP_OPPONENT, phase == lobby_phases::peer_given ? step_done : phase == lobby_phases::room_open ? step_bad : step_pending),
                 step(st::STEP_CONNECT, phase == lobby_phases::peer_given ? step_bad : step_pending), step(st::STEP_FIGHT, step_pending)};
        return s(st::COULDNT_OPEN_ROOM);
    case 2:
    case 8: {
        // The code step is done in every case, so the failure falls on finding the room or, at
        // peer_given, on connecting.
        steps = {step(st::STEP_CODE, step_done), step(st::STEP_ROOM_FOUND, phase == lobby_phases::peer_given ? step_done : step_bad),
                 step(st::STEP_CONNECT, phase == lobby_phases::peer_given ? step_bad : step_pending), step(st::STEP_FIGHT, step_pending)};
        const std::string name = other_name(online);
        // A kind 8 start shows the code kept for its retry when that has six letters. Any other
        // length, or kind 2, falls back to the online object's own room code.
        const std::string code = online.start_kind == 8 && online.room2_retry_code.size() == 6
                                     ? code_text(online.room2_retry_code)
                                     : online.room_code_text();
        // An unknown name is empty, and the text without a name is used so that no gap shows in
        // the sentence.
        if (!name.empty())
            return tr::format(tr::text{st::TO_NAMES_ROOM}, {{"name", name}, {"code", code}});
        return tr::format(tr::text{st::TO_ROOM}, {{"code", code}});
    }
    case 4:
        steps = {step(st::STEP_CONNECT, step_bad), step(st::STEP_FIGHT, step_pending)};
        return tr::format(tr::text{st::TO_ADDRESS}, {{"address", settings.address}});
    // Takes kind 3 and any kind without a case, so the screen has steps and a subtitle whatever
    // the start was.
    default:
        steps = {step(st::STEP_CONNECT, step_bad), step(st::STEP_FIGHT, step_pending)};
        return s(st::HOSTING_BY_ADDRESS);
    }
}

}  // namespace

// When the start begins, the online page opens. When it cannot, the reason goes into the shared
// status that failure_render reads, and the error of the first failure stays in place above it.
// The references must outlive the returned function.
std::function<void()> try_again(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                                status_ptr status) {
    return [&online, &settings, &menu, changed, status] {
        tr::line why;
        if (start_again(online, settings, why))
            open_online_page(online, settings, menu, changed);
        else
            *status = tr::render(why, tr::current_language());
    };
}

std::function<void()> forget_failure(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                     changed_fn changed) {
    return [&online, &settings, &menu, changed] {
        // Cleared before the online page opens, so that page no longer finds the old failure.
        online.error = tr::line{};
        open_online_page(online, settings, menu, changed);
    };
}

// Gives the pad's B, Escape and Backspace the same effect as the BACK row by wrapping
// forget_failure. Other events return false, and so do key repeats, which keeps a held key from
// firing again.
std::function<bool(const SDL_Event&)> forget_failure_on_back(Online& online, OnlineSettings& settings,
                                                            ui::game_menu& menu, changed_fn changed) {
    auto back = forget_failure(online, settings, menu, std::move(changed));
    return [back](const SDL_Event& e) {
        const bool east = e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_B;
        const bool key = e.type == SDL_KEYDOWN && !e.key.repeat &&
                         (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                          e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE);
        if (!east && !key)
            return false;
        back();
        return true;
    };
}

// The error is turned into text at each draw and so follows a change of language, while the status
// keeps the language it was written in. The two row numbers must match the places of the buttons'
// rows in the page, or the highlight and the action would disagree.
render_fn failure_render(Online& online, OnlineSettings& settings, int try_row, int back_row, status_ptr status) {
    return [&online, &settings, try_row, back_row, status](int selected, bool pad) {
        std::vector<Step> steps;
        const std::string sub = sub_and_steps(online, settings, steps);
        std::string out = screen_open();
        out += ui::html_div("title red", esc(s(st::COULDNT_CONNECT)));
        out += ui::html_div("sub", esc(sub));
        out += ui::html_div("stepsat", steps_html(steps));
        out += ui::html_div("status plain", esc(tr::render(online.error, tr::current_language())));
        out += problem_html(status);
        out += ui::html_div("btns", button_html(try_row, selected, st::BUTTON_TRY_AGAIN_CAPS) +
                               button_html(back_row, selected, st::BUTTON_BACK));
        return out + screen_close(pad, text_id::HINT_BACK);
    };
}

ui::menu_page failure_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    // Shared by the TRY AGAIN action, which writes it, and the renderer, which reads it. It starts
    // empty because no retry has failed yet.
    auto status = std::make_shared<std::string>();
    ui::menu_page p;
    p.title = s(text_id::P_ONLINE);
    ui::menu_item again;
    again.label = s(text_id::BUTTON_TRY_AGAIN);
    again.action = try_again(online, settings, menu, changed, status);
    ui::menu_item back;
    back.label = s(tr::BACK);
    back.action = forget_failure(online, settings, menu, changed);
    // This order makes TRY AGAIN row 0 and BACK row 1, the numbers passed to failure_render below.
    p.rows.push_back(std::move(again));
    p.rows.push_back(std::move(back));
    p.selection = 0;
    p.on_event = forget_failure_on_back(online, settings, menu, changed);
    p.render = failure_render(online, settings, 0, 1, status);
    return p;
}

}  // namespace online_menu
