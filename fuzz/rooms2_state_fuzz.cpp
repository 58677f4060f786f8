// Arbitrary lobby bytes through the Rooms 2 client's answer handlers: a
// socket message, a request's answer (the first byte picks the op and the
// status) or a room state, one after another on one room. After each call
// the record keeps its ranges, its tokens their forms and its texts their
// bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "fuzz/rooms2_checks.h"
#include "online/rooms2/room2.h"

namespace {

using rooms2_fuzz::check;
using rooms2_fuzz::check_record;

Online& online() {
    static Online* o = [] {
        auto* p = new Online();
        p->log_sink = [](const std::string& line) {
            check(line.find('\n') == std::string::npos);
        };
        p->lobby_base = "http://127.0.0.1:9";
        return p;
    }();
    return *o;
}

void ensure_room(Online& o) {
    if (o.room2)
        return;
    o.room2 = std::make_unique<Online::Room2>();
    o.room2->code = "ABCDEF";
    o.room2->mid = "0123456789abcdef";
    o.room2->mkey = std::string(32, 'a');
    o.room2->enter_state = 2;
    o.room2->pending.push_back({"ready", "", -1, 0, 1, false, false});
    o.room2->pending.push_back({"result", ",\"n\":1", 1, 0, 1, false, false});
}

const char* const ops[] = {"poll", "ready", "away", "result", "started", "settings", "rules", "join_line"};
const int statuses[] = {0, 200, 404, 410, 403, 429, 500, 412};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    Online& o = online();
    ensure_room(o);
    const std::uint8_t pick = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    o.now_ms += 37;
    json::value v;
    if ((pick & 3) == 0) {
        if (json::parse(text, v))
            o.room2_socket_message(v);
    } else if ((pick & 3) == 1) {
        Online::Room2Request q;
        q.op = ops[(pick >> 2) & 7];
        q.sent_at = o.now_ms - (pick >> 5) * 100;
        q.attempt = 1 + (pick >> 5);
        q.generation = 1;
        o.room2_request_answer(q, Room2Answer{statuses[(pick >> 5) & 7], text, "timed out"});
    } else if (json::parse(text, v)) {
        o.room2_take_state(v, o.now_ms - (pick >> 2) * 10);
    }
    o.room2_settings_retries.clear();
    o.messages.clear();
    if (o.room2)
        check_record(*o.room2);
    return 0;
}
