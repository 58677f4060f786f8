// The customise page's markup, second half: the item panel (items, colour
// chips or change moves), the information block and the footer.
#include <algorithm>

#include "ui/customise/page.h"
#include "ui/customise/page_texts.h"
#include "ui/customise/view.h"
#include "ui/doc/doc.h"
#include "ui/entry/entry_texts.h"
#include "ui/tr.h"

namespace customise {

namespace {

// Per fighter: move A options 1 and 2, move B options 1 and 2.
constexpr const char* kMoveNames[16][4] = {
    {"Mid Punch (6P)", "Elbow (6P)", "Standing Knee (K+G)", "Jumping Knee (K+G)"},
    {"Crescent Heel (4K+G)", "Spin Edge Kick (4K+G)", "Spinning Scarecrow (K+G)", nullptr},
    {"Kosouken (4P)", "Koenhekiken (4P)", "Kokyakuhaiten (K)", "Low Sweep (K)"},
    {"Backfist (4P)", "Ohsougeki (4P)", "Knuckle (6P)", "Suikoubougetsu (6P)"},
    {"Elbow Stump (4P)", "Elbow Stump, VF4's (4P)", "Body Stab (P+K)", "Hell Stab (P+K)"},
    {"Double Palm (4P)", "Jouhachuushou (4P)", "Punch (P)", "Chuutenshou (P)"},
    {"Stepping Middle Kick (66K)", "Dash Hammer Kick (66K)", "Smash Low Kick (2K)", "Toe Kick (2K)"},
    {"Yougeki (2_3P)", "Ganzanha (2_3P)", "Heavy Circular Kick (46K)", "Doukudaki (46K)"},
    {"Knee (6K)", "Jumping Knee (6K)", "Inyou (4P)", "Haitenkoushu (4P)"},
    {"Knee Lift (6K)", "Knee Blast (6K)", "Push Up (6P+K)", "Tomahawk Flash (6P+K)"},
    {"Elbow Strike (66P+K)", "Turning Elbow Strike (66P+K)", "High Kick, High Strike (K P)",
     "High Kick, High Kick (K K)"},
    {"Single Palm (2_6P)", "Souryuushukkai (2_6P)", "Punch (P)", "Teishitsushouken (P)"},
    {nullptr, nullptr, "Intercept Body Blow (G+2P)", "Body Hook (G+2P)"},
    {nullptr, nullptr, nullptr, nullptr},
    {"Tettsui (4P)", "Chiryusatsu (4P)", nullptr, nullptr},
    {"Rising Upper (2_3P)", "Rising Elbow (2_3P)", nullptr, nullptr},
};

// Goes into the markup as it is, between parts that are already escaped.
const std::string kDot = " \u00B7 ";

// Gives an empty list when there are no item models or no callback, so callers can take its size
// without further tests.
std::vector<unsigned char> list_of(const Host& host, int place) {
    return host.has_items && host.item_list ? host.item_list(page_fighter(), place) : std::vector<unsigned char>{};
}

// An own colour of 0 means none is set and gives an empty text rather than black.
std::string own_where(uint32_t own) { return own ? "#" + colour_hex(own) : std::string(); }

void item_panel_body(View& v, int p) {
    Host& host = v.host;
    const std::vector<unsigned char> list = list_of(host, p);
    // The extra one is the "none" cell, so n is at least 1 and entry i of the panel is list[i -
    // 1].
    const int n = static_cast<int>(std::min<size_t>(list.size(), kMaxItems)) + 1;
    const int columns = n < 29 ? 2 : 3;
    // Rounds up, then shares a height of 300 among the lines with 36 as the limit. 21 cells make 2
    // columns of 11 lines, 27 high each; 29 cells make 3 columns of 10 lines, 30 high each.
    const int lines = (n + columns - 1) / columns;
    const int h = std::min(300 / std::max(lines, 1), 36);
    const int w = columns == 2 ? 188 : 124;
    std::string& o = v.out;
    o += "<div class=\"cu-list";
    if (lines >= 12)
        o += " tight";
    if (n >= 29)
        o += " three";
    o += "\">";
    // Three less than the line step, which leaves a gap between neighbouring entries.
    const std::string hh = std::to_string(h - 3);
    for (int i = 0; i < n; ++i) {
        const bool locked = is_locked_choice(host, p, i);
        const bool on = is_current_choice(host, p, i);
        std::string label;
        if (i == 0)
            label = esc_text(text_id::CU_NONE);
        else if (locked)
            label = "???";
        else if (auto name = unlocks::item_display_name(page_fighter(), list[static_cast<size_t>(i - 1)], costume == 1))
            label = ui::html_escape(*name);
        else
            label = ui::html_escape(tr::format(tr::text{tr::CU_ITEM}, {{"n", two_digits(i)}}));
        std::string classes = "cu-item";
        if (on)
            classes += " on";
        if (locked)
            classes += " locked";
        o += "<div " + row_attrs(kFirstCell + i, v.selected, classes) + " style=\"left: " +
             std::to_string(i / lines * w) + "dp; top: " + std::to_string(i % lines * h) + "dp; height: " + hh +
             "dp; line-height: " + hh + "dp;\"><div class=\"cu-inum\">" + (i == 0 ? "\u2013" : two_digits(i)) +
             "</div><div class=\"cu-iname\">" + label + "</div>";
        if (on)
            o += "<div class=\"cu-ion\">" + esc_text(text_id::CU_ON) + "</div>";
        o += "</div>";
    }
    o += "</div>";
}

void moves_body(View& v) {
    std::string& o = v.out;
    o += "<div class=\"cu-moves\">";
    for (int m = 0; m < 2; ++m) {
        o += "<div class=\"cu-mvlabel\">" + esc_text(m == 0 ? text_id::CU_MOVE_A : text_id::CU_MOVE_B) + "</div>";
        for (int opt = 0; opt < 2; ++opt) {
            // The same numbering put_choice takes apart: move B, second option is 2 * 1 + 1 = 3.
            // move_name counts options from 1, hence opt + 1 there.
            const int index = 2 * m + opt;
            const bool locked = is_locked_choice(v.host, 6, index);
            const bool on = is_current_choice(v.host, 6, index);
            const char* name = move_name(page_fighter(), m, opt + 1);
            const std::string shown =
                name ? std::string(name) : tr::format(tr::text{tr::CU_OPTION_N}, {{"n", std::to_string(opt + 1)}});
            std::string classes = "cu-mvopt";
            if (on)
                classes += " on";
            if (locked)
                classes += " locked";
            o += "<div " + row_attrs(kFirstCell + index, v.selected, classes) + "><div class=\"cu-mvnum\">" +
                 std::to_string(opt + 1) + "</div><div class=\"cu-mvname\">" + ui::html_escape(shown) + "</div>";
            // A locked option shows the rank it needs in place of the worn mark, even if its bit
            // is set in the stored look. The rank named here must match the limit of 9 in
            // is_locked_choice.
            if (locked)
                o += "<div class=\"cu-ilock\">" +
                     ui::html_escape(tr::format(tr::text{text_id::CU_FROM_RANK}, {{"rank", unlocks::rank_name(9)}})) +
                     "</div>";
            else if (on)
                o += "<div class=\"cu-ion\">" + esc_text(text_id::CU_ON) + "</div>";
            o += "</div>";
        }
    }
    o += "</div>";
}

void panel(View& v) {
    Host& host = v.host;
    const int c = category;
    // Stays empty for colours, hair and moves, and while the item lists are still empty. It holds
    // plain text, since it is escaped once when the head is written.
    std::string count;
    if (c <= 3 && !v.no_items) {
        const unlocks::Fighter* record = page_record(host);
        const size_t all = list_of(host, c).size();
        if (!host.has_items)
            count = tr::str(tr::text{text_id::CU_DISC_ONLY});
        else if (!items_open(host) && record)
            count = tr::format(tr::text{text_id::CU_EARNED_N},
                               {{"n", std::to_string(earned_count(host, c))}, {"all", std::to_string(all)}});
        else
            count = tr::format(tr::text{text_id::CU_ITEMS_N}, {{"n", std::to_string(all)}});
    }
    std::string& o = v.out;
    o += "<div class=\"cu-panel\"><div class=\"cu-head\"><div class=\"cu-headname\">" + esc_text(category_text(c)) +
         "</div><div class=\"cu-headcount\">" + ui::html_escape(count) + "</div></div>";
    if (c <= 3 && !host.has_items) {
        o += "<div class=\"cu-empty\">" +
             esc_text(host.has_hair_eyes ? text_id::CU_HELP_CART : text_id::CU_HELP_CART_COLOURS) + "</div>";
    } else if (c <= 3 && v.no_items) {
        o += "<div class=\"cu-empty\">" + esc_text(text_id::CU_GETTING_READY) + "</div>";
    } else if (c <= 3) {
        item_panel_body(v, c);
    } else if (c == 4 || c == 5) {
        // colour_panels has already appended its rows when it returns, so the matching note lands
        // below them. Without a swatches callback it returns false every time, and the note would
        // never go away, hence the second test.
        const bool ready = colour_panels(v);
        if (!ready && host.swatches)
            o += "<div class=\"cu-matching\">" + esc_text(text_id::CU_MATCHING) + "</div>";
    } else {
        moves_body(v);
    }
    o += "</div>";
}

std::string summary_what(const Host& host) {
    std::string what = ui::html_escape(page_fighter_name());
    if (const unlocks::Fighter* r = page_record(host))
        what += kDot + ui::html_escape(unlocks::rank_name(unlocks::rank_from_points(r->points)));
    return what;
}

// Gives the wins and losses when there is a record. Without one it counts the worn items of the
// current look, so two items give "2 / 4".
std::string summary_where(const Host& host) {
    if (const unlocks::Fighter* r = page_record(host))
        return ui::html_escape(tr::format(tr::text{text_id::CU_RECORD},
                                          {{"won", std::to_string(r->wins)}, {"lost", std::to_string(r->losses)}}));
    const naomi2::Vf4Look l = current_look(host);
    int worn = 0;
    for (uint8_t item : l.items)
        worn += item != 0 ? 1 : 0;
    return std::to_string(worn) + " / 4";
}

// Fills both texts for grid cell i as finished markup, so every name is escaped here and info adds
// them unchanged. info calls it after choice_exists has accepted the cell.
void choice_lines(const View& v, int i, std::string& what, std::string& where) {
    const Host& host = v.host;
    const int c = category;
    const int n = host.colour_count;
    const naomi2::Vf4Look l = current_look(host);
    if (c <= 3) {
        const std::vector<unsigned char> list = list_of(host, c);
        std::string label;
        if (i == 0)
            label = esc_text(text_id::CU_NONE);
        else if (is_locked_choice(host, c, i))
            label = two_digits(i) + "  " + esc_text(text_id::CU_LOCKED);
        else if (auto name = i <= static_cast<int>(list.size())
                                 ? unlocks::item_display_name(page_fighter(), list[static_cast<size_t>(i - 1)],
                                                              costume == 1)
                                 : std::nullopt)
            label = two_digits(i) + "  " + ui::html_escape(*name);
        else
            label = ui::html_escape(tr::format(tr::text{tr::CU_ITEM}, {{"n", two_digits(i)}}));
        what = esc_text(category_text(c)) + kDot + label;
        where = std::to_string(i) + " / " + std::to_string(list.size());
    } else if (c == 4) {
        // Cell 45 is part 2, choice 3, and is shown as colour 3 of part 3. Choices count from 0,
        // so the last of n colours is n - 1.
        const int part = i / 21, k = i % 21;
        what = ui::html_escape(tr::format(tr::text{text_id::CU_COLOUR}, {{"n", std::to_string(part + 1)}})) + kDot +
               (k == n ? esc_text(text_id::CU_CUSTOM) : k == 0 ? esc_text(text_id::CU_AS_MADE) : std::to_string(k));
        where = k == n ? own_where(l.own_rgb[part & 3]) : std::to_string(k) + " / " + std::to_string(n - 1);
    } else if (c == 5) {
        // The own colour cells come first, because the branches below would show 3 as eye choice
        // -13 and 20 as eye choice 4 of 3.
        if (i == 3 || i == 20) {
            what = esc_text(i == 3 ? text_id::CU_HAIR_COLOR : text_id::CU_EYE_COLOR) + kDot +
                   esc_text(text_id::CU_CUSTOM);
            where = own_where(i == 3 ? l.hair_rgb : l.eye_rgb);
        } else if (i <= 2) {
            what = esc_text(text_id::CU_HAIR_COLOR) + kDot +
                   (i == 0 ? esc_text(text_id::CU_AS_MADE) : std::to_string(i));
            where = std::to_string(i) + " / 2";
        } else {
            what = esc_text(text_id::CU_EYE_COLOR) + kDot +
                   (i == 16 ? esc_text(text_id::CU_AS_MADE) : std::to_string(i - 16));
            where = std::to_string(i - 16) + " / 3";
        }
    } else {
        // Cell 3 is move 1, option 1, shown as move B, 2 of 2. A move without a name leaves just
        // the number.
        const int m = i / 2, o = i % 2;
        what = esc_text(m == 0 ? text_id::CU_MOVE_A : text_id::CU_MOVE_B) + kDot + std::to_string(o + 1);
        if (const char* name = move_name(page_fighter(), m, o + 1))
            what += "  " + ui::html_escape(name);
        where = std::to_string(o + 1) + " / 2";
    }
    // A cell is marked as worn, as being tried, or not at all. Locked cells get neither word, and
    // neither do item cells that are not worn when there are no item models.
    const bool on = is_current_choice(host, c, i);
    const bool locked = is_locked_choice(host, c, i);
    if (on && !locked)
        what += " <span class=\"cu-onword\">" + esc_text(text_id::CU_ON) + "</span>";
    else if (!locked && (c >= 4 || host.has_items))
        what += " <span class=\"cu-trying\">" + esc_text(text_id::CU_TRYING) + "</span>";
}

// Describes the selected row. Rows 0 and 1 are the costumes, 11 the profile, 12 to 17 the six
// looks and 18 the options of the active look; grid cells start at kFirstCell and end before
// kVf1Row. A selection that fits none of these, such as -1, gets the fighter's summary.
void info(View& v) {
    Host& host = v.host;
    const int s = v.selected;
    std::string what, where;
    const looks::Profile& prof = host.looks->profiles[static_cast<size_t>(profile & 3)];
    if (s == 0 || s == 1) {
        what = esc_text(text_id::CU_COSTUME) + kDot + esc_text(s == 0 ? text_id::CU_TYPE_A : text_id::CU_TYPE_B);
    } else if (s == 11) {
        what = esc_text(tr::CU_PROFILE) + kDot + ui::html_escape(prof.name);
        where = std::to_string((profile & 3) + 1) + " / 4";
    } else if (s == kStageRow && !host.stages.empty()) {
        const auto& st = host.stages;
        const auto it = std::find(st.begin(), st.end(), host.stage);
        // A stage that is not in the list is counted as the first, which agrees with step_stage.
        what = esc_text(text_id::CU_STAGE) + kDot + stage_name(host.stage);
        where = std::to_string(it == st.end() ? 1 : it - st.begin() + 1) + " / " + std::to_string(st.size());
    } else if (s == kVf1Row) {
        what = esc_text(tr::CU_VF1) + kDot +
               (current_look(host).vf1_model == 1 ? "<span class=\"cu-onword\">" + esc_text(tr::ON) + "</span>"
                                                  : esc_text(tr::OFF));
    } else if (s >= 12 && s <= 17) {
        // Row 12 is slot 0, so the name takes s - 12 and the shown place takes s - 11: row 14 is
        // the third look, "3 / 6".
        what = ui::html_escape(page_fighter_name()) + kDot + ui::html_escape(look_display_name(host, s - 12));
        where = std::to_string(s - 11) + " / 6";
    } else if (s == 18) {
        what = ui::html_escape(page_fighter_name()) + kDot +
               ui::html_escape(look_display_name(host, prof.active[static_cast<size_t>(page_fighter())])) + kDot +
               esc_text(text_id::CU_OPTIONS);
    } else if (s >= kFirstCell && s < kVf1Row && choice_exists(host, category, s - kFirstCell)) {
        choice_lines(v, s - kFirstCell, what, where);
    } else {
        what = summary_what(host);
        where = summary_where(host);
    }
    v.out += "<div class=\"cu-info\"><div class=\"cu-what\">" + what + "</div><div class=\"cu-where\">" + where +
             "</div></div>";
}

// Fixed rows are answered first, then a locked cell, then the category as a whole. The order
// matters because the category tests below do not look at which fixed row is selected.
uint16_t help_text(const View& v) {
    const Host& host = v.host;
    const int s = v.selected, c = category;
    if (s == 0 || s == 1)
        return text_id::CU_HELP_COSTUME;
    if (s == 11)
        return text_id::CU_HELP_PROFILE;
    if (s == kVf1Row)
        return text_id::CU_HELP_VF1;
    if (s == kStageRow)
        return text_id::CU_HELP_STAGE;
    if (s >= 12 && s <= 17)
        return text_id::CU_HELP_SLOT;
    if (s == 18)
        return text_id::CU_HELP_OPTIONS;
    // A locked move keeps the moves help, since its own entry already names the rank it needs.
    if (s >= kFirstCell && s < kVf1Row && c != 6 && is_locked_choice(host, c, s - kFirstCell))
        return text_id::CU_HELP_LOCKED;
    if (c <= 3)
        return host.has_items ? text_id::CU_HELP_ITEM
                              : host.has_hair_eyes ? text_id::CU_HELP_CART : text_id::CU_HELP_CART_COLOURS;
    // The test against kFirstCell keeps a selection outside the grid from being taken for an own
    // colour cell by its remainder.
    if (c == 4)
        return s >= kFirstCell && (s - kFirstCell) % 21 == host.colour_count ? text_id::CU_HELP_CUSTOM
                                                                             : text_id::CU_HELP_COLOUR;
    return c == 5 ? text_id::CU_HELP_HAIR : text_id::CU_HELP_MOVES;
}

void footer(View& v) {
    std::string& o = v.out;
    o += "<div class=\"cu-foot\"><div class=\"cu-help\">" + esc_text(help_text(v)) + "</div><div class=\"cu-hints\">";
    if (v.pad)
        o += key_hint("Y", text_id::HINT_RANDOM) + key_hint("X", text_id::HINT_REMOVE) + key_hint("B", online_menu::text_id::HINT_BACK) +
             key_hint("A", text_id::HINT_PUT_ON);
    else
        o += key_hint("R", text_id::HINT_RANDOM) + key_hint("Del", text_id::HINT_REMOVE) +
             key_hint("Esc", online_menu::text_id::HINT_BACK) + key_hint("Enter", text_id::HINT_PUT_ON);
    // Closes the hints, the footer and the frame that was opened before page_html_rest ran, so
    // nothing of the page may be appended after this.
    o += "</div></div></div>";
}

}  // namespace

// fighter and move count from 0 but option counts from 1: fighter 8, move 1, option 2 reads entry
// 3 of row 8, "Haitenkoushu (4P)". The result can be null for arguments in range too, as some
// table entries have no name, so callers must test it.
const char* move_name(int32_t fighter, int32_t move, int32_t option) {
    if (fighter < 0 || fighter > 15 || move < 0 || move > 1 || option < 1 || option > 2)
        return nullptr;
    return kMoveNames[fighter][move * 2 + option - 1];
}

void page_html_rest(View& v) {
    // The three parts append to the same text in the order they appear on the page, and the footer
    // must stay last because it closes the frame.
    panel(v);
    info(v);
    footer(v);
}

}  // namespace customise
