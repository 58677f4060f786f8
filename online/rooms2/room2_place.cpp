// The kept membership, room2.txt: written when the player becomes a member,
// read when the same room is entered again within twelve hours.
#include <chrono>
#include <cstdio>

#include "base/regular_file.h"
#include "base/safe_file.h"
#include "online/online.h"
#include "online/rooms2/room2.h"

double room2_wall_ms() {
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return double(us / 1000);
}

bool room2_read_place(const std::string& path, Room2Place& out) {
    // A regular file only: a FIFO put there would hang the main loop.
    std::string error;
    std::FILE* f = open_regular_file(path, error);
    if (!f)
        return false;
    // A member id may have up to 64 digits.
    char code[16], mid[65], mkey[80], owner[80];
    double at = 0;
    const int got = std::fscanf(f, "%15s %64s %79s %79s %lf", code, mid, mkey, owner, &at);
    std::fclose(f);
    if (got != 5)
        return false;
    out.code = code;
    out.mid = mid;
    out.mkey = mkey;
    out.owner = owner;
    out.written_ms = at;
    return true;
}

bool room2_write_place(const std::string& path, const std::string& line, double now_ms, const SaveFileOps& ops) {
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, " %.0f\n", now_ms);
    const std::string text = line + stamp;
    // The file holds a credential: the user's alone from its first byte, and
    // a crash leaves the old line or the new one.
    ReplacingFile f(ops);
    std::string error;
    if (f.open(path, error, 0600) && f.write(text.data(), text.size(), error) && f.commit(error))
        return true;
    std::fprintf(stderr, "Rooms 2: couldn't save %s: %s\n", path.c_str(), f.why().c_str());
    return false;
}

void Online::room2_save_place() {
    if (room2_path.empty() || !room2)
        return;
    Room2& r = *room2;
    const std::string line = r.code + " " + r.mid + " " + r.mkey + " " + (r.owner_key.empty() ? "-" : r.owner_key);
    if (line == r.kept_line)
        return;
    if (room2_write_place(room2_path, line, room2_wall_ms()))
        r.kept_line = line;
}
