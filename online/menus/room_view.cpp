// A listed room's Room page as a screen. Three kinds are told apart by the
// row's flags: a quick-match pair, a Rooms 2 room with its table and line,
// and a hosted room. The row is the copy taken when the page opened.
#include "online/menus/room_view.h"

#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/room2_texts.h"
#include "online/menus/rooms_texts.h"
#include "online/menus/screen_texts.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"

namespace online_menu {

namespace {

namespace rt = rooms_text;

// Turns one room row into markup: title, subtitle, one or two panes, the problem line, then the
// buttons and the footer. Texts and player names go through esc or fmt before they are joined with
// tags, while flags, spans and divs are markup already and must not be escaped again. Whoever adds
// a string here has to know which of the two it is.
std::string esc(std::uint16_t id) { return ui::html_escape(tr::str(tr::text{id})); }
std::string esc(const std::string& s) { return ui::html_escape(s); }
// Escapes after the value is filled in, so the value must be plain text. A flag passed through
// here would show its tags, which is why subtitle takes another way for hosted rooms.
std::string fmt(std::uint16_t id, std::string_view name, const std::string& value) {
    return ui::html_escape(tr::format(tr::text{id}, {{name, value}}));
}
std::string span(const std::string& cls, const std::string& inner) {
    return "<span class=\"" + cls + "\">" + inner + "</span>";
}

const char* const em_dash = "\u2014";

std::string subtitle(const Online::RoomRow& r) {
    const std::string code = shown_room_code(r);
    if (r.random)
        return fmt(rt::ROOM_QUICK_SUB, "code", code);
    if (r.room2)
        return fmt(text_id::ROOM2_CODE, "code", code);
    // The flag is markup: the text is escaped first, the values after.
    const std::string flag = flag_html(r.c1, "flag s hb");
    const std::string name = esc(r.p1);
    const std::string shown = esc(code);
    return tr::format_pairs(esc(rt::ROOM_HOSTED_BY), {{"flag", flag}, {"name", name}, {"code", shown}});
}

// Only the first pane has a players line.
std::string pane(const std::string& heading, const std::string* players, const std::string& under) {
    std::string out = "<div class=\"pane\">" + ui::html_div("ph", heading);
    if (players)
        out += ui::html_div("pvs", *players);
    return out + ui::html_div("pq", under) + "</div>";
}

// A count of zero or below reads as nobody waiting.
std::string waiting_line(std::int32_t waiting) {
    return waiting > 0 ? fmt(rt::N_WAITING_TO_PLAY, "n", std::to_string(waiting)) : esc(rt::NOBODY_WAITING);
}

std::string room2_panes(const Online::RoomRow& r) {
    // An empty first seat shows a dash, so the players line is never blank; the second seat adds
    // nothing until it is taken.
    std::string players = flag_html(r.c1, "flag") + (r.p1.empty() ? std::string(em_dash) : esc(r.p1));
    if (!r.p2.empty())
        players += span("psc", "VS") + esc(r.p2) + flag_html(r.c2, "flag r");
    std::string under;
    // The first match wins: a streak hides the watcher count. With streak 0, a second player and 4
    // watchers the line tells of 4 watching; with no second player it says the table is waiting.
    if (r.streak > 0)
        under = esc(room2_streak_text(r.streak));
    else if (!r.p2.empty())
        under = fmt(text_id::N_WATCHING, "n", std::to_string(r.watchers));
    else
        under = esc(text_id::ROOM2_WAITING);
    return pane(esc(text_id::ROOM2_TABLE), &players, under) +
           pane(esc(text_id::ROOM2_LINE), nullptr, waiting_line(r.queue));
}

// Quick-match pairs are drawn here too, but without the second pane, which tells who plays next in
// a hosted room.
std::string hosted_panes(const Online::RoomRow& r) {
    std::string players, under;
    if (r.playing) {
        // The score stands between the names: s1 of 2 and s2 of 1 give "2 – 1".
        players = flag_html(r.c1, "flag") + esc(r.p1) +
                  span("psc", std::to_string(r.s1) + " \u2013 " + std::to_string(r.s2)) + esc(r.p2) +
                  flag_html(r.c2, "flag r");
        under = fmt(text_id::N_WATCHING, "n", std::to_string(r.watchers));
    } else {
        players = flag_html(r.c1, "flag") + esc(r.p1);
        under = esc(rt::WAITING_FOR_PLAYER);
    }
    std::string out = pane(esc(r.playing ? std::uint16_t{rt::ROOM_PLAYING} : std::uint16_t{text_id::ROOM_OPEN}), &players, under);
    if (!r.random)
        out += pane(esc(rt::ROOM_NEXT), nullptr, !r.playing ? esc(rt::JOIN_AND_PLAY) : waiting_line(r.queue));
    return out;
}

std::string button(int row, int selected, const std::string& text) {
    return "<div " + ui::menu_row_html(row, selected, "btn") + ">" + text + "</div>";
}

}  // namespace

std::string shown_room_code(const Online::RoomRow& row) {
    const std::string& code = !row.code.empty() ? row.code : row.watch;
    // Tested before the split, because substr(3) throws on a text shorter than 3 bytes. Longer
    // codes get the dash as well.
    if (code.size() != 6)
        return em_dash;
    return code.substr(0, 3) + "-" + code.substr(3);
}

std::function<std::string(int, bool)> room_view_html(const Online::RoomRow& row, int watch_row, int join_row,
                                                      int back_row, std::shared_ptr<std::string> status) {
    // The row is copied into the lambda, so the page does not depend on the list it came from.
    // status is shared instead, so a message set by a failed join shows at the next draw; it must
    // not be null, as it is read without a test.
    return [row, watch_row, join_row, back_row, status](int selected, bool pad) {
        std::string out = "<div class=\"scr\"><div class=\"col\">" + ui::html_div("title", esc(room_title(row))) +
                          ui::html_div("sub small", subtitle(row));
        // The Rooms 2 panes never consult the playing flag: the table tells.
        out += ui::html_div("panes", row.room2 ? room2_panes(row) : hosted_panes(row));
        if (!status->empty())
            out += ui::html_div("problem", esc(*status));
        std::string buttons;
        if (watch_row >= 0)
            buttons += button(watch_row, selected, esc(text_id::BUTTON_WATCH));
        // Only a busy room outside Rooms 2 offers to play next; a Rooms 2 room says join whether
        // or not it is playing.
        if (join_row >= 0)
            buttons += button(join_row, selected,
                              esc(!row.room2 && row.playing ? std::uint16_t{rt::BUTTON_PLAY_NEXT} : std::uint16_t{text_id::BUTTON_JOIN}));
        // Drawn without a test for -1, unlike the two above, so the page must have a back row.
        buttons += button(back_row, selected, esc(screen_text::BUTTON_BACK));
        out += ui::html_div("btns", buttons) + "</div>";
        KeyHint hints[2] = {{"A", "Enter", tr::make_line(tr::text{text_id::HINT_SELECT})},
                            {"B", "Esc", tr::make_line(tr::text{text_id::HINT_BACK})}};
        // The hints are read here and so destroyed only afterwards, once each.
        out += foot_html(pad, hints, 2);
        for (KeyHint& h : hints)
            hints_destroy(h);
        return out + "</div>";
    };
}

}  // namespace online_menu
