// room2.txt of any bytes, the kept Rooms 2 membership, as entering a room
// reads it. A line taken gives four words within their buffers; written back
// by the program's writer it reads the same. Entering the room it names
// builds an enter request that is one JSON object, asking for the
// membership back only with a member id and key of their forms, and taking
// an owner key only of its form: once from the file as it stands, once from
// the line written back as if made a moment ago.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/rooms2/room2.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// A folder of this process's own, in memory where there is such a file
// system (the program's writers sync their files).
const std::string& folder() {
    static const std::string path = [] {
        char shm[] = "/dev/shm/qv-room2-place-fuzz-XXXXXX", tmp[] = "/tmp/qv-room2-place-fuzz-XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made)
            made = mkdtemp(tmp);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    return path;
}

// Within its buffer and without blanks (a NUL in the file ends a word early).
bool word(const std::string& s, std::size_t most) {
    if (s.size() > most)
        return false;
    for (unsigned char c : s)
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == 0)
            return false;
    return true;
}

Online& online() {
    static Online* o = [] {
        auto* p = new Online(nullptr, folder() + "/room2.txt");
        p->log_sink = [](const std::string& line) { check(line.find('\n') == std::string::npos); };
        p->local.game = "vf4tuned";
        p->local.version = online_protocol_tag;
        return p;
    }();
    return *o;
}

// The enter request for the room named in the kept line.
void enter_body(const Room2Place& kept) {
    Online& o = online();
    o.room2 = std::make_unique<Online::Room2>();
    o.room2->code = kept.code;
    const std::string body = o.room2_enter_body();
    json::value v;
    check(json::parse(body, v) && v.kind == json::kind_object);
    check(v.member("code").text() == kept.code);
    const Online::Room2& r = *o.room2;
    if (r.asked_back) {
        check(v.member("mid").text() == kept.mid && room2_is_member_id(kept.mid));
        check(v.member("mkey").text() == kept.mkey && is_token(kept.mkey, 32));
    } else {
        check(v.member("mid").kind == json::kind_null && v.member("mkey").kind == json::kind_null);
    }
    check(r.owner_key.empty() || (r.asked_back && r.owner_key == kept.owner && is_token(r.owner_key, 32)));
    o.room2.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = folder() + "/room2.txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    Room2Place kept;
    if (!room2_read_place(path, kept))
        return 0;
    check(word(kept.code, 15) && word(kept.mid, 64) && word(kept.mkey, 79) && word(kept.owner, 79));
    enter_body(kept);

    // Written back by the program's writer, a moment old. It never writes an
    // empty word (an owner key it has not is a dash).
    if (kept.code.empty() || kept.mid.empty() || kept.mkey.empty() || kept.owner.empty())
        return 0;
    const std::string line = kept.code + " " + kept.mid + " " + kept.mkey + " " + kept.owner;
    const double now = room2_wall_ms() - double(size % 600) * 1000.0;
    check(room2_write_place(path, line, now));
    Room2Place back;
    check(room2_read_place(path, back));
    check(back.code == kept.code && back.mid == kept.mid && back.mkey == kept.mkey && back.owner == kept.owner);
    check(back.written_ms == now);
    enter_body(back);
    return 0;
}
