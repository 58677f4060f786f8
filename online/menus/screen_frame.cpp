// The frame the online screens share and what they work out alike.
#include "online/menus/menu_texts.h"
#include "online/menus/screens.h"
#include "online/online_text.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"

namespace online_menu {

// Gives the online screens their common outer markup, buttons and problem line, and a few answers
// worked out from the online object. screen_open leaves two divs open and screen_close ends both,
// so a renderer must call them as a pair and close its own divs in between.
std::string screen_open() { return "<div class=\"scr\"><div class=\"col\">"; }

std::string screen_close(bool pad, std::uint16_t back_words) {
    KeyHint hints[] = {
        {"A", "Enter", tr::make_line(tr::text{text_id::HINT_SELECT})},
        {"B", "Esc", tr::make_line(tr::text{back_words})},
    };
    // The first closing tag ends the column, so the footer stands beside it inside "scr". The
    // hints are destroyed only once foot_html has read them.
    std::string out = "</div>" + foot_html(pad, hints, std::size(hints)) + "</div>";
    for (KeyHint& h : hints)
        hints_destroy(h);
    return out;
}

std::string button_html(int row, int selected, std::uint16_t text) {
    if (row < 0)
        return {};
    return "<div " + ui::menu_row_html(row, selected, "btn") + ">" + ui::html_escape(tr::str(tr::text{text})) +
           "</div>";
}

std::string problem_html(const status_ptr& status) {
    if (!status || status->empty())
        return {};
    return "<div class=\"problem\">" + ui::html_escape(*status) + "</div>";
}

bool attempt_started(const Online& online) {
    if (online.mode == 1 || online.mode == 2)
        return online.session && online.session->game_begun;
    if (online.mode == 4)
        return !online.watching.caught_up;
    return false;
}

// The session's name goes first when it has one; until then the name held by the online object
// serves.
std::string other_name(const Online& online) {
    if (online.session && !online.session->peer_name.empty())
        return online.their_name();
    return normalise_player_name(online.peer_name);
}

// Minutes are not split into hours: 125 gives "2:05" and 3725 gives "62:05".
std::string minutes_text(std::int32_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

}  // namespace online_menu
