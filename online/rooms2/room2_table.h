#pragma once
// The table's side of a room record: the seat taken, its match session's
// marks, the results told, the notices and the cards' snapshot. The room
// record holds one as `table`; the seat step and the match step own it.
#include <cstdint>
#include <string>

struct Room2Table {
    // The seat.
    std::string replay_token;
    std::int32_t seat_match_n = -1;
    std::int32_t result_sent_n = -1;
    std::string last_seat_token;
    double stalled_since = 0;
    double no_session_since = 0;
    std::string no_session_token;
    std::int32_t no_session_n = -1;
    double no_session_told_at = 0;
    std::string wait_token;
    double wait_since = 0;
    bool called_logged = false;
    std::int32_t ahead_ready = 0;
    double test_press_at = 0;
    // The cards' snapshot.
    std::int32_t card_match_n = -1;
    std::int32_t card_streak = 0;
    std::string card_holder_side;
    std::int32_t card_pair = 0;
    // The match step's per-match marks.
    bool started_sent = false;
    std::int32_t started_n = -1;
    bool result_armed = false;
    std::int32_t decided_n = -1;
    bool decided_won = false;
    bool decided_seen = false;
    double decided_seen_at = 0;
    std::int32_t decided_seen_frame = 0;
    std::int32_t out_n = -1;
    std::int32_t out_count = 0;
    double out_at = 0;
    bool test_away_done = false;
    // The re-gathering of the room's link.
    double regather_not_before = 0;
    std::int32_t regather_tries = 0;
};

// What the seat and match steps read of the running game, derived from the
// per-field step's own records in one place.
struct Room2GameView {
    std::uint8_t in_game = 0;    // bit 0 the session's host, bit 1 its guest
    std::uint8_t next_game = 0;  // the players still in for the next game
    bool began = false;          // a game was seen with both players in it
    bool both_in = false;
    std::int32_t decision = -1;  // -1 not begun, 3 in play, else the winner mask (0 a draw)
};

// 1 to 64 hexadecimal digits whose first 16 read as a non-zero number: the
// session id of a seat. 0 when the token cannot serve.
std::uint64_t room2_seat_session_id(const std::string& token);
// The re-gathering's interval from OMBREL_ROOM2_REGATHER_S: five hours when
// unset, else that many seconds (at least 5), in milliseconds.
double room2_regather_interval(const char* env);
