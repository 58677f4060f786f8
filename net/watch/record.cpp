/*
 * Writes the publisher's start and frames records and reads start records and the lobby's own
 * frames records. Fields follow each other without names or padding, so the order of the put and
 * read calls is the format itself. Readers begin with read_frame_record and compare each length
 * with the bytes left before sizing memory by it; a refused record may leave its output partly
 * filled. write_frames and read_frames are no pair: they use different record types and layouts.
 */
#include "net/watch/record.h"

#include <chrono>
#include <cstdio>

#include "app/json/json.h"

namespace vfnet::watch {

MatchInfo& MatchInfo::operator=(MatchInfo&& o) noexcept {
    // Without this check a self-move would clear every text.
    if (this == &o)
        return *this;
    // A text added to MatchInfo must be listed here too, or a move loses it; the move constructor
    // also goes through this operator.
    std::string MatchInfo::*texts[] = {&MatchInfo::game, &MatchInfo::terms, &MatchInfo::content, &MatchInfo::build,
                                       &MatchInfo::p1,   &MatchInfo::p2,    &MatchInfo::c1,      &MatchInfo::c2};
    for (auto t : texts) {
        this->*t = std::move(o.*t);
        (o.*t).clear();
    }
    snap = o.snap;
    return *this;
}

uint64_t new_id() {
    uint32_t ab[2] = {0, 0};
    if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        // A failed read leaves zeros, and the id then rests on the clock alone.
        if (std::fread(ab, sizeof ab, 1, f) != 1)
            ab[0] = ab[1] = 0;
        std::fclose(f);
    }
    const uint64_t t = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // The multiplier is odd, so different clock values give different products modulo 2^64, and
    // the product spreads small time differences into the high bits. 0 is replaced because
    // read_start refuses it.
    const uint64_t id = (uint64_t(ab[0]) << 32 | ab[1]) ^ (t * 0x9E3779B97F4A7C15ull);
    return id ? id : 1;
}

void put_header(Bytes& b, uint8_t type, uint64_t id) {
    put_u32(b, magic);
    put_u8(b, type);
    put_u8(b, version);
    put_u64(b, id);
}

bool read_frame_record(Reader& r, uint8_t type, uint64_t& id) {
    if (!r.need(header_size))
        return false;
    const uint32_t m = r.read_u32();
    const uint8_t t = r.read_u8();
    const uint8_t v = r.read_u8();
    id = r.read_u64();
    // id is filled even when this is false, so it means nothing until the result has been checked.
    return r.ok && m == magic && t == type && v == version;
}

std::string start_text(const MatchInfo& info) {
    // The order must match keys below, as the two arrays are joined by index alone.
    const std::string* texts[] = {&info.game, &info.terms, &info.content, &info.build,
                                  &info.p1,   &info.p2,    &info.c1,      &info.c2};
    static const char* const keys[] = {"game", "terms", "content", "build", "p1", "p2", "c1", "c2"};
    std::string out = "{";
    for (size_t i = 0; i < 8; ++i) {
        if (i)
            out.push_back(',');
        out += json_quote(keys[i]);
        out.push_back(':');
        out += json_quote(*texts[i]);
    }
    if (info.snap)
        out += ",\"snap\":1";
    out.push_back('}');
    if (out.size() > max_start_text)
        out.resize(max_start_text);
    return out;
}

Bytes write_start(const StartInfo& start) {
    Bytes b;
    put_header(b, start_record, start.id);
    const std::string text = start_text(start.info);
    // The cut to 4096 bytes in start_text keeps this size within its 16 bits.
    put_u16(b, uint16_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    put_u32(b, uint32_t(start.boot.size()));
    b.insert(b.end(), start.boot.begin(), start.boot.end());
    return b;
}

Bytes write_frames(uint64_t id, uint32_t first, const uint16_t* words, size_t frames, const HashEntry* hashes,
                   size_t hash_count, const std::array<uint8_t, 4>& score, uint8_t flags) {
    Bytes b;
    // After the header come 8 bytes for first and count, 4 per frame, 2 for the hash count, 12 per
    // hash and 5 for score and flags: 100 frames with 2 hashes make 453 bytes.
    b.reserve(header_size + 8 + 4 * frames + 2 + 12 * hash_count + 5);
    put_header(b, frames_record, id);
    put_u32(b, first);
    put_u32(b, uint32_t(frames));
    for (size_t i = 0; i < 2 * frames; ++i)
        put_u16(b, words[i]);
    // hash_count must fit in 16 bits, since the loop below writes every entry whatever was stored
    // here; push_payload stops at max_record_hashes.
    put_u16(b, uint16_t(hash_count));
    for (size_t i = 0; i < hash_count; ++i) {
        put_u32(b, hashes[i].frame);
        put_u64(b, hashes[i].hash);
    }
    for (uint8_t s : score)
        put_u8(b, s);
    put_u8(b, flags);
    return b;
}

namespace {

// Keeps the printable ASCII bytes up to limit; the rest are dropped.
std::string printable(const std::string& text, size_t limit) {
    std::string out;
    for (unsigned char c : text) {
        // The limit counts kept bytes, not those read: with a limit of 3, an A, a tab and then BCD
        // give ABC.
        if (out.size() >= limit)
            break;
        if (c >= 0x20 && c <= 0x7E)
            out.push_back(char(c));
    }
    return out;
}

}  // namespace

bool read_start(const unsigned char* data, size_t n, StartInfo& out) {
    Reader r(data, n);
    if (!read_frame_record(r, start_record, out.id))
        return false;
    const uint16_t length = r.read_u16();
    if (!r.need(length))
        return false;
    // This is a view into data, not a copy, so data must stay alive until the parse below is done.
    const std::string_view text(reinterpret_cast<const char*>(r.p), length);
    r.p += length;
    const uint32_t boot = r.read_u32();
    if (!r.ok || boot > max_boot || !r.need(boot))
        return false;
    out.boot.assign(r.p, r.p + boot);
    r.p += boot;

    json::value v;
    if (!json::parse(text, v) || v.kind != json::kind_object)
        return false;
    struct Field {
        const char* key;
        std::string MatchInfo::*text;
        size_t limit;
    };
    static const Field fields[] = {
        {"game", &MatchInfo::game, 16},   {"terms", &MatchInfo::terms, 64}, {"content", &MatchInfo::content, 32},
        {"build", &MatchInfo::build, 64}, {"p1", &MatchInfo::p1, 10},       {"p2", &MatchInfo::p2, 10},
        {"c1", &MatchInfo::c1, 2},        {"c2", &MatchInfo::c2, 2},
    };
    for (const Field& f : fields)
        out.info.*f.text = printable(v.member(f.key).text(), f.limit);
    const json::value& snap = v.member("snap");
    // Only the number 1 sets snap, the form start_text writes; a JSON true leaves it false.
    out.info.snap = snap.kind == json::kind_number && snap.number == 1;
    return !out.info.game.empty() && out.id != 0;
}

bool read_frames(const unsigned char* data, size_t n, FrameBatch& out) {
    Reader r(data, n);
    if (!read_frame_record(r, lobby_frames_record, out.id))
        return false;
    out.state = r.read_u8();
    out.lobby_frames = r.read_u32();
    out.watchers = r.read_u32();
    for (uint8_t& s : out.score)
        s = r.read_u8();
    out.flags = r.read_u8();
    r.read_u32();  // reserved
    out.first = r.read_u32();
    const uint32_t count = r.read_u32();
    // Dividing the bytes left avoids a product that could overflow. With 10 bytes left and a count
    // of 3, 10 / 4 is 2 and the record is refused before anything is resized.
    if (!r.ok || count > max_lobby_frames || r.left() / 4 < count)
        return false;
    out.words.resize(size_t(count) * 2);
    for (uint16_t& w : out.words)
        w = r.read_u16();
    const uint16_t hashes = r.read_u16();
    if (!r.ok || r.left() / 12 < hashes)
        return false;
    out.hashes.resize(hashes);
    for (HashEntry& h : out.hashes) {
        h.frame = r.read_u32();
        h.hash = r.read_u64();
    }
    // The sum is taken in 64 bits, so a first near the top of 32 bits can't wrap round to a small
    // frame number and pass.
    return r.ok && uint64_t(out.first) + count <= max_frame && out.lobby_frames <= max_frame;
}

}  // namespace vfnet::watch
