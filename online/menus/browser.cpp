// The room browser's page: the lobby's list filtered and ordered, new rooms
// counted, the selected room found again by its key, the fixed rows and
// their actions; and the per-frame refresh that only compares.
#include <algorithm>

#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "online/menus/online_starts.h"

namespace online_menu {

namespace {

// Builds the browser page from the latest lobby listing and rebuilds it when that listing changes.
// browser_page polls, filters, sorts and caps the rooms, then restores scroll and selection from
// the shared BrowserState, which the renderer writes back while drawing. Eight fixed rows come
// first, so room i of the list is menu row 8 + i, a numbering the key handler and the renderer
// rely on too. refresh_browser compares the listing's generation with the one browser_page last
// stored and replaces the page when they differ.
std::string str(std::uint16_t id) { return tr::str(tr::text{id}); }

// The width in dp the browser's columns are laid out for.
constexpr int wide_dp = 1280;

// The first listing of the run and its later rows: a room counts as new once.
void count_new_rooms(BrowserState& s, const std::vector<Online::RoomRow>& rows, std::int32_t generation) {
    // A rebuild for the same listing, such as after a filter change, must not count again.
    if (generation == s.counted_generation)
        return;
    // Taken before the loop, because the first insert would make the set non-empty and the rest of
    // a first listing would then count as new.
    bool was_empty = s.seen_keys.empty();
    for (const Online::RoomRow& r : rows)
        if (s.seen_keys.insert(room_key(r)).second && s.counted_generation >= 0 && !was_empty)
            ++s.new_above;
    s.counted_generation = generation;
}

// Keeps a full window of ten rows where the list allows it: with 23 rooms, top 20 becomes 13; with
// 4 rooms the upper bound is 0.
std::int32_t limit_top(std::int32_t top, std::int32_t count) {
    return std::clamp(top, 0, std::max(count, 10) - 10);
}

ui::menu_item row(std::string label, std::function<void()> action) {
    ui::menu_item it;
    it.label = std::move(label);
    it.action = std::move(action);
    return it;
}

}  // namespace

BrowserState& browser_state() {
    static BrowserState* s = new BrowserState();  // kept to the end of the run
    return *s;
}

// Assigns into the existing object, so references already taken from browser_state() stay valid
// and see the cleared values.
void reset_browser_state() { browser_state() = BrowserState{}; }

std::string room_title(const Online::RoomRow& row) {
    if (row.random)
        return str(text_id::QUICK_MATCH_TAG);
    if (!row.name.empty())
        return row.name;
    return tr::format(tr::text{text_id::HOSTS_ROOM}, {{"name", row.p1}});
}

// Identifies a room across listings, where its index may change. The seen set and the remembered
// selection both depend on this format.
std::string room_key(const Online::RoomRow& row) { return row.code + "|" + row.watch + "|" + row.p1; }

// Lengths are in bytes: up to 16 pass unchanged, longer titles keep at most 15 plus an ellipsis.
// If a two-byte character occupies bytes 14 and 15, title[15] is a continuation byte, so end steps
// back to 14 and the character is dropped whole.
std::string cut_title(const std::string& title) {
    if (title.size() <= 16)
        return title;
    // A translated title may hold characters of several bytes: never end
    // inside one.
    std::size_t end = 15;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80)
        --end;
    return title.substr(0, end) + "\u2026";
}

std::vector<Online::RoomRow> browser_rows(const std::vector<Online::RoomRow>& all, std::int32_t filter,
                                          const std::string& you) {
    std::vector<Online::RoomRow> rows;
    for (const Online::RoomRow& r : all)
        if (filter == 0 || (filter == 1 ? !r.playing : r.playing))
            rows.push_back(r);
    // Open rooms precede running matches. Open rooms from the player's own region lead, then the
    // lower since value; matches go by most watchers, then the lower since. The stable sort leaves
    // full ties in the lobby's order, so they don't swap between rebuilds.
    std::stable_sort(rows.begin(), rows.end(), [&you](const Online::RoomRow& a, const Online::RoomRow& b) {
        if (a.playing != b.playing)
            return !a.playing;
        if (a.playing) {
            if (a.watchers != b.watchers)
                return a.watchers > b.watchers;
            return a.since < b.since;
        }
        bool ha = a.region == you, hb = b.region == you;
        if (ha != hb)
            return ha;
        return a.since < b.since;
    });
    return rows;
}

namespace pages {

ui::menu_page browser_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    BrowserState& s = browser_state();
    std::vector<Online::RoomRow> rows =
        browser_rows(online.browse_poll(settings, false), settings.rooms_filter, online.browse_you);
    // Capping after the sort drops the lowest-ranked rooms.
    if (rows.size() > max_room_rows)
        rows.resize(max_room_rows);
    const auto count = static_cast<std::int32_t>(rows.size());
    s.shown_generation = online.browse_changes;
    count_new_rooms(s, rows, online.browse_changes);

    ui::menu_page p;
    p.title = str(text_id::P_ONLINE);
    // The renderer keeps the window and the selection's key in step.
    p.redraw_on_select = true;
    // Stays -1 when the remembered room has left the list or is filtered out; the page then falls
    // back to the last fixed row.
    std::int32_t found = -1;
    if (count > 0 && !s.selected_key.empty())
        for (std::int32_t i = 0; i < count; ++i)
            if (room_key(rows[static_cast<std::size_t>(i)]) == s.selected_key)
                found = i;
    if (found >= 0) {
        // Keeps the room on the same screen line: if it was 4 lines below the top and is now at
        // index 15, the window starts at 11, within the list's limits.
        s.top = limit_top(found - s.offset, count);
        p.selection = 8 + found;
    } else {
        s.selected_key.clear();
        p.selection = std::min(s.fixed_row, 7);
    }
    // The list may have shrunk since the last draw, so a kept scroll position needs limiting as
    // well.
    s.top = limit_top(s.top, count);

    // Shared by the row actions and the renderer, so a failure text written by an action shows at
    // the next draw without a rebuild.
    auto status = std::make_shared<std::string>();
    std::function<void()> your_name = [&settings, &menu, changed] {
        menu.push(name_page(settings, menu, changed, {}));
    };
    // The push order fixes the row numbers: 0 name, 1 to 4 actions, 5 to 7 filters, rooms from 8.
    // Inserting a row here means changing the constants in the key handler and the renderer.
    p.rows.push_back(row(str(text_id::P_YOUR_NAME), your_name));
    p.rows.push_back(row(str(text_id::QUICK_MATCH), [&online, &settings, &menu, status, changed] {
        name_gate(settings, menu, changed, [&online, &settings, &menu, status, changed] {
            tr::line why;
            if (starts().find_random(online, settings, why))
                open_online_page(online, settings, menu, changed);
            else
                *status = tr::render(why, tr::current_language());
        });
    }));
    p.rows.push_back(row(str(text_id::P_CREATE_ROOM), [&online, &settings, &menu, changed] {
        name_gate(settings, menu, changed,
                  [&online, &settings, &menu, changed] { menu.push(create_room_page(online, settings, menu, changed)); });
    }));
    p.rows.push_back(row(str(text_id::P_ENTER_CODE), [&online, &settings, &menu, changed] {
        name_gate(settings, menu, changed,
                  [&online, &settings, &menu, changed] { menu.push(code_page(online, settings, menu, changed)); });
    }));
    p.rows.push_back(row(str(text_id::P_MORE), [&online, &settings, &menu, changed] {
        menu.push(more_page(online, settings, menu, changed));
    }));
    const std::uint16_t filters[] = {text_id::FILTER_ALL, text_id::FILTER_OPEN, text_id::FILTER_PLAYING};
    for (std::int32_t f = 0; f < 3; ++f)
        p.rows.push_back(row(str(filters[f]), [&online, &settings, &menu, changed, f] {
            // The setting must change before the page is built again, since browser_page reads it
            // to filter.
            settings.rooms_filter = f;
            changed();
            browser_state().top = 0;
            browser_state().selected_key.clear();
            menu.replace(page(online, settings, menu, changed), -1);
        }));
    for (const Online::RoomRow& r : rows)
        p.rows.push_back(row(room_title(r), [&online, &settings, &menu, changed, r, status] {
            room_act(online, settings, menu, changed, r, status, r.room2);
        }));
    // Takes a copy of rows and must come before the renderer below, which moves them away.
    p.on_event = browser_keys(online, settings, menu, changed, rows);
    // Narrower than 16:9 the columns close up to fit the screen's width.
    p.redraw_on_resize = true;
    p.render = [&menu, draw = browser_render(online, settings, std::move(rows), status)](int selected, bool pad) {
        std::string out = draw(selected, pad);
        return menu.context_size().first < wide_dp ? "<div class=\"narrow\">" + out + "</div>" : out;
    };
    return p;
}

}  // namespace pages

void refresh_browser(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                     const std::function<ui::menu_page()>& build) {
    if (online.mode != online_mode::idle)
        return;
    if (online.last_match.valid || !tr::render(online.error, tr::current_language()).empty())
        return;
    // Polled before the comparison, so a listing that arrives with this call is noticed at once.
    online.browse_poll(settings, false);
    BrowserState& s = browser_state();
    // With the same listing, a changed player count needs just a redraw; the page and its rows are
    // kept.
    if (online.browse_changes == s.shown_generation) {
        int n = starts().random_count(online, settings);
        if (n == s.shown_online)
            return;
        s.shown_online = n;
        if (menu.is_open())
            menu.refresh();
        return;
    }
    // While the menu is closed shown_generation stays behind, so the rebuild happens on the first
    // call that finds it open.
    if (menu.is_open())
        menu.replace(build(), -1);
}

}  // namespace online_menu
