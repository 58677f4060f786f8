// More, Play by address, Join by address and the online Settings page.
#include <algorithm>
#include <cctype>

#include "app/settings/settings.h"
#include "online/menus/menu_texts.h"
#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "ui/doc/doc.h"
#include "ui/entry/text_entry.h"

namespace online_menu::pages {

namespace {

// Builds the pages for playing by address and for the online settings, along with the delay and
// connection rows that the pause menu also uses. Rows read and write OnlineSettings by reference
// and call changed() after each write, so a new value is in place before the opener hears of it.
// State that belongs to one page, such as typed text or a failure message, lives in a shared
// pointer held by that page's callbacks. Starting to host or join passes through name_gate(), then
// either leads to the Online page or leaves the reason on the page.
constexpr unsigned long address_limit = 64;
constexpr std::int32_t ping_steps[] = {0, 80, 100, 150, 200, 250};

std::string str(std::uint16_t id) { return tr::str(tr::text{id}); }
// For text placed in the markup that render callbacks build; plain labels use str().
std::string esc(std::uint16_t id) { return ui::html_escape(str(id)); }

// A help id of 0 means the row has no help text.
ui::menu_item item(std::uint16_t label, std::uint16_t help) {
    ui::menu_item it;
    it.label = str(label);
    if (help)
        it.help = str(help);
    return it;
}

ui::menu_item back_row(ui::game_menu& menu) {
    ui::menu_item it = item(tr::BACK, 0);
    it.action = [&menu] { menu.back(); };
    return it;
}

// Keeps a reference to the flag, so the settings object must outlive the row. The step is ignored,
// because with two values either direction is the same flip.
ui::menu_item toggle(std::uint16_t label, std::uint16_t help, bool& flag, const changed_fn& changed) {
    ui::menu_item it = item(label, help);
    it.value = [&flag] { return str(flag ? tr::ON : tr::OFF); };
    it.change = [&flag, changed](int) {
        flag = !flag;
        changed();
    };
    return it;
}

// Moves through ping_steps and wraps at both ends: 150 with step 1 gives 200, and 0 with step -1
// gives 250. A value that is not in the table counts as the first entry, so 120 goes to 80 or 250.
// A step of 0 counts as forward.
std::int32_t ping_step(std::int32_t value, int step) {
    int place = 0;
    for (int i = 0; i < 6; ++i)
        if (ping_steps[i] == value)
            place = i;
    // Adding 5 modulo 6 is one place back without a negative remainder. The 5 and 6 here and in
    // the loop follow the table's length and must change with it.
    place = (place + (step >= 0 ? 1 : 5)) % 6;
    return ping_steps[place];
}

}  // namespace

ui::menu_page more_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    ui::menu_page p;
    p.title = str(text_id::P_MORE);
    p.selection = 0;
    ui::menu_item address = item(text_id::PLAY_BY_ADDRESS, text_id::PLAY_BY_ADDRESS_HELP);
    address.action = [&online, &settings, &menu, changed] {
        menu.push(address_page(online, settings, menu, changed));
    };
    ui::menu_item more = item(text_id::SETTINGS, text_id::SETTINGS_HELP);
    more.action = [&online, &settings, &menu, changed] { menu.push(settings_page(online, settings, menu, changed)); };
    p.rows = {std::move(address), std::move(more), back_row(menu)};
    return p;
}

ui::menu_page address_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    ui::menu_page p;
    p.title = str(text_id::P_PLAY_ADDRESS);
    p.help = str(text_id::ADDR_PAGE_NOTE);
    p.selection = 0;
    // Shared, because the action writes it after this function has returned and the row's status
    // callback reads it.
    auto host_status = std::make_shared<std::string>();
    ui::menu_item host = item(text_id::ADDR_HOST, text_id::ADDR_HOST_HELP);
    host.status = [host_status] { return *host_status; };
    host.action = [&online, &settings, &menu, changed, host_status] {
        name_gate(settings, menu, changed, [&online, &settings, &menu, changed, host_status] {
            tr::line why;
            if (online.host(settings, why)) {
                // back() takes this page off, and open_online_page() then replaces the page that
                // is left on top.
                menu.back();
                open_online_page(online, settings, menu, changed);
            } else {
                *host_status = tr::render(why, tr::current_language());
            }
        });
    };
    ui::menu_item join = item(text_id::ADDR_JOIN, text_id::ADDR_JOIN_HELP);
    join.action = [&online, &settings, &menu, changed] {
        name_gate(settings, menu, changed, [&online, &settings, &menu, changed] {
            menu.push(join_address_page(online, settings, menu, changed));
        });
    };
    ui::menu_item port = item(text_id::ADDR_PORT, text_id::ADDR_PORT_HELP);
    port.value = [&settings] { return std::to_string(settings.udp_port); };
    port.change = [&settings, changed](int step) {
        // Stops at the ends instead of wrapping: 65535 with step 1 stays 65535. Ports below 1024
        // are left out, as many systems reserve them for privileged programs.
        settings.udp_port = std::clamp(settings.udp_port + step, 1024, 65535);
        changed();
    };
    p.rows = {std::move(host), std::move(join), std::move(port), back_row(menu)};
    return p;
}

ui::menu_page join_address_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    // One entry shared by the key rows, the event handler and the renderer, so text typed in one
    // way shows up in the others.
    auto e = std::make_shared<Entry>();
    // Starts from the stored address in capitals. The cast to unsigned char is needed because
    // toupper() is undefined for negative char values.
    for (char c : settings.address)
        e->text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ui::menu_page p;
    p.title = str(text_id::P_JOIN_ADDRESS);
    p.selection = 0;
    p.text_entry = true;
    std::function<void()> join = [&online, &settings, &menu, e, changed] {
        std::string address = to_address_text(e->text);
        // An empty result ends the try before anything is stored, so the earlier address survives.
        if (address.empty()) {
            e->problem = str(text_id::ADDR_TYPE);
            return;
        }
        // join() is handed only the settings, so the address must be stored first. It therefore
        // stays stored when the join fails.
        settings.address = address;
        changed();
        tr::line why;
        if (online.join(settings, why)) {
            // Two pages come off, this one and the address page below it, before the page under
            // them is replaced.
            menu.back();
            menu.back();
            open_online_page(online, settings, menu, changed);
        } else {
            e->problem = tr::render(why, tr::current_language());
        }
    };
    // One row for each key, in the order of address_keys, with Delete and OK after them. The
    // renderer hands the selected row's index to keyboard_html() with the same keys, so the two
    // orders have to agree.
    for (char c : address_keys) {
        ui::menu_item it;
        it.label = std::string(1, c);
        it.action = [e, c] { keep_alphabet(*e, address_keys, address_limit, std::string(1, c)); };
        p.rows.push_back(std::move(it));
    }
    ui::menu_item del = item(text_id::KEY_DELETE, 0);
    del.action = [e] {
        // pop_back() on an empty string is undefined, hence the test.
        if (!e->text.empty())
            e->text.pop_back();
        e->problem.clear();
    };
    ui::menu_item ok = item(text_id::KEY_OK, 0);
    ok.action = join;
    p.rows.push_back(std::move(del));
    p.rows.push_back(std::move(ok));
    // Enter from the keyboard runs the same join function as the OK row, so both make the same
    // checks.
    p.on_event = [&menu, e, join](const SDL_Event& ev) {
        return entry_keys(menu.text_input_just_on(), *e, address_keys, address_limit, ev, join,
                          [&menu] { menu.back(); }, [] {});
    };
    p.render = [e](int selected, bool pad) {
        std::string out = "<div class=\"scr\"><div class=\"col\"><div class=\"title\">" + esc(text_id::ADDR_TITLE) +
                          "</div><div class=\"sub\">" + esc(text_id::ADDR_SUB) + "</div>";
        // Typed text is escaped before it goes into the markup. A non-breaking space stands in for
        // empty text so that the line still has content.
        out += "<div class=\"address\">" + (e->text.empty() ? std::string("&nbsp;") : ui::html_escape(e->text)) +
               "</div>";
        if (pad)
            out += keyboard_html(address_keys, 14, selected, true, "name");
        else
            out += "<div class=\"typed\"><div>" + esc(text_id::JUST_TYPE_IT) + "</div><div class=\"small\">" +
                   esc(text_id::ADDR_LETTERS) + "</div></div>";
        if (!e->problem.empty())
            out += "<div class=\"problem\">" + ui::html_escape(e->problem) + "</div>";
        out += "</div>";
        KeyHint pad_hints[] = {{"A", "", tr::make_line(tr::text{text_id::HINT_TYPE})},
                               {"X", "", tr::make_line(tr::text{text_id::HINT_DELETE})},
                               {"Start", "", tr::make_line(tr::text{text_id::HINT_JOIN})},
                               {"B", "", tr::make_line(tr::text{text_id::HINT_CANCEL})}};
        KeyHint key_hints[] = {{"", "Enter", tr::make_line(tr::text{text_id::HINT_JOIN})},
                               {"", "Backspace", tr::make_line(tr::text{text_id::HINT_DELETE})},
                               {"", "Esc", tr::make_line(tr::text{text_id::HINT_CANCEL})}};
        // The counts are those of the two arrays above and must be changed with them.
        out += pad ? foot_html(true, pad_hints, 4) : foot_html(false, key_hints, 3);
        // Both arrays are filled whichever foot is drawn, so both are released, and only after
        // foot_html() has used them. A return placed before these loops would skip the release.
        for (KeyHint& h : pad_hints)
            hints_destroy(h);
        for (KeyHint& h : key_hints)
            hints_destroy(h);
        return out + "</div>";
    };
    return p;
}

ui::menu_page settings_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed) {
    ui::menu_page p;
    p.title = str(text_id::P_SETTINGS);
    p.selection = 0;
    p.rows.push_back(delay_row(online, settings, changed));
    p.rows.push_back(connection_row(settings, changed));
    p.rows.push_back(toggle(text_id::OS_HIDE_IP, text_id::OS_HIDE_IP_HELP, settings.hide_ip, changed));
    ui::menu_item ping = item(text_id::OS_MAX_PING, text_id::OS_MAX_PING_HELP);
    ping.value = [&settings] {
        // Zero and anything below it mean no limit.
        return settings.max_ping <= 0 ? str(text_id::ANY)
                                      : tr::format(tr::text{text_id::N_MS}, {{"n", std::to_string(settings.max_ping)}});
    };
    ping.change = [&settings, changed](int step) {
        settings.max_ping = ping_step(settings.max_ping, step);
        changed();
    };
    p.rows.push_back(std::move(ping));
    p.rows.push_back(toggle(text_id::QUICK_LISTED, text_id::QUICK_LISTED_HELP, settings.quick_listed, changed));
    p.rows.push_back(back_row(menu));
    return p;
}

ui::menu_item delay_row(Online& online, OnlineSettings& settings, changed_fn changed) {
    ui::menu_item it = item(text_id::OS_DELAY, text_id::OS_DELAY_HELP);
    it.value = [&online, &settings] { return delay_row_label(online, settings); };
    it.change = [&online, &settings, changed](int step) {
        // -1 stands for automatic and 0 to 10 are fixed delays. From 0 a step down gives -1, and a
        // further one stays there.
        std::int32_t n = std::clamp(settings.input_delay + step, -1, 10);
        settings.input_delay = n;
        // In these modes the change also reaches the current play, not just the stored setting.
        // The automatic state is reset each time, so nothing measured under the earlier choice is
        // carried over.
        if (online.mode == 3 || online.mode == 4) {
            online.auto_delay = n == -1;
            online.auto_delay_logged = false;
            online.auto_delay_state = vfnet::Session::AutoDelay{};
            // A fixed delay goes straight into the session. With -1 the session keeps the delay it
            // has, as -1 is not a delay to play with.
            if (online.session && n != -1)
                online.session->config.input_delay = n;
        }
        changed();
    };
    return it;
}

ui::menu_item connection_row(OnlineSettings& settings, changed_fn changed) {
    ui::menu_item it = item(text_id::OS_CONNECTION, text_id::OS_CONNECTION_HELP);
    it.value = [&settings] { return connection_row_label(settings); };
    it.change = [&settings, changed](int step) {
        // Forward adds 1 and backward adds 2, which modulo 3 is one back: 0 goes to 2, and 2 goes
        // to 1. No negative remainder can arise from the stored values 0 to 2.
        settings.connection = (settings.connection + 1 + (step < 0 ? 1 : 0)) % 3;
        changed();
    };
    return it;
}

}  // namespace online_menu::pages

namespace online_menu {

// While automatic is set, modes 3 and 4 also show the delay the session has now, or 0 without a
// session. A fixed delay of 1 has its own singular text; 0 takes the plural one.
std::string delay_row_label(const Online& online, const OnlineSettings& settings) {
    const std::int32_t v = settings.input_delay;
    if (v < 0) {
        if (online.mode == 3 || online.mode == 4)
            return tr::format(tr::text{text_id::AUTO_N},
                              {{"n", std::to_string(online.session ? online.session->config.input_delay : 0)}});
        return tr::str(tr::text{text_id::AUTO});
    }
    if (v == 1)
        return tr::str(tr::text{text_id::ONE_FRAME});
    return tr::format(tr::text{text_id::N_FRAMES}, {{"n", std::to_string(v)}});
}

// Any value other than 0 and 2 reads as On.
std::string connection_row_label(const OnlineSettings& settings) {
    if (settings.connection == 2)
        return tr::str(tr::text{text_id::DETAILED});
    if (settings.connection == 0)
        return tr::str(tr::text{tr::OFF});
    return tr::str(tr::text{tr::ON});
}

}  // namespace online_menu
