// The browser's screen: header and name chip, the actions with the live
// count, filters and the count text, ten rooms in five columns, the empty
// states, the scroll bar and the key hints. Every outside text is escaped.
#include <algorithm>

#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/online_starts.h"
#include "online/online_texts.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"

namespace online_menu {

namespace {

// Draws the browser page as HTML and records in the shared BrowserState what was selected and how
// far the list was scrolled. The function returned by browser_render first brings the window
// around the selection, then assembles the header, actions, filters, visible rooms and hints from
// the small helpers above it. browser_page later reads the recorded key, offset and fixed row to
// restore the same place. Row numbers passed to the helpers must match the order in which
// browser_page pushes its rows.
std::string esc(std::uint16_t id) { return ui::html_escape(tr::str(tr::text{id})); }
std::string esc(const std::string& s) { return ui::html_escape(s); }
std::string num(std::int64_t n) { return std::to_string(n); }
// Escapes after formatting, which covers the arguments too. Pass them raw, or they are escaped
// twice.
std::string fmt(std::uint16_t id, tr::pairs args) { return ui::html_escape(tr::format(tr::text{id}, args)); }

// Inserts inner as it is, since it often holds markup; callers escape their text first.
std::string span(const std::string& cls, const std::string& inner) {
    return "<span class=\"" + cls + "\">" + inner + "</span>";
}
std::string row_div(int row, int selected, const std::string& cls, const std::string& inner) {
    return "<div " + ui::menu_row_html(row, selected, cls) + ">" + inner + "</div>";
}

bool offers_watch(const Online& online, const Online::RoomRow& r) { return r.playing && online.browse_watch && !r.room2; }

// An empty list gives no text, as empty_block explains it instead. Beyond ten rooms the visible
// range is shown: 25 rooms with top 3 gives 4 to 13 of 25.
std::string count_text(int count, int top) {
    if (count == 0)
        return {};
    if (count == 1)
        return esc(text_id::ONE_ROOM);
    if (count <= 10)
        return fmt(text_id::N_ROOMS, {{"n", num(count)}});
    return fmt(text_id::ROWS_RANGE, {{"from", num(top + 1)}, {"to", num(std::min(top + 10, count))}, {"n", num(count)}});
}

// Chooses the message for a list without rows. The lobby's state is tested before the filter,
// because a filter hint would mislead while the listing itself is unavailable.
std::string empty_block(Online& online, const OnlineSettings& settings) {
    const std::int32_t state = online.browse_state;
    // Asks for the unfiltered list: when it has rooms, the filter is what hides them, and the text
    // points to the All filter.
    const bool whole = !online.browse_poll(settings, false).empty();
    std::string title, second;
    if (state < 1) {
        title = esc(text_id::LOOKING_FOR_ROOMS);
    } else if (state == 4) {
        title = esc(online_text::NO_LOBBY);
        second = ui::html_escape(tr::format_pairs(
            "{a}: {b}", {{"a", tr::str(tr::text{text_id::PLAY_BY_ADDRESS})},
                         {"b", tr::str(tr::text{text_id::PLAY_BY_ADDRESS_HELP})}}));
    } else if (state == 3) {
        title = esc(text_id::ROOMS_OFF);
        second = esc(text_id::ROOMS_OFF_MORE);
    } else if (state == 2) {
        title = esc(text_id::ONLINE_UNREACHABLE);
        second = esc(text_id::ONLINE_UNREACHABLE_MORE);
    } else if (whole && settings.rooms_filter == 1) {
        title = esc(text_id::NO_OPEN_ROOMS);
        second = esc(text_id::ALL_SHOWS_EVERY_ROOM);
    } else if (whole && settings.rooms_filter != 0) {
        title = esc(text_id::NO_MATCHES_LISTED);
        second = esc(text_id::ALL_SHOWS_EVERY_ROOM);
    } else {
        title = esc(text_id::NO_ROOMS);
        second = esc(text_id::NO_ROOMS_MORE);
    }
    // State 2 alone gets the extra class, on both the icon and the title.
    const std::string bad = state == 2 ? " bad" : "";
    std::string out = "<div class=\"bicon" + bad + "\"><div style=\"top: 9dp;\"></div>" +
                      "<div style=\"top: 19dp; right: 22dp;\"></div></div>" + ui::html_div("bempty" + bad, title);
    if (!second.empty())
        out += ui::html_div("bempty2", second);
    return out;
}

// Builds one line of the list; row is the menu row, not the room's index. A random room shows a
// tag and a dash in place of its title and host.
std::string room_row(const Online& online, const Online::RoomRow& r, int row, int selected) {
    // The title is cut before it is escaped; the other way round, the cut could split an entity
    // and its length would count the escapes.
    std::string c1 = r.random ? span("qm", esc(text_id::QUICK_MATCH_TAG)) : esc(cut_title(room_title(r)));
    std::string c2 = r.random ? span("nohost", "\u2014") : flag_html(r.c1, "flag s") + esc(r.p1);
    std::string c3;
    if (r.playing)
        c3 = span("mark", "\u25cf") + span("pn", flag_html(r.c1, "flag s") + esc(r.p1)) +
             span("sc", num(r.s1) + "\u2013" + num(r.s2)) + span("pn", flag_html(r.c2, "flag s") + esc(r.p2));
    else
        c3 = span("mark open", "\u25cb") + span("wt", esc(text_id::ROW_OPEN));
    // No watchers leaves the cell empty, but the cell itself is still emitted to hold the column.
    std::string c5 = r.watchers ? num(r.watchers) : "";
    std::string c7 = offers_watch(online, r) ? esc(text_id::ROW_WATCH) : esc(text_id::ROW_JOIN);
    return row_div(row, selected, "brow", ui::html_div("c1", c1) + ui::html_div("c2", c2) + ui::html_div("c3", c3) + ui::html_div("c5", c5) + ui::html_div("c7", c7));
}

// Needs more than ten rooms, since count - 10 is a divisor. The thumb's height is the visible
// share of a 404dp track: 20 rooms give 202, and top 5 then shifts it by 202 * 5 / 10 = 101. With
// 200 rooms the share is 20, so the height becomes 24. At the last top, count - 10, the thumb ends
// flush with the track.
std::string scroll_bar(int count, int top) {
    int h = 4040 / count;
    if (h < 25)
        h = 24;
    int o = (404 - h) * top / (count - 10);
    return "<div class=\"bsb\" style=\"top: 224dp; height: 404dp;\"></div><div class=\"bsbt\" style=\"top: " +
           num(224 + o) + "dp; height: " + num(h) + "dp;\"></div>";
}

std::string hints(bool pad, bool on_room, bool watch) {
    std::uint16_t first = !on_room ? text_id::HINT_SELECT : watch ? text_id::HINT_WATCH : text_id::HINT_JOIN;
    std::uint16_t second = on_room ? text_id::HINT_ROOM : text_id::HINT_NAME;
    // Fills either the pad name or the keyboard name and leaves the other empty, depending on the
    // device in use.
    auto pick = [pad](const char* p, const char* k) { return std::make_pair(pad ? p : "", pad ? "" : k); };
    KeyHint h[4];
    const std::pair<const char*, const char*> keys[4] = {pick("A", "Enter"), pick("Y", "Tab"),
                                                         pick("LB/RB", "PgUp/PgDn"), pick("B", "Esc")};
    const std::uint16_t words[4] = {first, second, text_id::HINT_PAGE, text_id::HINT_BACK};
    for (int i = 0; i < 4; ++i)
        h[i] = KeyHint{keys[i].first, keys[i].second, tr::make_line(tr::text{words[i]})};
    std::string out = foot_html(pad, h, 4);
    // The hints are released after foot_html has turned them into text, so they must not be used
    // past this point.
    for (KeyHint& k : h)
        hints_destroy(k);
    return out;
}

}  // namespace

// on marks the filter in force, while selected marks where the cursor is; a button can be either,
// both or neither.
std::string filter_button_html(int selected, int row, tr::text label, bool on) {
    return row_div(row, selected, on ? "bf on" : "bf", ui::html_escape(tr::str(label)));
}

// The list is shared and constant, so copies of the returned function draw from one set of rows.
// Online, settings and the browser state are read afresh at each draw.
std::function<std::string(int, bool)> browser_render(Online& online, OnlineSettings& settings,
                                                     std::vector<Online::RoomRow> rows,
                                                     std::shared_ptr<std::string> status) {
    auto list = std::make_shared<const std::vector<Online::RoomRow>>(std::move(rows));
    return [&online, &settings, list, status](int selected, bool pad) {
        const std::vector<Online::RoomRow>& rows = *list;
        const int count = static_cast<int>(rows.size());
        BrowserState& s = browser_state();
        const int r = selected - 8;
        const bool on_room = selected >= 8 && r < count;
        // Scrolls by the least amount that shows the selected room, whatever moved the selection.
        // Row 20 is room 12: with top 0 the window moves to 3 and offset becomes 9. This must
        // precede the count text, the rows and the scroll bar, which all use s.top.
        if (on_room) {
            if (r < s.top)
                s.top = r;
            else if (r >= s.top + 10)
                s.top = r - 9;
            s.selected_key = room_key(rows[static_cast<std::size_t>(r)]);
            s.offset = r - s.top;
        } else {
            // Without a remembered key the next rebuild selects fixed_row instead of searching for
            // a room.
            s.selected_key.clear();
            s.fixed_row = selected;
        }
        // At the top nothing lies above the window, so the tally of new rooms starts over.
        if (s.top == 0)
            s.new_above = 0;
        const int n = starts().random_count(online, settings);

        std::string chip;
        if (!settings.name.empty())
            chip = ui::html_div("who", esc(text_id::PLAYING_AS)) + flag_html(online.own_country, "flag") + ui::html_div("me", esc(settings.name));
        else
            chip = ui::html_div("me", esc(text_id::SET_YOUR_NAME));
        std::string out = "<div class=\"scr\"><div class=\"bscr\">";
        out += ui::html_div("bhead", ui::html_div("btitle", esc(text_id::ONLINE)) + ui::html_div("bgame", esc(online.game_title)) +
                                row_div(0, selected, "chip bchip", chip));
        std::string quick = esc(text_id::QUICK_MATCH);
        if (n >= 1)
            quick += span("abs", span("live", "") + fmt(text_id::N_ONLINE, {{"n", num(n)}}));
        out += ui::html_div("bacts", row_div(1, selected, "ab", quick) + row_div(2, selected, "ab", esc(text_id::CREATE_ROOM)) +
                                row_div(3, selected, "ab", esc(text_id::ENTER_CODE)) + ui::html_div("abgap", "") +
                                row_div(4, selected, "ab abmore", esc(text_id::MORE)));
        std::string counted = count_text(count, s.top);
        if (s.new_above >= 1 && s.top >= 1)
            counted += span("bnewc", fmt(text_id::N_NEW_ABOVE, {{"n", num(s.new_above)}}));
        out += ui::html_div("bfilt", filter_button_html(selected, 5, tr::text{text_id::FILTER_ALL}, settings.rooms_filter == 0) +
                                filter_button_html(selected, 6, tr::text{text_id::FILTER_OPEN}, settings.rooms_filter == 1) +
                                filter_button_html(selected, 7, tr::text{text_id::FILTER_PLAYING}, settings.rooms_filter == 2) +
                                ui::html_div("bcount", counted));
        std::string list_html = ui::html_div("bcols", ui::html_div("c1", esc(text_id::COL_ROOM)) + ui::html_div("c2", esc(text_id::COL_HOST)) +
                                                 ui::html_div("c3", esc(text_id::COL_STATUS)) +
                                                 ui::html_div("c5", esc(text_id::COL_WATCHING)) + ui::html_div("c7", ""));
        if (count == 0)
            list_html += empty_block(online, settings);
        // Draws at most ten rooms, however long the list is. 8 + i is the room's menu row, which
        // lets the selected one be marked.
        for (int i = s.top; i < s.top + 10 && i < count; ++i)
            list_html += room_row(online, rows[static_cast<std::size_t>(i)], 8 + i, selected);
        out += ui::html_div("blist", list_html);
        // Guards the division in scroll_bar as well as hiding a bar that has nothing to scroll.
        if (count >= 11)
            out += scroll_bar(count, s.top);
        if (online.browse_watch)
            out += ui::html_div("bnote", esc(text_id::BROWSER_NOTE));
        // Written by the page's row actions through the shared string; escaped here because it is
        // plain text.
        if (!status->empty())
            out += ui::html_div("bproblem", esc(*status));
        // on_room is tested first so that rows is not indexed with a negative or too large r.
        out += hints(pad, on_room, on_room && offers_watch(online, rows[static_cast<std::size_t>(r)]));
        return out + "</div></div>";
    };
}

}  // namespace online_menu
