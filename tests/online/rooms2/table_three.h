#pragma once
// Members of one room in one process on the stand-in's table, each on a
// FakeGame whose game probes are scripted by its session's frame.
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/net_fake_game.h"

namespace qvtest {

// A FakeGame that reports each frame it runs as the adapter does.
struct HookedGame : qv::net::FakeGame {
    Online* online = nullptr;
    void advance(const unsigned short* words, bool replay) override {
        FakeGame::advance(words, replay);
        if (online->adapter.on_frame)
            online->adapter.on_frame(int(frame()));
    }
};

struct TableMember : Room2Online {
    HookedGame game;
    TableMember(const std::string& base, const char* name) : Room2Online(base) {
        o.settings.name = name;
        o.profile_name = name;
        o.game = &game;
        game.online = &o;
        o.room2_test_key = "now";
        o.boot_block_source = [] { return std::vector<std::uint8_t>(64, 7); };
        o.probes.match_state = [this](naomi2::Vf4MatchState& m) {
            const std::uint32_t f = o.session ? o.session->frame : 0;
            m = {};
            m.scene = 5;
            m.p1_present = 1;
            m.p2_present = f < 260;
            m.p1_rounds = f >= 150 ? 1 : 0;
            return true;
        };
        o.probes.round_state = [](naomi2::Vf4RoundState&) { return false; };
        o.probes.settings = [](naomi2::GameSettings& g) {
            g[naomi2::Setting::rounds_player] = 1;
            return true;
        };
    }
    // The host's round won at frame `decide`, the guest out of the game a
    // hundred frames later.
    void decide_at(std::uint32_t decide) {
        o.probes.match_state = [this, decide](naomi2::Vf4MatchState& m) {
            const std::uint32_t f = o.session ? o.session->frame : 0;
            m = {};
            m.scene = 5;
            m.p1_present = 1;
            m.p2_present = f < decide + 110;
            m.p1_rounds = f >= decide ? 1 : 0;
            return true;
        };
    }
    bool frozen = false;  // neither ticks nor steps: its link cut
    void frame() {
        if (frozen)
            return;
        tick(17);
        if (o.mode == 3 || o.mode == 4)
            o.step(0);
    }
};

struct Three {
    TableMember a, b, c;
    explicit Three(const std::string& base) : a(base, "ANN"), b(base, "BOB"), c(base, "CAROL") {}
    template <typename Cond>
    bool run_until(Cond cond, int bound_ms = 30000) {
        return qvtest::wait_until(
            [&] {
                a.frame();
                b.frame();
                c.frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return cond();
            },
            bound_ms);
    }
    std::string all() const { return "--- A\n" + a.all() + "--- B\n" + b.all() + "--- C\n" + c.all(); }
};

}  // namespace qvtest
