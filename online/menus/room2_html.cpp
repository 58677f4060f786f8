// The room page's markup: title, code, where the player stands, the table
// card and the buttons on the left; the line, cut to what the screen's
// height holds with the player's own row kept, on the right. Every outside
// text is escaped; nothing here changes the room.
#include <algorithm>
#include <cmath>

#include "online/menus/copy_note.h"
#include "online/menus/menu_texts.h"
#include "online/menus/room2_page.h"
#include "online/menus/room2_texts.h"
#include "online/menus/screen_texts.h"
#include "online/online_texts.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"

namespace online_menu {

namespace {

// Two spaces, a middle dot and two spaces.
constexpr const char* sep = "  \xC2\xB7  ";

std::string text(std::uint16_t id) { return tr::str(tr::text{id}); }
std::string esc(std::uint16_t id) { return ui::html_escape(text(id)); }
// `name` is the placeholder in the text, not a player's name, and `n` is the number that replaces
// it.
std::string fmt(std::uint16_t id, const std::string& name, std::int64_t n) {
    return tr::format(tr::text{id}, {{name, std::to_string(n)}});
}
// Does not check for -1; callers must skip rows the page left out.
std::string button(int row, int selected, std::uint16_t label) {
    return "<div " + ui::menu_row_html(row, selected, "btn") + ">" + esc(label) + "</div>";
}

// The order of the tests matters: an unanswered call hides every other state, and a seat at the
// table comes before watching. A player with no call, seat, watcher mark or place in line gets an
// empty string.
std::string chip(const Online& online, const Online::Room2& r) {
    if (r.called && !r.start_pressed) {
        // Adding 0.99 before cutting the fraction rounds up, so the count does not reach 0 early:
        // 2500 ms left gives 3.49 and shows 3, exactly 1000 ms gives 1.99 and shows 1. Once the
        // deadline is well past, the number is held at 0.
        const double left = (r.call_deadline - online.now_ms) / 1000.0 + 0.99;
        const std::int64_t n = left > 0 ? static_cast<std::int64_t>(std::trunc(left)) : 0;
        return ui::html_div("r2chip turn", ui::html_escape(text(online_text::ROOM2_CHIP_YOUR_TURN) + sep +
                                                  fmt(text_id::ROOM2_GET_READY_N, "n", n)));
    }
    // Places in line count from 1; 0 means seated at the table.
    if (r.line_pos == 0)
        return ui::html_div("r2chip", esc(text_id::ROOM2_CHIP_TABLE));
    if (r.watcher)
        return ui::html_div("r2chip watch", esc(text_id::ROOM2_CHIP_WATCHING));
    if (r.line_pos >= 1) {
        if (r.ready)
            return ui::html_div("r2chip ready", ui::html_escape(fmt(text_id::ROOM2_CHIP_LINE_READY, "n", r.line_pos)));
        return ui::html_div("r2chip away", ui::html_escape(fmt(text_id::ROOM2_CHIP_LINE_AWAY, "n", r.line_pos)));
    }
    return {};
}

// Each seat is drawn on its own, so one may be empty while the other is taken. The streak belongs
// to the holder, and `holder` names that seat as "a" or "b"; any other value shows no streak.
std::string table_card(const Online::Room2& r) {
    std::string out = "<div class=\"r2card\">" + ui::html_div("ph", esc(text_id::ROOM2_TABLE));
    if (r.has_seat_a)
        out += room2_seat_html(r, r.seat_a, r.holder == "a");
    if (r.has_seat_a && r.has_seat_b)
        out += ui::html_div("r2vs", "VS");
    if (r.has_seat_b)
        out += room2_seat_html(r, r.seat_b, r.holder == "b");
    if (!r.has_seat_a && !r.has_seat_b)
        out += ui::html_div("r2seat", ui::html_div("r2sn", "\xE2\x80\x94"));
    // Shown while at least one seat is free, below whatever was drawn above. A seated player is
    // told something different from those in line.
    if (!(r.has_seat_a && r.has_seat_b))
        out += ui::html_div("pq r2wait", esc(r.line_pos == 0 ? text_id::ROOM2_FIRST_PLAYS : text_id::ROOM2_WAITING));
    return out + "</div>";
}

// Returns a 0-based index into the line. A call in progress wins: call_pos 3 in a line of 5 gives
// 2. A call_pos outside the line, such as 6 of 5, is ignored and the first ready member is taken;
// -1 means nobody is ready.
int next_index(const Online::Room2& r) {
    const int count = static_cast<int>(r.line.size());
    if (r.has_call && r.call_pos >= 1 && r.call_pos <= count)
        return r.call_pos - 1;
    for (int i = 0; i < count; ++i)
        if (r.line[static_cast<std::size_t>(i)].ready)
            return i;
    return -1;
}

std::string member_row(const Online::Room2& r, int i, int next) {
    const Online::Room2::Member& m = r.line[static_cast<std::size_t>(i)];
    // `i` counts from 0 and line_pos from 1, hence the offset. A line_pos of 0 or -1 matches no
    // row.
    const bool me = i + 1 == r.line_pos;
    std::string cls = "r2row";
    if (me)
        cls += " me";
    if (!m.ready)
        cls += " away";
    // A member without a flag gets an empty box, so each row has the same elements before the
    // name.
    std::string flag = flag_html(m.country, "flag r2f");
    if (flag.empty())
        flag = "<div class=\"r2nf\"></div>";
    std::string out = "<div class=\"" + cls + "\">" + ui::html_div("r2n", std::to_string(i + 1)) + flag +
                      ui::html_div("r2nm", ui::html_escape(m.name));
    if (me)
        out += ui::html_div("r2t you", esc(text_id::ROOM2_TAG_YOU));
    if (i == next)
        out += ui::html_div("r2t next", esc(text_id::ROOM2_TAG_NEXT));
    out += m.ready ? ui::html_div("r2t ready", esc(text_id::ROOM2_TAG_READY)) : ui::html_div("r2t away", esc(text_id::ROOM2_TAG_AWAY));
    return out + "</div>";
}

std::string right_column(const Online& online, const ui::game_menu& menu, const Online::Room2& r,
                         const Room2Rows& rows) {
    const int count = static_cast<int>(r.line.size());
    std::string out = "<div class=\"r2lh\"><div>" + esc(text_id::ROOM2_LINE) + "</div>";
    if (count > 0) {
        int ready = 0;
        for (const Online::Room2::Member& m : r.line)
            ready += m.ready ? 1 : 0;
        out += ui::html_div("r2lc", ui::html_escape(std::to_string(count) + sep + fmt(text_id::ROOM2_N_READY, "n", ready)));
    }
    out += "</div><div class=\"r2list\">";
    if (count == 0) {
        out += ui::html_div("r2row r2empty", "<div>" + esc(text_id::ROOM2_LINE_EMPTY) + "</div>");
    } else {
        // The size is read at each draw, so the number of rows follows the window.
        const auto [w, h] = menu.context_size();
        // Found over the whole line, not the visible part. If that member falls inside a "more"
        // row, no row carries the NEXT tag.
        const int next = next_index(r);
        for (const LineEntry& e : line_window(count, r.line_pos, line_window_rows(w, h)))
            out += e.index >= 0 ? member_row(r, e.index, next)
                                : ui::html_div("r2row r2more",
                                      "<div>" + ui::html_escape(fmt(text_id::ROOM2_MORE_N, "n", e.more)) + "</div>");
    }
    out += "</div>";
    if (r.watchers > 0)
        out += ui::html_div("r2watch", ui::html_escape(fmt(text_id::N_WATCHING, "n", r.watchers)));
    out += "<div class=\"r2foot\">";
    // Both notes use the same element id, so at most one may be written. The copied note takes
    // precedence, and without a READY row neither appears unless something was just copied.
    if (copy_note_showing(online, menu))
        out += "<div id=\"pagehelp\" class=\"r2help good\">" + esc(screen_text::COPIED) + "</div>";
    else if (rows.ready >= 0)
        out += "<div id=\"pagehelp\" class=\"r2help\">" + esc(text_id::ROOM2_READY_NOTE) + "</div>";
    return out + "<div id=\"pagenote\" class=\"r2note\"></div></div>";
}

}  // namespace

int line_window_rows(int w, int h) {
    // Half a unit is added so that float rounding cannot drop a row when the extra height is an
    // exact multiple of 28.
    float x = 0.5f;
    if (w > 0 && h > 0) {
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        // The smaller ratio fits the 1280 x 720 layout inside the context, so only shapes taller
        // than 16:9 gain rows. 1920 x 1080 scales by 1.5 back to 720 and keeps 15; 1280 x 800
        // leaves 80.5, which is 2 more, so 17.
        const float scale = std::min(fw / 1280.0f, fh / 720.0f);
        x = fh / scale - 720.0f + 0.5f;
    }
    const int extra = static_cast<int>(x / 28.0f);
    return 15 + std::max(extra, 0);
}

std::vector<LineEntry> line_window(int count, int place, int rows) {
    std::vector<LineEntry> out;
    // A place beyond the end of the line is treated as not being in it, so no index past the last
    // member is produced.
    const int p = place > count ? 0 : place;
    auto members = [&out](int from, int to) {
        for (int i = from; i < to; ++i)
            out.push_back({i, 0});
    };
    if (count <= rows) {
        members(0, count);
    } else if (p < rows) {
        // The player is among the first rows - 1 or not in line, so the top of the line is enough.
        // With 20 members and 15 rows, indices 0 to 13 are shown and the last row stands for 6.
        members(0, rows - 1);
        out.push_back({-1, count - (rows - 1)});
    } else {
        // Keeps one row for whoever stands behind the player, if anyone. For 20 members, place 17
        // and 15 rows, `head` is 12: 12 members, a row for 4 more, the player, and a row for the
        // last 3, 15 in all. line_window_rows gives at least 15, which keeps `head` positive.
        const int a = p < count ? 1 : 0;
        const int head = rows - 2 - a;
        members(0, head);
        out.push_back({-1, (p - 1) - head});
        out.push_back({p - 1, 0});
        // A single member behind the player is shown in person, since a "more" row would take the
        // same space.
        if (count - p == 1)
            out.push_back({count - 1, 0});
        else if (count - p >= 2)
            out.push_back({-1, count - p});
    }
    return out;
}

std::string room2_seat_html(const Online::Room2& room, const Online::Room2::Member& member, bool show_streak) {
    std::string out = "<div class=\"r2seat\">" + flag_html(member.country, "flag r2f") +
                      ui::html_div("r2sn", ui::html_escape(member.name));
    // A streak of 1 has its own text without a number; 0 shows nothing.
    if (show_streak && room.streak >= 1)
        out += ui::html_div("r2st", room.streak == 1 ? esc(online_text::ROOM2_STREAK_1)
                                            : ui::html_escape(fmt(text_id::ROOM2_WINS_N, "n", room.streak)));
    return out + "</div>";
}

std::string room2_html(const Online& online, const ui::game_menu& menu, bool called_form, const Room2Rows& rows,
                       int selected, bool pad) {
    const Online::Room2* rp = online.room2.get();
    if (!rp)
        return "<div class=\"scr\"></div>";
    const Online::Room2& r = *rp;
    // Must stay the exact opposite of in_room in room2_page, or the markup and the rows would
    // disagree about whether the player is in.
    const bool entering = r.mid.empty() || !r.has_state;
    const std::string code = online.room_code_text();

    // Falls back from the room's name to its code, then to a fixed text, so the title is never
    // blank for want of a name.
    std::string title = r.room_name;
    if (title.empty())
        title = code;
    if (title.empty())
        title = text(text_id::ROOM_OPEN);

    // The length is measured in bytes; from 13 on the title takes the "long" class.
    std::string left = ui::html_div(title.size() >= 13 ? "r2title long" : "r2title", ui::html_escape(title));
    left += ui::html_div("r2code", code.empty() ? "&nbsp;" : ui::html_escape(tr::format(tr::text{text_id::ROOM2_CODE},
                                                                                {{"code", code}})));
    if (entering)
        left += ui::html_div("r2status", esc(text_id::ROOM2_ENTERING));
    else
        left += chip(online, r) + table_card(r);

    std::string btns;
    // `called_form` is fixed when the page is built, while r.ready is read live at each draw.
    if (rows.ready >= 0)
        btns += button(rows.ready, selected,
                       called_form ? text_id::BUTTON_READY_NOW
                       : r.ready   ? text_id::BUTTON_READY_ON
                                   : text_id::BUTTON_READY_OFF);
    // The order here is the order on the screen, and it must follow the order in which room2_page
    // adds its rows, or moving the selection would jump between buttons.
    const std::pair<int, std::uint16_t> rest[] = {
        {rows.not_now, text_id::BUTTON_NOT_NOW},           {rows.join, text_id::BUTTON_JOIN_LINE},
        {rows.watch, text_id::BUTTON_WATCH},               {rows.leave_line, text_id::BUTTON_LEAVE_LINE},
        {rows.copy, text_id::BUTTON_COPY_CODE_CAPS},       {rows.settings, text_id::BUTTON_ROOM_SETTINGS},
    };
    for (const auto& [index, label] : rest)
        if (index >= 0)
            btns += button(index, selected, label);
    // Needs no check for -1, because room2_page adds this row in every state.
    btns += button(rows.leave, selected, text_id::BUTTON_LEAVE_ROOM);
    left += ui::html_div("r2btns", btns);

    const std::string right = entering ? std::string() : right_column(online, menu, r, rows);

    KeyHint hints[] = {
        {"A", "Enter", tr::make_line(tr::text{text_id::HINT_SELECT})},
        {"B", "Esc", tr::make_line(tr::text{text_id::HINT_CLOSE_MENU})},
    };
    return "<div class=\"scr\"><div class=\"r2room\"><div class=\"r2cols\">" + ui::html_div("r2left", left) +
           ui::html_div("r2right", right) + "</div></div>" + foot_html(pad, hints, std::size(hints)) + "</div>";
}

}  // namespace online_menu
