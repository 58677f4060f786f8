// The menu host's online overlay pieces (see ui/overlay/net_overlay.h).
// Each piece's element is set again only when its markup changed: every
// change lays the overlay out anew and draws it again.
#include "ui/menu.h"

#include <cmath>

#include "ui/doc/doc.h"

namespace ui {

void game_menu::set_piece(piece& p, std::string markup) {
    if (!loaded_)
        return;
    const bool on = !markup.empty();
    if (markup != p.shown) {
        overlay_->set_inner(p.id, markup);
        p.shown = std::move(markup);
    }
    if (on != p.on) {
        overlay_->set_class(p.id, "show", on);
        p.on = on;
    }
}

bool game_menu::online_pieces_on() const {
    return net_line_.on || net_stats_.on || prompt_.on || waiting_.on || banner_.on;
}

// The open menu lies over the overlay's pieces: the banner, the waiting
// card and the prompt wait under it, and the connection line moves up
// beside the statistics, into the band the menus leave free at the top.
void game_menu::keep_pieces_clear() {
    const bool under = is_open();
    if (under == pieces_under_)
        return;
    pieces_under_ = under;
    for (piece* p : {&banner_, &waiting_, &prompt_, &net_line_})
        overlay_->set_class(p->id, "under", under);
}

void game_menu::end_spent_banner() {
    if (banner_.on && ticks() >= vs_banner_end_)
        set_piece(banner_, {});
}

// The line and the table share their place: each hides the other.
void game_menu::set_net_line(const std::string& text) {
    set_piece(net_stats_, {});
    set_piece(net_line_, html_escape(text));
}

void game_menu::set_net_stats() {
    set_piece(net_line_, {});
    set_piece(net_stats_, net_stats_markup(net_stats()));
}

void game_menu::show_prompt(const std::string& title, const std::string& sub, const std::string& key) {
    set_piece(prompt_, title.empty() ? std::string() : prompt_markup(title, sub, key));
}

void game_menu::show_waiting_card(const std::string& title, const std::string& sub, const std::string& small) {
    set_piece(waiting_, title.empty() ? std::string() : waiting_card_markup(title, sub, small));
}

void game_menu::show_vs_banner(const vs_banner& banner, double seconds) {
    vs_banner_end_ = ticks() + static_cast<std::uint64_t>(std::llround(seconds * 1000.0));
    set_piece(banner_, vs_banner_markup(banner));
}

}  // namespace ui
