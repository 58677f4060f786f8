#pragma once
// The room pages' cases: the menu host and online object of the Online
// page's cases, a room record made by hand, the log kept, and the host's
// and the online object's clocks in the test's hands.
#include <memory>
#include <string>
#include <vector>

#include "online/menus/copy_note.h"
#include "online/menus/room2_page.h"
#include "tests/online/menus/online_fixture.h"
#include "tests/online/wait.h"
#include "tests/support/menu_rows.h"

namespace online_test {

inline Online::Room2::Member member(std::string name, std::string country = "", bool ready = true) {
    Online::Room2::Member m;
    m.name = std::move(name);
    m.country = std::move(country);
    m.ready = ready;
    return m;
}

struct room_pages : online_pages {
    std::vector<std::string> lines;
    std::uint64_t ticks = 500000;
    double clock = 1000000;

    void SetUp() override {
        online_pages::SetUp();
        online.log_sink = [this](const std::string& l) { lines.push_back(l); };
        // Requests go nowhere: the port refuses at once.
        online.lobby_base = "http://127.0.0.1:9";
        online.now_ms = clock;
        menu.ticks = [this] { return ticks; };
        menu.clock = [this] { return static_cast<double>(ticks) / 1000.0; };
        online_menu::forget_copy_note(menu);
        online_menu::auto_opened = false;
    }
    void TearDown() override {
        // The requests of the room's operations end before the process may.
        EXPECT_TRUE(qvtest::online_threads_gone());
        online.room2.reset();
        online_menu::forget_copy_note(menu);
        online_menu::auto_opened = false;
        online_pages::TearDown();
    }

    // A member of room ABCDEF that has seen the room's state, in line at
    // `place`.
    Online::Room2& room(int place = 1) {
        online.room2 = std::make_unique<Online::Room2>();
        Online::Room2& r = *online.room2;
        r.code = "ABCDEF";
        online.room_code = "ABCDEF";
        r.mid = "0123456789abcdef";
        r.mkey = std::string(32, 'a');
        r.enter_state = 2;
        r.has_state = true;
        r.line_pos = place;
        r.room_name = "DOJO";
        return r;
    }
    void both_seats() {
        Online::Room2& r = *online.room2;
        r.has_seat_a = r.has_seat_b = true;
        r.seat_a = member("ANN", "JP");
        r.seat_b = member("BOB", "US");
    }

    int count(const std::string& part) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
    // The top page's label of the selected row.
    std::string selected_label() { return label_at(menu.selection()); }
    std::string label_at(int i) {
        const ui::menu_page p = build();
        return i >= 0 && i < static_cast<int>(p.rows.size()) ? p.rows[static_cast<std::size_t>(i)].label : "";
    }
    // Presses the row with this label on the page on top.
    void press_label(const std::string& label) {
        const ui::menu_page p = build();
        for (std::size_t i = 0; i < p.rows.size(); ++i)
            if (p.rows[i].label == label) {
                press(static_cast<int>(i));
                return;
            }
        ADD_FAILURE() << "no row " << label;
    }
};

}  // namespace online_test
