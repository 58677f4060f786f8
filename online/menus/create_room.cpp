// The Create room page: a new public room's name, listing and rules, and
// CREATE. The rules stay the page's own until CREATE stores them, so leaving
// drops them; the name and the listing are stored the moment they change.
#include <algorithm>
#include <memory>

#include "app/settings/settings.h"
#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "online/menus/room2_page.h"
#include "online/menus/room2_texts.h"
#include "online/menus/rooms_texts.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"

namespace online_menu {

namespace {

namespace rt = rooms_text;

std::string str(std::uint16_t id) { return tr::str(tr::text{id}); }
std::string on_off(bool on) { return str(on ? tr::ON : tr::OFF); }

// Zero stands for no limit and gets words; 4 shows as "4".
std::string players_text(std::int32_t max) { return max == 0 ? str(text_id::ROOM2_NO_LIMIT) : std::to_string(max); }

// 0 and 1 have their own texts; every other value falls through to the last one.
std::string ranking_text(std::int32_t ranking) {
    return str(ranking == 0   ? text_id::ROOM2_RANKING_OFF
               : ranking == 1 ? text_id::ROOM2_RANKING_UP
                              : text_id::ROOM2_RANKING_ALWAYS);
}

ui::menu_item labelled(std::uint16_t label, std::uint16_t help) {
    ui::menu_item it;
    it.label = str(label);
    it.help = str(help);
    return it;
}

// The row reads and flips one flag of the shared rules through a member pointer, so one function
// serves all the on/off rules. The direction is ignored: with two states, left and right both
// flip.
ui::menu_item toggle(std::uint16_t label, std::uint16_t help, std::shared_ptr<RoomRules> rules, bool RoomRules::*flag) {
    ui::menu_item it = labelled(label, help);
    it.value = [rules, flag] { return on_off((*rules).*flag); };
    it.change = [rules, flag](int) { (*rules).*flag = !((*rules).*flag); };
    return it;
}

// Row numbers the renderer needs to tell the rows apart. The defaults describe a page without the
// Listed row: name 0, five rules at 1 to 5, CREATE 6. With it, Listed is 1, the rules are 2 to 6
// and CREATE is 7.
struct Layout {
    int listed = -1;  // the Listed row, -1 without one
    int first_rule = 1;
    int create = 6;
};

// With arrows the value is escaped here. Without them it goes in as markup, so the caller must
// have escaped any text inside it, as the name row does.
std::string create_row_html(int row, int selected, const std::string& label, const std::string& value, bool arrows,
                            const std::string& classes) {
    std::string shown = arrows ? "<span class=\"arrow back\">\u2039&nbsp;&nbsp;</span>" + ui::html_escape(value) +
                                     "<span class=\"arrow\">&nbsp;&nbsp;\u203a</span>"
                               : value;
    return "<div " + ui::menu_row_html(row, selected, classes) + "><div class=\"cl\">" + ui::html_escape(label) +
           "</div><div class=\"cv\">" + shown + "</div></div>";
}

// CREATE and Listed get texts composed at each draw, the latter from the current setting. The
// other rows show their own help text.
std::string note_text(const OnlineSettings& settings, const std::vector<ui::menu_item>& rows, const Layout& at, int s) {
    if (s == at.create)
        return tr::format(tr::text{rt::CREATE_RULES_LATER}, {{"settings", str(text_id::BUTTON_ROOM_SETTINGS)}});
    if (s == at.listed)
        return str(settings.room_listed != 0 ? rt::LISTED_ON : rt::LISTED_OFF) + ". " + str(rt::CREATE_ROOM_NOTE);
    // Keeps the index inside the rows: a selection of -1 shows the name row's help. CREATE is the
    // last row, so its number is the upper bound.
    s = std::clamp(s, 0, at.create);
    return rows[static_cast<std::size_t>(s)].help;
}

std::string hints_html(bool pad, const Layout& at, int s) {
    KeyHint hints[2];
    if (s == 0)
        hints[0] = KeyHint{"A", "Enter", tr::make_line(tr::text{rt::HINT_CHANGE_NAME})};
    else if (s == at.create)
        hints[0] = KeyHint{"A", "Enter", tr::make_line(tr::text{rt::HINT_CREATE})};
    else
        hints[0] = KeyHint{"\u2039 \u203a", "\u2039 \u203a", tr::make_line(tr::text{rt::HINT_CHANGE})};
    hints[1] = KeyHint{"B", "Esc", tr::make_line(tr::text{text_id::HINT_BACK})};
    // The footer string must be complete before the hints are destroyed.
    std::string out = foot_html(pad, hints, 2);
    for (KeyHint& h : hints)
        hints_destroy(h);
    // The footer's own markup with the bar's class added to its opening tag.
    const std::string open = "<div class=\"foot\">";
    // rfind from position 0 matches just at the start of the string. A footer that opens in
    // another way is left as it is.
    if (out.rfind(open, 0) == 0)
        out.replace(0, open.size(), "<div class=\"foot crfoot\">");
    return out;
}

// The renderer keeps its own copy of the rows, so labels and help stay as they were when the page
// was built. Values stay current, because their functions read the shared rules or the settings
// themselves. The layout is copied too and must be final before this call.
std::function<std::string(int, bool)> create_room_html(OnlineSettings& settings, std::shared_ptr<std::string> status,
                                                       Layout at, std::vector<ui::menu_item> rows) {
    return [&settings, status, at, rows = std::move(rows)](int selected, bool pad) {
        // Calling an empty std::function throws, so a row without a value function gives an empty
        // string.
        auto value = [&rows](int i) {
            const ui::menu_item& it = rows[static_cast<std::size_t>(i)];
            return it.value ? it.value() : std::string();
        };
        auto label = [&rows](int i) { return rows[static_cast<std::size_t>(i)].label; };
        std::string out = "<div class=\"scr\"><div class=\"title crtitle\">" +
                          ui::html_escape(str(rt::CREATE_ROOM_TITLE)) + "</div><div class=\"crcol\">";
        // The name is fetched from the settings rather than from the row, because it needs its box
        // markup around the escaped text. Without a Listed row this one closes its group and takes
        // the last class.
        out += create_row_html(0, selected, label(0),
                               "<span class=\"fbox\">" + ui::html_escape(default_room_name(settings)) + "</span>",
                               false, at.listed >= 0 ? "crow" : "crow last");
        if (at.listed >= 0)
            out += create_row_html(at.listed, selected, label(at.listed), value(at.listed), true, "crow last");
        // Each rule row takes 44dp, so five rules give a list 220dp high. The range runs from
        // first_rule up to, but not including, CREATE.
        out += "<div class=\"crbox\"><div class=\"crlist scrolls\" data-row=\"0\" style=\"height: " +
               std::to_string(44 * (at.create - at.first_rule)) + "dp;\">";
        for (int i = at.first_rule; i < at.create; ++i)
            out += create_row_html(i, selected, label(i), value(i), true, "crow");
        out += "</div><div class=\"crstrip\"><div>" + ui::html_escape(note_text(settings, rows, at, selected)) +
               "</div></div>";
        if (!status->empty())
            out += "<div class=\"problem crproblem\">" + ui::html_escape(*status) + "</div>";
        out += "</div><div class=\"crbar\">" + hints_html(pad, at, selected) + "<div " +
               ui::menu_row_html(at.create, selected, "btn crgo") + ">" + ui::html_escape(str(rt::BUTTON_CREATE)) +
               "</div></div>";
        return out + "</div></div>";
    };
}

}  // namespace

namespace pages {

ui::menu_page create_room_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    auto status = std::make_shared<std::string>();
    // The page's own rules, shared by its rows, the renderer's copy and CREATE.
    auto rules = std::make_shared<RoomRules>();
    // Editing starts from the stored rules. The rows change this copy alone, and the CREATE action
    // below writes it back.
    rules->change = settings.rule_change;
    rules->side = settings.rule_side;
    rules->dural = settings.rule_dural;
    rules->stage = settings.rule_stage;
    rules->max = settings.rule_max_players;
    rules->ranking = settings.rule_ranking;

    ui::menu_page p;
    p.title = str(text_id::P_CREATE_ROOM);
    Layout at;

    // Left and right do nothing on this row; its action opens the name page instead.
    ui::menu_item name = labelled(rt::ROOM_NAME_FIELD, rt::CREATE_ROOM_NOTE);
    name.value = [&settings] { return default_room_name(settings); };
    name.change = [](int) {};
    name.action = [&settings, &menu, changed] { menu.push(room_name_page(settings, menu, changed)); };
    p.rows.push_back(std::move(name));

    // Without a list in the lobby's answer there is nowhere to be listed.
    if (online.browse_state != 3) {
        ui::menu_item listed = labelled(text_id::LISTED_IN_ROOMS, rt::CREATE_ROOM_NOTE);
        listed.value = [&settings] { return on_off(settings.room_listed != 0); };
        listed.change = [&settings, changed](int) {
            // Any value but 0 becomes 0, and 0 becomes 2. A stored 1 therefore turns off at the
            // first press and comes back as 2 at the second.
            settings.room_listed = settings.room_listed == 0 ? 2 : 0;
            changed();
        };
        // Read before the push, so the size is the number the new row will get: with the name row
        // alone it is 1.
        at.listed = static_cast<int>(p.rows.size());
        p.rows.push_back(std::move(listed));
    }
    // No row shows the side rule: a room made here never lets the winner change side.
    rules->side = false;

    at.first_rule = static_cast<int>(p.rows.size());
    p.rows.push_back(toggle(text_id::ROOM2_RULE_DURAL, text_id::ROOM2_RULE_DURAL_HELP, rules, &RoomRules::dural));
    ui::menu_item players = labelled(text_id::ROOM2_RULE_MAX, text_id::ROOM2_RULE_MAX_HELP);
    players.value = [rules] { return players_text(rules->max); };
    players.change = [rules](int dir) { rules->max = step_room_max(rules->max, dir); };
    p.rows.push_back(std::move(players));
    p.rows.push_back(toggle(text_id::ROOM2_RULE_STAGE, text_id::ROOM2_RULE_STAGE_HELP, rules, &RoomRules::stage));
    p.rows.push_back(toggle(text_id::ROOM2_RULE_CHANGE, text_id::ROOM2_RULE_CHANGE_HELP, rules, &RoomRules::change));
    ui::menu_item ranking = labelled(text_id::ROOM2_RULE_RANKING, text_id::ROOM2_RULE_RANKING_HELP);
    ranking.value = [rules] { return ranking_text(rules->ranking); };
    ranking.change = [rules](int dir) { rules->ranking = step_room_ranking(rules->ranking, dir); };
    p.rows.push_back(std::move(ranking));

    ui::menu_item create = labelled(rt::BUTTON_CREATE, rt::CREATE_ROOM_NOTE);
    create.action = [&online, &settings, &menu, changed, rules, status] {
        // Stored first, so that the choices stay even when the room can't be made.
        if (settings.room_name.empty())
            settings.room_name = default_room_name(settings);
        settings.rule_change = rules->change;
        // No row changes this flag after the page cleared it, so creating a room also stores the
        // side rule as off.
        settings.rule_side = rules->side;
        settings.rule_dural = rules->dural;
        settings.rule_stage = rules->stage;
        settings.rule_max_players = rules->max;
        settings.rule_ranking = rules->ranking;
        changed();
        tr::line why;
        // Taken after changed() has run, so the start sees the settings as that callback leaves
        // them.
        const OnlineSettings copy = settings;
        if (online.room2_enter(copy, std::string(), true, why)) {
            // Goes back while this page is still the current one, and then opens the online page.
            menu.back();
            open_online_page(online, settings, menu, changed);
        } else {
            *status = tr::render(why, tr::current_language());
        }
    };
    // Must be set before the renderer is made below, since that copies the layout.
    at.create = static_cast<int>(p.rows.size());
    p.rows.push_back(std::move(create));

    // The page opens on CREATE, so a single press makes a room with the stored rules.
    p.selection = at.create;
    // Handles the pad's B, Escape and Backspace and returns true for them; other events return
    // false. Key repeats are skipped, so holding Escape does not leave one page after another.
    p.on_event = [&menu](const SDL_Event& e) {
        bool east = e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_B;
        bool key = e.type == SDL_KEYDOWN && !e.key.repeat &&
                   (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE);
        if (!east && !key)
            return false;
        menu.back();
        return true;
    };
    // Comes after the last push_back so that the copy holds every row. The rows are copied, not
    // moved, because the page still needs them for input.
    p.render = create_room_html(settings, status, at, p.rows);
    // The note, the hints and the highlighted row all depend on the selection, so moving it has to
    // redraw the page.
    p.redraw_on_select = true;
    return p;
}

}  // namespace pages

}  // namespace online_menu
