// A Rooms 2 seat's rules on the step's word: a loser's Start waits for a
// fresh room state, Start presses the room doesn't allow are held back,
// Start is pressed for both seated players at the seat's start, and at the
// character select the winner's cursor is steered to the fighter they won
// with. After a frame: the game-state line and the alone check.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "board/board.h"
#include "net/vf4/probes.h"
#include "online/online.h"
#include "online/online_text.h"

namespace {

// The same bit is written as a plain 256 in steer_word and is part of the 263 (256 + 7) that masks
// a recorded pick, so all three have to change together.
constexpr std::uint16_t start_bit = 256;

// One list for the whole process, filled by load_room2_pick_list. Empty means no scripted picks,
// and seat_rules tests for exactly that.
std::vector<Online::Pick>& pick_list() {
    static std::vector<Online::Pick> list;
    return list;
}

// VF4_ROOM2_PICK: "row,column,buttons;..." for scripted runs.
void load_room2_pick_list() {
    // The variable is read on the first call only; changing it later in the run has no effect.
    static std::once_flag once;
    std::call_once(once, [] {
        const char* v = std::getenv("VF4_ROOM2_PICK");
        if (!v)
            return;
        // The added semicolon ends the last entry like the others, so the loop needs no special
        // case. Empty pieces parse no numbers and are dropped.
        std::string text = std::string(v) + ";";
        std::size_t from = 0;
        for (std::size_t at = text.find(';'); at != std::string::npos; from = at + 1, at = text.find(';', from)) {
            const std::string piece = text.substr(from, at - from);
            int row = 0, column = 0, buttons = 0;
            // Row and column are enough. A missing button field stays 0, which steer_word turns
            // into button 4. The fighter is -1 because a script names a cell, not a fighter.
            if (std::sscanf(piece.c_str(), "%d,%d,%d", &row, &column, &buttons) >= 2)
                pick_list().push_back({row, column, static_cast<std::uint16_t>(buttons), -1});
        }
    });
}

bool test_select_log() {
    static const bool on = std::getenv("VF4_TEST_SEL_LOG") != nullptr;
    return on;
}

}  // namespace

// Gives the input word for step t of a repeating period: one cursor move per period until the
// cursor is on the target, then a press. It reads the cursor afresh on each call and keeps only
// pressed and attempts between calls, so the caller must hand in the same two variables for the
// whole select.
unsigned short steer_word(int row, int column, const online_match::Pick& target, int cols, int t, int period, bool& pressed,
                          std::int32_t& attempts) {
    // Rows change only in the target's own column, or from anywhere when that column is 0. From
    // (0,0) to (2,3) the columns go first; from (0,3) to (2,0) the rows do. The direction is held
    // for t 0 and 1 and released for the rest of the period, so a period makes one move.
    if (row != target.row && (target.column == 0 || target.column == column))
        return t <= 1 ? (row > target.row ? 64 : 32) : 0;
    if (column != target.column) {
        // d is the distance towards higher columns with wrap-round; adding cols keeps it from
        // going negative. With 8 columns, from 1 to 7, d is 6 and the other way is 2, so 16 is
        // sent. A tie goes to 8.
        const int d = ((target.column - column) % cols + cols) % cols;
        return t <= 1 ? (cols - d < d ? 16 : 8) : 0;
    }
    const std::uint16_t b = target.buttons;
    const std::uint16_t btn = (b & 7) ? (b & 7) : 4;
    // The button is down at t 3 and 4, while a Start bit in the pick is held from before it until
    // after it. Past t 7 nothing is begun; the press waits for the next period.
    if (!pressed) {
        if (t > 7)
            return 0;
        if (t == 7)
            pressed = true;
        return static_cast<unsigned short>(((t == 3 || t == 4) ? btn : 0) | (b & 256));
    }
    // A press counts as an attempt only when its period ends, which leaves the game the rest of
    // the period to react. If the select is still up, the next period presses again. The period
    // must be longer than 8 for this to be reached after the press.
    if (t == period - 1) {
        pressed = false;
        attempts += 1;
    }
    return 0;
}

// Works on the local word in a fixed order: the lost flag, the Start holds, the automatic Start,
// then the select, which can replace the whole word. Most of its state lives in the Runner between
// steps, so skipping a call or calling twice for one step shifts its counters.
unsigned short online_match::Runner::seat_rules(unsigned short word) {
    const int me = o.is_host ? 0 : 1, other = 1 - me;
    // The host is side "a" and bit 1, the guest side "b" and bit 2; a sides value of 3 therefore
    // means both are in.
    const std::uint8_t my_bit = static_cast<std::uint8_t>(1 << me);
    const std::string letter = o.is_host ? "a" : "b";
    // The count of local inputs serves as the step clock for the waits and the steering below.
    const std::uint64_t n = o.session ? o.session->local_inputs.size() : 0;
    const bool seat = o.room2 && o.mode == online_mode::in_match && o.room2->seated && o.session && o.both_joined;
    naomi2::Vf4RoundState round;
    const bool have_round = o.probes.round_state ? o.probes.round_state(round)
                            : o.board            ? naomi2::vf4_read_round_state(*o.board, round)
                                               : false;
    // Without a probe or a board there is no round state, and the code acts as if the select isn't
    // up.
    const bool at_select = have_round && round.phase == 1;
    auto match_state = [&](naomi2::Vf4MatchState& m) {
        return o.probes.match_state ? o.probes.match_state(m) : o.board ? naomi2::vf4_read_match_state(*o.board, m) : false;
    };
    const int mine = o.live_rounds.candidate_scores[me], theirs = o.live_rounds.candidate_scores[other];

    // 1. Lost flag.
    if (!seat) {
        lost_last = false;
    } else if ((o.rounds_to_win < 1 || o.rounds_to_win > 5 || theirs >= o.rounds_to_win) && theirs > mine) {
        // With three rounds to win, 1-3 sets the flag and 1-2 leaves it as it was. When the round
        // count is outside 1 to 5 it can't be used, so any lead of the other player is enough.
        lost_last = true;
    } else if (o.live_rounds.candidate_sides == 3 && mine == 0 && theirs == 0) {
        // Only a new 0-0 game with both players in clears the flag while seated. Scores that are
        // merely level don't, so the loss is remembered through the screens in between.
        lost_last = false;
    }
    if (!o.room2)
        return word;
    Room2& r = *o.room2;

    // 2. Room marks.
    const bool connecting = r.line_pos > 0 || r.phase == "CONNECTING";
    // The press is noted here because the steps below may take it out of the word.
    if (r.seated && (word & start_bit) && lost_last)
        r.loser_start = true;

    // 3. Blocked.
    bool blocked = false;
    if (seat && lost_last) {
        const bool someone_ready = std::any_of(r.line.begin(), r.line.end(), [](const auto& m) { return m.ready; });
        const bool table_phase =
            r.phase == "READY" || r.phase == "PLAYING" || r.phase == "DECIDED" || r.phase == "CONNECTING";
        // At the character select the loser isn't blocked, whatever the room's line says.
        if ((someone_ready || calls.room2_at_table() || r.phase == "READY" || connecting) && table_phase)
            blocked = !at_select;
    }

    // 4 and 5. The rematch hold.
    if (!seat)
        rematch_hold = start_repeat = 0;
    // A loser's press is swallowed while a room poll is due and played back once it no longer is.
    // rematch_hold counts the held steps, and start_repeat the Start steps still owed.
    if (seat && lost_last) {
        bool hold = false;
        if (start_repeat > 0) {
            word |= start_bit;
            start_repeat -= 1;
        } else if (at_select) {
            if (rematch_hold > 0)
                rematch_hold = 0;
        } else if ((word & start_bit) && calls.room2_poll_due()) {
            rematch_hold = std::max(rematch_hold, 1);
            hold = true;
        } else if (!(word & start_bit) && rematch_hold > 0 && calls.room2_poll_due()) {
            hold = true;
        } else if (rematch_hold > 0) {
            word |= start_bit;
            // Start goes in on this step and the next two. The player has probably let go of the
            // button by now, so the press has to be made for them.
            start_repeat = 2;
            rematch_hold = 0;
        }
        if (hold) {
            word &= static_cast<unsigned short>(~start_bit);
            // The count goes from 1 to 300, then drops to 0 and the press is forgotten, so a poll
            // that stays due can't hold it for ever.
            rematch_hold = rematch_hold >= 300 ? 0 : rematch_hold + 1;
        }
    } else if (start_repeat > 0) {
        // Reached when the lost flag clears in the middle of a played-back press: the owed steps
        // are still finished.
        word |= start_bit;
        start_repeat -= 1;
    } else {
        rematch_hold = 0;
    }

    // 6. Start held back.
    if (seat && (word & start_bit)) {
        const std::uint8_t j = o.live_rounds.last_sides;
        // Apart from a block, Start is held back from a player whose own bit is missing from the
        // last sides while the room has someone at the table. For the host, sides 2 or 0 hold it;
        // 1 or 3 let it through.
        if (blocked || (j != 3 && !(j & my_bit) && calls.room2_at_table())) {
            static std::int64_t logged_version = -1;
            // One line for each room view version, and only on a fresh press, so a held button
            // doesn't fill the log.
            if (start_edge && r.view_version != logged_version) {
                logged_version = r.view_version;
                std::string name;
                // call_pos counts from 1. Without a usable call, the first ready member of the
                // line is named instead.
                if (r.has_call && r.call_pos >= 1 && r.call_pos <= static_cast<std::int32_t>(r.line.size())) {
                    name = r.line[static_cast<std::size_t>(r.call_pos - 1)].name;
                } else {
                    for (const auto& m : r.line)
                        if (m.ready) {
                            name = m.name;
                            break;
                        }
                }
                o.online_log("Rooms 2: Start for a rematch held back: " + normalise_player_name(name) +
                           " is next in the room's line");
            }
            word &= static_cast<unsigned short>(~start_bit);
            // The owed steps go too; otherwise a played-back press would carry on after being
            // refused.
            rematch_hold = start_repeat = 0;
        }
    }

    // 7. Automatic Start before both joined.
    if (r.seated && o.mode == online_mode::in_match && o.session && !o.both_joined) {
        naomi2::Vf4MatchState m;
        const std::uint8_t bits =
            match_state(m) ? static_cast<std::uint8_t>((m.p1_present ? 1 : 0) | (m.p2_present ? 2 : 0)) : 0;
        // Sides are gathered and not dropped until this stage ends, so one step that misses a
        // player doesn't restart their Start presses.
        seen_in |= bits;
        const bool idle = seen_in == 0 && n >= 241;
        bool go = false;
        if (r.seat_side == letter) {
            // The host presses at once. The guest waits until player 1 has been seen, or until
            // more than 60 inputs have passed.
            go = !(seen_in & my_bit) && (me == 0 || n > 60 || (seen_in & 1));
        } else {
            const std::uint8_t side_bit = static_cast<std::uint8_t>(1 << (r.seat_side == "b" ? 1 : 0));
            // On the side that seat_side doesn't name, even the player's own Start is removed
            // until the named side is in, the select is up, or nobody has come in after 241
            // inputs.
            if (!(idle || at_select || (seen_in & side_bit)))
                word &= static_cast<unsigned short>(~start_bit);
            go = ((seen_in & side_bit) || (idle && me == 0)) && !(seen_in & my_bit);
        }
        if (go) {
            const std::uint32_t c = auto_start_count++;
            // Start is down for steps 0 to 2, 40 to 42 and so on. The gaps make separate presses,
            // so one that the game missed is tried again.
            if (c % 40 < 3)
                word |= start_bit;
        } else {
            auto_start_count = 0;
        }
    } else {
        seen_in = 0;
    }

    // 8. The select.
    if (!(r.seated && o.mode == online_mode::in_match && o.session))
        return word;
    load_room2_pick_list();
    const auto& list = pick_list();
    const bool keep_allowed = !(r.has_rules && r.rule_change);
    naomi2::Vf4MatchState ms;
    auto my_fighter = [&]() -> std::int32_t {
        if (!match_state(ms))
            return -1;
        return static_cast<std::int32_t>(me == 0 ? ms.p1_fighter : ms.p2_fighter);
    };
    if (o.select_phase == 0 && !o.both_joined) {
        // When the pick is going to be steered, only Start passes before the select, so the
        // player's other inputs can't reach it early.
        if ((keep_allowed && r.seat_side == letter && o.keep_pick.column >= 0) || !list.empty())
            word &= start_bit;
    }
    if (!at_select && o.select_phase == 1) {
        o.select_phase = 2;
        select_count += 1;
        // The fighter is read after the select has ended, when the choice is made; -1 means the
        // match state couldn't be read.
        const std::int32_t f = my_fighter();
        if (pick_keeping) {
            if (f == o.keep_pick.fighter)
                o.online_log("Rooms 2: the winner's fighter kept: " + std::to_string(f));
            else
                o.online_log("Rooms 2: the winner's fighter NOT kept: " + std::to_string(f) + ", not " +
                           std::to_string(o.keep_pick.fighter));
        }
        if (pick_recording && pick.column >= 0) {
            pick.fighter = f;
            o.last_pick = pick;
            o.online_log("Rooms 2: this player's pick at the select: row " + std::to_string(pick.row) + ", column " +
                       std::to_string(pick.column) + ", with " + std::to_string(pick.buttons) + ", fighter " +
                       std::to_string(pick.fighter));
        }
        pick_recording = pick_keeping = false;
        return word;
    }
    if (at_select && o.select_phase != 1) {
        o.select_start = n;
        pick = Pick{};
        pick_pressed = false;
        pick_attempts = 0;
        o.select_phase = 1;
        // The first select of a seat is recorded for both players. Later ones are recorded only
        // for a player who didn't win the last match.
        pick_recording = !o.both_joined ? true : !o.won_last;
        // A holder who won but has no kept pick falls back on their last recorded one. This must
        // come before pick_keeping is worked out, which needs a known column.
        if (o.won_last && keep_allowed && r.holder == letter && o.keep_pick.column < 0 && o.last_pick.column >= 0) {
            o.keep_pick = o.last_pick;
            o.online_log("Rooms 2: the holder's pick not kept as a win's: their last pick kept instead");
        }
        pick_keeping = keep_allowed && o.won_last && r.holder == letter && o.keep_pick.column >= 0;
        if (pick_keeping)
            o.online_log("Rooms 2: the winner keeps their fighter: the cursor to row " + std::to_string(o.keep_pick.row) +
                       ", column " + std::to_string(o.keep_pick.column) + ", picked with " +
                       std::to_string(o.keep_pick.buttons) + ", fighter " + std::to_string(o.keep_pick.fighter));
    }
    if (o.select_phase != 1)
        return word;

    // Steering: the cell under this player's cursor.
    bool valid = false;
    std::int32_t row = -1, column = -1;
    const int cols = o.board ? vf4net::select_columns(o.board->media.rom) : 8;
    std::uint32_t scene = 0;
    if (o.board)
        scene = naomi2::vf4_scene_number(*o.board);
    std::uint32_t table = 0, cursor = 0;
    if (o.board && at_select && scene < 4 && naomi2::vf4_player_records(*o.board, table, cursor)) {
        // The cursor cells are one byte per player, side by side, the host's first.
        const std::uint32_t at = (cursor + static_cast<std::uint32_t>(me)) & 0xFFFFFF;
        if (at < o.board->system_ram.size()) {
            const int cell = o.board->system_ram[at];
            int count = 24;
            const auto& rom = o.board->media.rom;
            bool counts = true;
            // 312 bytes cover the three compared at 0x134. A shorter ROM keeps the default of 24
            // cells.
            if (rom.size() >= 312) {
                if (std::memcmp(rom.data() + 0x134, "BHX", 3) == 0) {
                    count = 15;
                    const std::uint32_t w = 0x29928C + 4u * static_cast<std::uint32_t>(me);
                    std::uint32_t v = 0;
                    if (w + 4 <= o.board->system_ram.size())
                        std::memcpy(&v, &o.board->system_ram[w], 4);
                    // On this ROM a player's cell counts only while their word is nonzero. If the
                    // word lies outside the RAM, v stays 0 and the cell isn't used.
                    counts = v != 0;
                } else if (std::memcmp(rom.data() + 0x134, "BDM", 3) == 0) {
                    count = 21;
                }
            }
            if (counts && cell < count) {
                valid = true;
                // With 8 columns, cell 13 is row 1, column 5.
                row = cell / cols;
                column = cell % cols;
            }
        }
    }
    // Scripted picks are used in turn, one per finished select, and start over at the end of the
    // list.
    const Pick* target = list.empty() ? nullptr : &list[select_count % list.size()];
    bool keeping_target = false;
    if (pick_keeping) {
        // After four presses that didn't end the select, the winner is no longer steered to the
        // kept pick, so they can't get stuck there.
        if (pick_attempts >= 4) {
            o.online_log("Rooms 2: the winner's fighter couldn't be picked for them: their own controls back");
            pick_keeping = false;
        } else {
            target = &o.keep_pick;
            keeping_target = true;
        }
    }
    if (target && !valid) {
        // With the cursor unreadable the player's input is blanked, so it can't disturb the
        // steering. Once the kept pick has been pressed, their word goes through.
        if (scene < 4 && !(keeping_target && pick_pressed))
            word = 0;
    } else if (target) {
        // A move shows only after the input delay, so the period grows with it: delay 2 gives 16
        // steps, delay 10 gives 28. Too short a period would send a second move before the first
        // is seen.
        const int period = std::max(16, 2 * o.session->config.input_delay + 8);
        const std::uint64_t k = n >= o.select_start ? n - o.select_start : 0;
        const int t = static_cast<int>(k % static_cast<std::uint64_t>(period));
        word = steer_word(row, column, *target, cols, t, period, pick_pressed, pick_attempts);
    }
    if (pick_recording && valid) {
        pick.row = row;
        pick.column = column;
        // Buttons are taken on the step they go down. 263 keeps Start with them, so a pick made
        // while holding Start is repeated the same way.
        if ((word & 7) && !(last_word & 7))
            pick.buttons = static_cast<std::uint16_t>(word & 263);
    }
    if (test_select_log()) {
        static std::string last;
        const std::string t = std::to_string(valid ? 1 : 0) + " " + std::to_string(row) + " " +
                              std::to_string(column) + " " + std::to_string(word);
        if (t != last) {
            last = t;
            o.online_log("(test) select: on row col input " + t + " k" +
                       std::to_string(n >= o.select_start ? n - o.select_start : 0) + " fighter " +
                       std::to_string(my_fighter()) + " (frame " + std::to_string(n) + ")" +
                       (pick_keeping ? " (keeping)" : ""));
        }
    }
    last_word = word;
    return word;
}

void online_match::Runner::seat_after_frame() {
    if (!o.room2 || !o.room2->seated || !o.session)
        return;
    const std::uint8_t bits = o.live_rounds.candidate_sides & 3;
    const std::uint32_t p1 = o.live_rounds.candidate_scores[0], p2 = o.live_rounds.candidate_scores[1];
    // Sides and scores are packed into one number so a single compare finds a change: both in at
    // 2-1 is 3 + 512 + 65536 = 66051.
    const std::uint32_t s = bits | p1 << 8 | p2 << 16;
    if (s != logged_game_state) {
        logged_game_state = s;
        static const char* const who[] = {"no one", "player 1 only", "player 2 only", "both"};
        o.online_log("the game: in it " + std::string(who[bits]) + ", rounds " + std::to_string(p1) + "-" +
                   std::to_string(p2) + " (frame " + std::to_string(o.session->local_inputs.size()) +
                   ", this player " + std::to_string(2 - (o.is_host ? 1 : 0)) + ", rounds to win " +
                   std::to_string(o.rounds_to_win) + ")");
    }
    naomi2::Vf4RoundState r;
    const bool selecting = (o.probes.round_state ? o.probes.round_state(r)
                            : o.board            ? naomi2::vf4_read_round_state(*o.board, r)
                                               : false) &&
                           r.phase == 1;
    if (!o.both_joined && (bits == 1 || bits == 2) && !selecting) {
        // The test is for equality, so a long spell alone logs one line; the count must fall back
        // to 0 before another.
        if (++alone_frames == 300)
            o.online_log("Rooms 2: (check) one player alone in the game for 5 s at the seat's start: the board "
                       "running them against the computer");
    } else {
        alone_frames = 0;
    }
}
