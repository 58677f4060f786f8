#pragma once
// The online screens from hand-made online states: the Online page's
// fixture with every start the screens call recorded, a session stand-in
// for the started and peer-name rules, and the menu host's clock injected.
#include <memory>
#include <string>
#include <vector>

#include "online/menus/copy_note.h"
#include "online/menus/screens.h"
#include "tests/online/menus/online_fixture.h"
#include "tests/support/menu_rows.h"

namespace screens_test {

using namespace online_test;

inline int count(const std::string& html, const std::string& part) {
    int n = 0;
    for (std::size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + part.size()))
        ++n;
    return n;
}

// The states of a strip, read back from its markup in order.
inline std::vector<std::string> step_states(const std::string& html) {
    std::vector<std::string> out;
    for (std::size_t at = html.find("<div class=\"st"); at != std::string::npos;
         at = html.find("<div class=\"st", at + 1)) {
        const std::size_t end = html.find('"', at + 12);
        const std::string cls = html.substr(at + 12, end - at - 12);
        if (cls == "st")
            out.push_back("pending");
        else if (cls == "st now")
            out.push_back("now");
        else if (cls == "st done")
            out.push_back("done");
        else if (cls == "st bad")
            out.push_back("bad");
    }
    return out;
}

struct screens : online_pages {
    std::uint64_t now = 50000;
    OnlineSettings seen;  // the settings the last recorded start was given

    void SetUp() override {
        online_pages::SetUp();
        menu.ticks = [this] { return now; };
        online_menu::forget_copy_note(menu);
        auto& s = online_menu::starts();
        s.host_code = [this](Online& o, OnlineSettings& st, const std::string& code, tr::line& why) {
            o.last_match = Online::LastMatch{};
            asked.push_back("host_code " + code);
            return result(o, st, why, 1, true);
        };
        s.host = [this](Online& o, OnlineSettings& st, tr::line& why) {
            asked.push_back("host");
            return result(o, st, why, 1, false);
        };
        s.join = [this](Online& o, OnlineSettings& st, tr::line& why) {
            asked.push_back("join " + st.address);
            return result(o, st, why, 2, false);
        };
        s.join_code = [this](Online& o, OnlineSettings& st, const std::string& code, tr::line& why, bool again) {
            o.last_match = Online::LastMatch{};
            asked.push_back("join_code " + code + (again ? " again" : ""));
            return result(o, st, why, 2, true);
        };
        s.find_random = [this](Online& o, OnlineSettings& st, tr::line& why) {
            asked.push_back("random");
            bool ok = result(o, st, why, 2, true);
            if (ok)
                o.quick_match = true, o.lobby_phase = 1;
            return ok;
        };
        s.watch_code = [this](Online& o, OnlineSettings& st, const std::string& code, tr::line& why) {
            o.last_match = Online::LastMatch{};
            asked.push_back("watch " + code);
            return result(o, st, why, 4, false);
        };
        s.room2_enter = [this](Online& o, const OnlineSettings& st, const std::string& code, bool create,
                               tr::line& why) {
            asked.push_back("room2_enter " + code + (create ? " create" : ""));
            OnlineSettings c = st;
            return result(o, c, why, 0, false);
        };
        s.room2_join_code = [this](Online& o, OnlineSettings& st, const std::string& code, tr::line& why,
                                   bool fallback) {
            asked.push_back("room2 " + code + (fallback ? " fallback" : ""));
            return result(o, st, why, 0, false);
        };
    }
    void TearDown() override {
        online.session.reset();
        online_menu::forget_copy_note(menu);
        online_pages::TearDown();
    }
    // A start as the online object makes it: the record and the error go
    // first (the recorders above empty the record before they read the code
    // they were given), then it fails or enters its mode.
    bool result(Online& o, OnlineSettings& st, tr::line& why, int mode, bool lobby) {
        seen = st;
        o.last_match = Online::LastMatch{};
        o.error = tr::line{};
        if (!answer) {
            why = tr::make_line("refused <" + std::to_string(asked.size()) + ">");
            return false;
        }
        o.mode = mode;
        o.lobby_matched = lobby;
        return true;
    }
    // A session whose game has started or not, with the name the other
    // program announced.
    void session(bool started, const std::string& peer) {
        online.session = std::make_unique<vfnet::Session>(nullptr, nullptr, vfnet::PeerIdentity{},
                                                         vfnet::Session::Config{}, online.is_host,
                                                         std::vector<std::uint8_t>{});
        online.session->game_begun = started;
        online.session->peer_name = peer;
    }
    std::string html(int selected = 0, bool pad = false) { return build().render(selected, pad); }
};

}  // namespace screens_test
