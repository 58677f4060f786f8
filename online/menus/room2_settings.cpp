// The creator's settings of the room it is in: Listed, five rules and
// closing the room. Every change goes to the lobby at once and into the
// room's record, so the row shows it before the lobby's next state.
#include <algorithm>
#include <iterator>

#include "online/lobby/lobby_requests.h"
#include "online/menus/menu_texts.h"
#include "online/menus/room2_page.h"
#include "online/menus/room2_texts.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace online_menu {

namespace {

// Builds a page of rows that read the live room record each time a value is asked for, and whose
// changes are posted to the lobby under the room's owner_key. A rule row works in a loop:
// room_rules_now gives the current rules, the row's edit alters one field of that copy, and
// rule_change sends the whole set and then stores it in online.room2. The record can be absent, so
// the handlers look it up and test it before use. The two step functions wrap round, so a row has
// no end to stop at.
constexpr std::int32_t max_steps[] = {0, 2, 3, 4, 5, 6, 8, 10, 12, 16};

std::string str(std::uint16_t id) { return tr::str(tr::text{id}); }
std::string on_off(bool on) { return str(on ? tr::ON : tr::OFF); }
const char* json_bool(bool on) { return on ? "true" : "false"; }
const char* yes_no(bool on) { return on ? "yes" : "no"; }

// The settings request carries the flag and the ready time together, so this row also sends a
// ready time it does not change.
void listed_change(Online& online) {
    Online::Room2* r = online.room2.get();
    if (!r)
        return;
    // Flipped before the body and the log line are built, so both carry the new state.
    r->listed = !r->listed;
    if (r->owner_key.empty())
        return;
    // Only the value sent is held to 5000..60000; the record keeps its own. A ready_ms of 3000
    // goes out as 5000, and 90000 as 60000.
    const std::int32_t ready_ms = std::clamp(r->ready_ms, 5000, 60000);
    const std::string body = "{\"code\":" + json_quote(r->code) + ",\"owner_key\":" + json_quote(r->owner_key) +
                             ",\"room\":" + json_quote(r->room_name) + ",\"listed\":" + json_bool(r->listed) +
                             ",\"ready_ms\":" + std::to_string(ready_ms) + "}";
    // All that is needed from r is read before the post, so the pointer is not used after it.
    // rule_change does need the record afterwards and looks it up again.
    const std::string said = std::string("Rooms 2: the room's settings: ") + (r->listed ? "listed" : "not listed") +
                             ", the ready check " + std::to_string(r->ready_ms / 1000) + " s";
    online.room2_post_settings("settings", body, 1);
    online.online_log(said);
}

// Edits a local copy, so a change that is refused leaves the record as it was. edit is the row's
// own function; dir matters to the stepping rows and is ignored by the on/off ones.
void rule_change(Online& online, const OnlineSettings& settings, void (*edit)(RoomRules&, int), int dir) {
    RoomRules ruled = room_rules_now(online, settings);
    edit(ruled, dir);
    Online::Room2* r = online.room2.get();
    if (!r)
        return;
    // Rules can be changed only with the owner_key. Without it the player gets a toast, and
    // nothing is posted or stored.
    if (r->owner_key.empty()) {
        online.online_log("Rooms 2: the room's rules not changed: only its creator can");
        online.messages.push_back({online_message::toast, tr::make_line(tr::text{online_text::ROOM2_RULES_OWNER_ONLY})});
        return;
    }
    // The full set is sent though one field changed, so the fields not edited go out at their
    // present values. custom is sent as false, and rule_custom is set to match below.
    const std::string body = "{\"code\":" + json_quote(r->code) + ",\"owner_key\":" + json_quote(r->owner_key) +
                             ",\"rules\":{\"side\":" + json_bool(ruled.side) + ",\"dural\":" + json_bool(ruled.dural) +
                             ",\"custom\":false,\"max\":" + std::to_string(ruled.max) +
                             ",\"stage\":" + json_bool(ruled.stage) + ",\"change\":" + json_bool(ruled.change) +
                             ",\"ranking\":" + std::to_string(ruled.ranking) + "}}";
    online.room2_post_settings("rules", body, 1);
    // The room belongs to online, which the post can change, so the earlier pointer is dropped and
    // the room looked up again. If it is gone by now there is nothing to store.
    r = online.room2.get();
    if (!r)
        return;
    // From here on room_rules_now reads these fields and no longer the settings, so all six must
    // be written along with the flag.
    r->has_rules = true;
    r->rule_side = ruled.side;
    r->rule_dural = ruled.dural;
    r->rule_stage = ruled.stage;
    r->rule_change = ruled.change;
    r->rule_max = ruled.max;
    r->rule_ranking = ruled.ranking;
    r->rule_custom = false;
    ++r->view_version;
    online.online_log(std::string("Rooms 2: the room's rules: the winner may change side ") + yes_no(ruled.side) +
                      ", character " + yes_no(ruled.change) + ", Dural " + yes_no(ruled.dural) +
                      ", players at most " + (ruled.max == 0 ? "no limit" : std::to_string(ruled.max)) +
                      ", the challenger's stage select " + yes_no(ruled.stage));
}

// The row keeps no state: both lambdas go through room_rules_now, so a change shows as soon as
// rule_change has stored it. online and settings are held by reference and must outlive the row.
// value and edit are plain function pointers, so the lambdas passed for them cannot capture
// anything.
ui::menu_item rule_row(Online& online, OnlineSettings& settings, std::uint16_t label, std::uint16_t help,
                       std::string (*value)(const RoomRules&), void (*edit)(RoomRules&, int)) {
    ui::menu_item it;
    it.label = str(label);
    it.help = str(help);
    it.value = [&online, &settings, value] { return value(room_rules_now(online, settings)); };
    it.change = [&online, &settings, edit](int dir) { rule_change(online, settings, edit, dir); };
    return it;
}

}  // namespace

// Takes all six fields from one source and never mixes them: the room's record once it has rules,
// otherwise the player's own settings. The first change in a room without rules therefore sends
// the settings with one field altered.
RoomRules room_rules_now(const Online& online, const OnlineSettings& settings) {
    RoomRules out;
    if (const Online::Room2* r = online.room2.get(); r && r->has_rules) {
        out.side = r->rule_side;
        out.dural = r->rule_dural;
        out.stage = r->rule_stage;
        out.max = r->rule_max;
        out.change = r->rule_change;
        out.ranking = r->rule_ranking;
        return out;
    }
    out.side = settings.rule_side;
    out.dural = settings.rule_dural;
    out.stage = settings.rule_stage;
    out.max = settings.rule_max_players;
    out.change = settings.rule_change;
    out.ranking = settings.rule_ranking;
    return out;
}

// Finds max in the table and moves one place, wrapping at both ends. Going back adds n - 1 and not
// -1, so the index stays non-negative: from 0, (0 + 9) % 10 gives the last entry, 16; from 16
// forwards, (9 + 1) % 10 gives 0, no limit. A value not in the table counts as the first entry, so
// 7 steps to 2 or to 16.
std::int32_t step_room_max(std::int32_t max, int dir) {
    const int n = static_cast<int>(std::size(max_steps));
    const auto* at = std::find(std::begin(max_steps), std::end(max_steps), max);
    const int i = at == std::end(max_steps) ? 0 : static_cast<int>(at - std::begin(max_steps));
    return max_steps[(i + (dir < 0 ? n - 1 : 1)) % n];
}

// The double remainder brings any stored value into 0..2 first, as % keeps the sign in C++: -1
// becomes 2. Stepping back adds 2 for the same reason, so 0 goes to 2.
std::int32_t step_room_ranking(std::int32_t ranking, int dir) {
    const std::int32_t r = ((ranking % 3) + 3) % 3;
    return dir < 0 ? (r + 2) % 3 : (r + 1) % 3;
}

namespace pages {

ui::menu_page room2_settings_page(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                  changed_fn changed) {
    ui::menu_page p;
    p.title = str(text_id::ROOM2_SETTINGS);
    p.selection = -1;

    ui::menu_item listed;
    listed.label = str(text_id::LISTED_IN_ROOMS);
    listed.help = str(text_id::ROOM2_LISTED_HELP);
    listed.value = [&online] { return on_off(online.room2 && online.room2->listed); };
    listed.change = [&online](int) { listed_change(online); };
    p.rows.push_back(std::move(listed));

    p.rows.push_back(rule_row(
        online, settings, text_id::ROOM2_RULE_DURAL, text_id::ROOM2_RULE_DURAL_HELP,
        [](const RoomRules& r) { return on_off(r.dural); }, [](RoomRules& r, int) { r.dural = !r.dural; }));
    p.rows.push_back(rule_row(
        online, settings, text_id::ROOM2_RULE_MAX, text_id::ROOM2_RULE_MAX_HELP,
        [](const RoomRules& r) { return r.max == 0 ? str(text_id::ROOM2_NO_LIMIT) : std::to_string(r.max); },
        [](RoomRules& r, int dir) { r.max = step_room_max(r.max, dir); }));
    p.rows.push_back(rule_row(
        online, settings, text_id::ROOM2_RULE_STAGE, text_id::ROOM2_RULE_STAGE_HELP,
        [](const RoomRules& r) { return on_off(r.stage); }, [](RoomRules& r, int) { r.stage = !r.stage; }));
    p.rows.push_back(rule_row(
        online, settings, text_id::ROOM2_RULE_CHANGE, text_id::ROOM2_RULE_CHANGE_HELP,
        [](const RoomRules& r) { return on_off(r.change); }, [](RoomRules& r, int) { r.change = !r.change; }));
    p.rows.push_back(rule_row(
        online, settings, text_id::ROOM2_RULE_RANKING, text_id::ROOM2_RULE_RANKING_HELP,
        [](const RoomRules& r) {
            // Anything but 0 and 1 takes the third text, so the row has a text for every value.
            return str(r.ranking == 0   ? text_id::ROOM2_RANKING_OFF
                       : r.ranking == 1 ? text_id::ROOM2_RANKING_UP
                                        : text_id::ROOM2_RANKING_ALWAYS);
        },
        [](RoomRules& r, int dir) { r.ranking = step_room_ranking(r.ranking, dir); }));

    ui::menu_item close;
    close.label = str(text_id::ROOM2_CLOSE_ROOM);
    close.help = str(text_id::ROOM2_CLOSE_HELP);
    close.action = [&online, &settings, &menu, changed] {
        // The body and the code in the log line are taken while the room is still there, so
        // room2_out_of_room has to come last. Without a room or its key nothing is sent, but the
        // player still returns to the Online page.
        if (const Online::Room2* r = online.room2.get(); r && !r->owner_key.empty()) {
            const std::string body =
                "{\"code\":" + json_quote(r->code) + ",\"owner_key\":" + json_quote(r->owner_key) + "}";
            // The answer is not waited for or looked at here: the room is left on this side
            // whatever the lobby says.
            start_detached_thread(online.lobby_url("/v2/room/close"), body);
            online.online_log("Rooms 2: closed room " + online.room_code_text());
            online.room2_out_of_room("closed");
        }
        back_to_online(online, settings, menu, changed);
    };
    p.rows.push_back(std::move(close));

    ui::menu_item back;
    back.label = str(tr::BACK);
    back.action = [&menu] { menu.back(); };
    p.rows.push_back(std::move(back));
    return p;
}

}  // namespace pages

}  // namespace online_menu
