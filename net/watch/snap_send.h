#pragma once
// Sending a made snapshot to the lobby in parts: which part leaves when,
// what an answer does, the pace check that gives a snapshot up when it
// could not arrive in time, and the lines logged. No network here: the
// online service posts the parts and hands back each status.
#include <cstdint>
#include <string>

#include "net/watch/snapper.h"

namespace vfnet::watch {

// What a part request carried when it left.
struct PartSent {
    uint32_t index = 0, count = 0, frame = 0;
    uint64_t id = 0;
    uint64_t length = 0;
    double sent_ms = 0;
};

// One part answer; true when the refusal line is to be logged.
bool take_part_answer(Snapper& s, const PartSent& part, int status, double now_ms);

// The next part to send from a free slot, when the pace allows one now;
// it is counted in flight. A snapshot past its limit is let go here.
bool next_part(Snapper& s, double now_ms, PartSent& out);

// The parts a record of length bytes goes out in.
uint32_t part_count(const Snapper& s, uint64_t length);

std::string refusal_line(int status);
// Each empty when nothing is to be logged; they update the logged counts.
std::string let_go_line(const Snapper& s, int32_t& logged_let_go, int32_t& logged_let_go_pace);
std::string sent_line(const Snapper& s, int32_t& logged_sent);

}  // namespace vfnet::watch
