// The glue's end of a match with the front end's own game thread and its
// hold handshake on the synthetic game's board: outside a room the board
// is back at power-on with the player's own backup and the game goes on;
// in a Rooms 2 room the thread stays held and the board as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/frontend/frontend_game.h"
#include "online/online.h"
#include "online/online_frame.h"
#include "tests/net/vf4/zzz_board.h"

namespace {

struct Rig {
    std::unique_ptr<naomi2::Board> board = vf4_test::zzz_board(0x1234);
    frontend::FrameQueue frames;
    frontend::GameThread game{*board, frames};
    Online online{board.get()};
    ui::game_menu menu;
    OnlineSettings settings;
    OnlineFrameContext c;
    bool running = true, paused = false, swapped = true, watching = false;
    std::uint16_t carried = 256;
    std::uint8_t own_eeprom[128];
    std::vector<std::uint8_t> own_sram = std::vector<std::uint8_t>(naomi2::Board::kSramBytes, 0x5A);
    std::vector<std::string> log;
    bool hook_called = false;

    Rig() {
        EXPECT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        for (int i = 0; i < 128; ++i)
            own_eeprom[i] = std::uint8_t(i * 3);
        online.log_sink = [](const std::string&) {};
        c.online = &online;
        c.menu = &menu;
        c.online_settings = &settings;
        c.root_page = [] {
            ui::menu_page p;
            p.title = "PAUSED";
            p.rows.resize(8);
            return p;
        };
        c.online_running = &running;
        c.user_paused = &paused;
        c.carried_start_bits = &carried;
        c.backup_swapped = &swapped;
        c.online_watching = &watching;
        c.hold = [this] { game.hold(); };
        c.release = [this] { game.release(); };
        c.hold_requested = [this] { return game.hold_requested(); };
        c.field_count = [this] { return game.field_count(); };
        c.ticks = [] { return std::uint64_t(5000); };
        c.now_ms = [] { return 5000.0; };
        c.log = [this](const std::string& l) { log.push_back(l); };
        c.end.board = board.get();
        c.end.saved_eeprom = own_eeprom;
        c.end.saved_sram = &own_sram;
        c.end.clock = [] { return 631152000u; };
        c.end.field_hook = [this] { hook_called = true; };
        c.end.restart_count = [this] { game.restart_count(); };
        game.start(nullptr);
        run_to(20);
    }
    ~Rig() { game.stop(4000); }
    bool run_to(std::uint64_t n) {
        game.allow(n);
        for (int i = 0; i < 2000 && game.field_count() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return game.field_count() >= n;
    }
    // The online session's backup in the board, as a match leaves it.
    void host_backup_in_board() {
        ASSERT_TRUE(game.hold());
        std::memset(board->sram, 0xA5, naomi2::Board::kSramBytes);
        std::memset(board->maple.eeprom, 0xEE, 128);
        game.release();
    }
};

TEST(OnlineGlueBoard, AMatchEndingOutsideARoomPutsTheBoardBack) {
    Rig r;
    r.host_backup_in_board();
    drive_online_frame(r.c);
    EXPECT_FALSE(r.running);
    EXPECT_FALSE(r.swapped);
    EXPECT_EQ(std::memcmp(r.board->sram, r.own_sram.data(), r.own_sram.size()), 0);
    EXPECT_EQ(std::memcmp(r.board->maple.eeprom + 36, r.own_eeprom + 36, 128 - 36), 0);
    EXPECT_EQ(r.board->aica.clock_seed, 631152000u);
    EXPECT_EQ(r.game.booting.load(), 1);
    EXPECT_FALSE(r.game.hold_requested());
    EXPECT_TRUE(r.menu.is_open());
    EXPECT_NE(r.menu.menu_doc()->markup().find(">PAUSED<"), std::string::npos);
    // The game goes on from power-on on its own thread, with the front end's hook.
    EXPECT_TRUE(r.run_to(10));
    EXPECT_TRUE(r.hook_called);
}

TEST(OnlineGlueBoard, ARooms2EndKeepsTheHoldAndTheBoard) {
    Rig r;
    r.host_backup_in_board();
    r.online.room2 = std::make_unique<Online::Room2>();
    drive_online_frame(r.c);
    EXPECT_FALSE(r.running);
    EXPECT_EQ(r.carried, 0);
    EXPECT_TRUE(r.swapped);
    EXPECT_TRUE(r.game.hold_requested());
    EXPECT_EQ(r.board->sram[0], 0xA5);
    ASSERT_FALSE(r.log.empty());
    EXPECT_NE(r.log.back().find("the room's match over for this player at field 20; still in the room"),
              std::string::npos);
    r.game.release();
}

}  // namespace
