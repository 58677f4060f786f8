// The screens after a watched match and after a played one: the result,
// WATCH AGAIN or PLAY AGAIN / NEW OPPONENT, and BACK.
#include "online/menus/menu_texts.h"
#include "online/menus/online_starts.h"
#include "online/menus/screen_texts.h"
#include "online/menus/screens.h"
#include "online/online_text.h"
#include "online/play_texts.h"
#include "ui/doc/doc.h"

namespace online_menu {

namespace {

namespace st = screen_text;

std::string s(std::uint16_t id) { return tr::str(tr::text{id}); }
std::string esc(const std::string& t) { return ui::html_escape(t); }

// Both players with their flags on the outer sides and the score between.
std::string mini_html(const std::string names[2], const std::string countries[2], const std::int32_t wins[2],
                      int me) {
    // `me` is the index of the local player's side, 0 left or 1 right; -1 highlights neither, as
    // for a watched match.
    std::string out = "<div class=\"mini\">";
    out += std::string("<div class=\"n") + (me == 0 ? " me" : "") + "\">" + flag_html(countries[0], "flag") +
           esc(names[0]) + "</div>";
    // A score appears once either side has a win: 2 and 1 show both numbers, while 0 and 0 show
    // VS.
    if (wins[0] + wins[1] > 0)
        out += "<div class=\"score\">" + std::to_string(wins[0]) + " \xE2\x80\x93 " + std::to_string(wins[1]) +
               "</div>";
    else
        out += "<div class=\"vs\">VS</div>";
    out += std::string("<div class=\"n") + (me == 1 ? " me" : "") + "\">" + esc(names[1]) +
           flag_html(countries[1], "flag") + "</div>";
    return out + "</div>";
}

// What PLAY AGAIN will do, in words.
std::string again_note(const Online::LastMatch& m, const OnlineSettings& settings) {
    // An empty opponent name picks the _ANON wording, so the sentence has no gap where the name
    // would go.
    const bool anon = m.their_name.empty();
    std::uint16_t id;
    // These branches must match those in play_again, or the note would promise something else than
    // the button does: through the lobby a host opens the same code again and a guest joins it;
    // otherwise a host waits and a guest joins the address.
    if (m.via_lobby)
        id = m.was_host ? (anon ? st::AGAIN_KEEPS_CODE_ANON : st::AGAIN_KEEPS_CODE)
                        : (anon ? st::AGAIN_JOINS_ROOM_ANON : st::AGAIN_JOINS_ROOM);
    else
        id = m.was_host ? (anon ? st::AGAIN_WAITS_ANON : st::AGAIN_WAITS)
                        : (anon ? st::AGAIN_JOINS_ADDRESS_ANON : st::AGAIN_JOINS_ADDRESS);
    // One call serves all eight texts, so each possible placeholder is supplied whichever text was
    // chosen.
    std::string text = tr::format(tr::text{id},
                                  {{"name", m.their_name}, {"code", code_text(m.room_code)}, {"address", settings.address}});
    // The finished sentence becomes the {then} part of a longer one, so the player still reads
    // what the button will do.
    if (m.stopped_answering)
        text = tr::format(tr::text{st::USUALLY_WIFI}, {{"then", text}});
    return text;
}

}  // namespace

// The returned action keeps references to online, settings and menu, which must outlive the page.
// `status` is shared with the page's renderer, so a failure text written here is what the next
// draw passes to problem_html.
std::function<void()> watch_again(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                                  status_ptr status) {
    return [&online, &settings, &menu, changed, status] {
        tr::line why;
        // Copied first, because a start empties last_match and a reference into it would lose the
        // code during the call.
        const std::string code = online.last_match.watched_code;
        if (starts().watch_code(online, settings, code, why))
            open_online_page(online, settings, menu, changed);
        else
            *status = tr::render(why, tr::current_language());
    };
}

std::function<void()> play_again(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                                 status_ptr status) {
    return [&online, &settings, &menu, changed, status] {
        tr::line why;
        // Every start empties the record before it can fail.
        const Online::LastMatch m = online.last_match;
        // Stays false when there is no valid record. `why` is then filled here and no start is
        // called, so the failure branch below has a message to show in every case.
        bool ok = false;
        if (!m.valid)
            why = tr::make_line(tr::text{st::NO_MATCH_AGAIN});
        else if (m.via_lobby)
            ok = m.was_host ? starts().host_code(online, settings, m.room_code, why)
                            : starts().join_code(online, settings, m.room_code, why, true);
        else
            ok = m.was_host ? starts().host(online, settings, why) : starts().join(online, settings, why);
        if (ok)
            open_online_page(online, settings, menu, changed);
        else
            *status = tr::render(why, tr::current_language());
    };
}

// Needs nothing from last_match, unlike the other two actions, so it works on an emptied record.
// Where the online object has no quick match of its own, the default start refuses and its "not
// ready" text lands in `status`.
std::function<void()> new_opponent(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                   changed_fn changed, status_ptr status) {
    return [&online, &settings, &menu, changed, status] {
        tr::line why;
        if (starts().find_random(online, settings, why))
            open_online_page(online, settings, menu, changed);
        else
            *status = tr::render(why, tr::current_language());
    };
}

render_fn watch_over_render(Online& online, int watch_row, int back_row, status_ptr status) {
    // Reads last_match at each draw and keeps no copy, so the page shows whatever the live record
    // holds then.
    return [&online, watch_row, back_row, status](int selected, bool pad) {
        const Online::LastMatch& m = online.last_match;
        std::string out = screen_open();
        out += ui::html_div("title", esc(s(play_text::MATCH_OVER)));
        out += mini_html(m.watched_names, m.countries, m.wins, -1);
        // Formatted in two steps: the duration goes into its own sentence, which then fills
        // {watched} beside the reason. Escaping happens once, on the finished text; escaping the
        // parts as well would show entities on the screen.
        const std::string watched = tr::format(tr::text{st::WATCHED_FOR}, {{"time", minutes_text(m.seconds)}});
        out += ui::html_div("sub", esc(tr::format(tr::text{st::WATCH_OVER_WHY},
                                         {{"why", tr::render(m.line, tr::current_language())}, {"watched", watched}})));
        out += problem_html(status);
        // `watch_row` is -1 when the page was built without a code to watch again, and is passed
        // on as it is.
        out += ui::html_div("btns", button_html(watch_row, selected, text_id::BUTTON_WATCH_AGAIN) +
                               button_html(back_row, selected, st::BUTTON_BACK));
        out += ui::html_div("note", esc(s(st::WATCH_AGAIN_NOTE)));
        return out + screen_close(pad, st::HINT_PLAY_SOLO);
    };
}

render_fn match_over_render(Online& online, OnlineSettings& settings, int again_row, int new_row, int back_row,
                            status_ptr status, Online::LastMatch kept) {
    // `kept` is captured by value, so it lives as long as the renderer does.
    return [&online, &settings, again_row, new_row, back_row, status, kept](int selected, bool pad) {
        // The match the page was built for stays drawn under a failure
        // message after a start emptied the live record.
        const Online::LastMatch& m = online.last_match.valid ? online.last_match : kept;
        const std::string other = m.their_name.empty() ? std::string("?") : m.their_name;
        // The host is side 0 in countries and wins, so the names must be placed the same way. For
        // a guest `me` is 1: names[0] is the opponent and names[1] the local player, which keeps
        // each name beside its own flag and score.
        const int me = m.was_host ? 0 : 1;
        std::string names[2];
        names[me] = settings.name;
        names[1 - me] = other;
        std::string out = screen_open();
        out += m.stopped_answering ? ui::html_div("title red", esc(s(st::CONNECTION_LOST)))
                                   : ui::html_div("title", esc(s(play_text::MATCH_OVER)));
        out += mini_html(names, m.countries, m.wins, me);
        out += ui::html_div("sub", esc(tr::render(m.line, tr::current_language())));
        // `value` is inserted as markup and must already be escaped by the caller, while `label`
        // is plain text and is escaped here.
        auto stat = [](const std::string& value, const std::string& label) {
            return "<div class=\"stat\">" + value + "<div class=\"l\">" + esc(label) + "</div></div>";
        };
        out += "<div class=\"stats\">";
        out += stat(ui::html_div("v", esc(minutes_text(m.seconds))), s(st::STAT_PLAYED));
        // After a lost connection the number is the last one measured, and the label says so.
        out += stat(ui::html_div("v", esc(tr::format(tr::text{text_id::N_MS}, {{"n", std::to_string(m.ping_ms)}}))),
                    s(m.stopped_answering ? st::STAT_LAST_PING : st::STAT_PING));
        out += stat(m.relayed ? ui::html_div("v relay", esc(s(play_text::CELL_RELAY)))
                              : ui::html_div("v good", esc(s(play_text::CELL_DIRECT))),
                    s(st::STAT_CONNECTION));
        out += "</div>";
        out += problem_html(status);
        // `new_row` is -1 unless the match was a quick match; the numbers must be those
        // match_over_screen gave the rows, since `selected` is compared in the same numbering.
        out += ui::html_div("btns", button_html(again_row, selected, st::BUTTON_PLAY_AGAIN_CAPS) +
                               button_html(new_row, selected, st::BUTTON_NEW_OPPONENT_CAPS) +
                               button_html(back_row, selected, st::BUTTON_BACK));
        out += ui::html_div("note", esc(again_note(m, settings)));
        return out + screen_close(pad, st::HINT_PLAY_SOLO);
    };
}

ui::menu_page watch_over_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    // One string for the page, held by both the actions and the renderer. It starts empty and gets
    // text only when a start fails.
    auto status = std::make_shared<std::string>();
    ui::menu_page p;
    p.title = s(text_id::P_ONLINE);
    int watch_row = -1;
    // Without a code there is nothing to watch again and the row is left out. With one, the rows
    // are watch 0 and back 1; without, back is 0 and watch_row stays -1.
    if (!online.last_match.watched_code.empty()) {
        ui::menu_item w;
        w.label = s(text_id::BUTTON_WATCH_AGAIN);
        w.action = watch_again(online, settings, menu, changed, status);
        p.rows.push_back(std::move(w));
        watch_row = 0;
    }
    ui::menu_item back;
    back.label = s(tr::BACK);
    back.action = forget_last_match(online, settings, menu, changed);
    p.rows.push_back(std::move(back));
    const int back_row = static_cast<int>(p.rows.size()) - 1;
    // BACK is selected first even when the watch row exists, so an immediate confirm leaves the
    // page instead of starting another watch.
    p.selection = back_row;
    p.on_event = close_on_back(menu);
    // Set after the rows are complete, because the renderer copies the row numbers and would not
    // see later changes.
    p.render = watch_over_render(online, watch_row, back_row, status);
    return p;
}

ui::menu_page match_over_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    auto status = std::make_shared<std::string>();
    ui::menu_page p;
    p.title = s(text_id::P_ONLINE);
    // Adds a row and returns its index, so the order of the calls below is the order of the rows.
    auto row = [&p](std::uint16_t label, std::function<void()> action) {
        ui::menu_item it;
        it.label = s(label);
        it.action = std::move(action);
        p.rows.push_back(std::move(it));
        return static_cast<int>(p.rows.size()) - 1;
    };
    const int again = row(text_id::BUTTON_PLAY_AGAIN, play_again(online, settings, menu, changed, status));
    // Offered only after a quick match. The rows are then again 0, new opponent 1, back 2;
    // otherwise back is 1 and this index is -1.
    const int fresh = online.last_match.quick_match
                          ? row(text_id::BUTTON_NEW_OPPONENT, new_opponent(online, settings, menu, changed, status))
                          : -1;
    const int back = row(tr::BACK, forget_last_match(online, settings, menu, changed));
    p.selection = again;
    p.on_event = close_on_back(menu);
    // last_match is copied here, while it still describes the match just played; the renderer
    // falls back to that copy once the live record is no longer valid.
    p.render = match_over_render(online, settings, again, fresh, back, status, online.last_match);
    return p;
}

}  // namespace online_menu
