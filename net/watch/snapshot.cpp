/*
 * Turns a game state into a compressed record, reads such a record back, and moves a viewer's game
 * onto it. pack_snapshot and read_snapshot must agree on the layout: the header, seven u32 fields,
 * then one zlib stream holding the state followed directly by the extra bytes. read_snapshot
 * checks lengths, the frame's upper limit and the stream; comparing the hash, the version and the
 * viewer's own progress is left to take_snapshot.
 */
#include "net/watch/snapshot.h"

#include <zlib.h>

#include <algorithm>

#include "net/watch/record.h"
#include "net/watch/viewer.h"

namespace vfnet::watch {

namespace {

void set_u32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

}  // namespace

bool pack_snapshot(uint64_t id, uint32_t frame, uint32_t version, uint64_t hash, const unsigned char* state,
                   size_t state_length, const Bytes& extra, Bytes& out) {
    out.clear();
    if (id == 0 || state_length > max_snapshot_state || extra.size() > max_snapshot_extra)
        return false;
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return false;
    // The bound covers state and extra together, which lets the two deflate calls below do without
    // a loop for more output space.
    const uLong room = deflateBound(&z, uLong(state_length + extra.size())) + 64;
    Bytes b;
    b.reserve(snapshot_fields_end + room);
    put_header(b, snapshot_record, id);
    put_u32(b, frame);
    put_u32(b, version);
    put_u32(b, uint32_t(hash));
    put_u32(b, uint32_t(hash >> 32));
    put_u32(b, uint32_t(state_length));
    put_u32(b, uint32_t(extra.size()));
    // Holds the place of the packed length, known only after deflating; set_u32 fills it in at
    // offset 38, the last four bytes before snapshot_fields_end.
    put_u32(b, 0);
    b.resize(snapshot_fields_end + room);
    z.next_out = b.data() + snapshot_fields_end;
    z.avail_out = uInt(room);
    z.next_in = const_cast<unsigned char*>(state);
    z.avail_in = uInt(state_length);
    // An empty state skips this call, since deflate with nothing to take in can answer
    // Z_BUF_ERROR, which would fail the record.
    int r = state_length ? deflate(&z, Z_NO_FLUSH) : Z_OK;
    if (r == Z_OK) {
        z.next_in = const_cast<unsigned char*>(extra.data());
        z.avail_in = uInt(extra.size());
        r = deflate(&z, Z_FINISH);
    }
    const uint64_t packed = z.total_out;
    deflateEnd(&z);
    if (r != Z_STREAM_END || packed > max_snapshot_packed)
        return false;
    b.resize(snapshot_fields_end + packed);
    b.shrink_to_fit();
    set_u32(b, 38, uint32_t(packed));
    out = std::move(b);
    return true;
}

bool read_snapshot(const unsigned char* data, size_t n, uint64_t min_state, uint64_t max_state, Snapshot& out) {
    Reader r(data, n);
    uint64_t id = 0;
    if (!read_frame_record(r, snapshot_record, id) || id == 0)
        return false;
    if (!r.need(snapshot_fields_end - header_size))
        return false;
    out.id = id;
    out.frame = r.read_u32();
    out.version = r.read_u32();
    const uint32_t lo = r.read_u32(), hi = r.read_u32();
    out.hash = uint64_t(hi) << 32 | lo;
    const uint32_t state_length = r.read_u32();
    const uint32_t extra_length = r.read_u32();
    const uint32_t packed_length = r.read_u32();
    // These tests stand before the two assigns, so a claimed length can't cause an allocation
    // above the limits. The packed length must equal what is left, which rules out both a cut
    // record and trailing bytes.
    if (!r.ok || state_length > max_snapshot_state || state_length < min_state || state_length > max_state ||
        extra_length > max_snapshot_extra || packed_length > max_snapshot_packed || packed_length != r.left() ||
        out.frame > max_frame)
        return false;
    out.state.assign(state_length, 0);
    out.extra.assign(extra_length, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<unsigned char*>(r.p);
    z.avail_in = packed_length;
    int ret = Z_OK;
    if (state_length) {
        z.next_out = out.state.data();
        z.avail_out = state_length;
        while (ret == Z_OK && z.avail_out > 0 && z.avail_in > 0)
            ret = inflate(&z, Z_NO_FLUSH);
    }
    unsigned char scratch = 0;
    if (ret == Z_OK && z.avail_out == 0) {
        // Without extra bytes, inflate still gets room for one byte while it looks for the
        // stream's end. Should the stream hold one more, it lands in scratch and total_out no
        // longer matches.
        z.next_out = extra_length ? out.extra.data() : &scratch;
        z.avail_out = extra_length ? extra_length : 1;
        ret = inflate(&z, Z_FINISH);
    }
    const bool ok = ret == Z_STREAM_END && z.avail_in == 0 && z.total_out == uint64_t(state_length) + extra_length;
    inflateEnd(&z);
    return ok;
}

bool take_snapshot(Viewer& v, const Snapshot& s) {
    if (!v.started || s.id != v.match_id || v.state == Viewer::over || v.state == Viewer::out_of_step ||
        v.state == Viewer::failed || !v.game)
        return false;
    Game& game = *v.game;
    if (s.frame > max_frame || s.frame <= v.done) {
        v.why = "behind";
        return false;
    }
    const int version = game.state_version();
    if (version == 0 || uint32_t(version) != s.version) {
        v.why = "another format";
        return false;
    }
    const auto range = game.state_size_range();
    if (s.state.size() < range.first || s.state.size() > range.second) {
        v.why = "its state's length isn't this build's";
        return false;
    }
    const size_t skip = game.hash_skip();
    if (snapshot_hash(s.state.data(), s.state.data() + s.state.size(), skip) != s.hash) {
        v.why = "its hash isn't its state's";
        return false;
    }
    // Up to here a refusal leaves the viewer's state as it was. Once loading has been tried, a
    // failure sets out_of_step, and the first test then turns later snapshots away.
    if (!game.load_snapshot(s.state, s.extra, s.frame)) {
        v.state = Viewer::out_of_step;
        v.why = "The match's snapshot couldn't be loaded.";
        return false;
    }
    Bytes again;
    // Saving the loaded game and hashing it again catches bytes that didn't survive the loading,
    // apart from those before skip.
    game.save_state(again);
    if (snapshot_hash(again.data(), again.data() + again.size(), skip) != s.hash) {
        v.state = Viewer::out_of_step;
        v.why = "The match's snapshot wasn't taken whole.";
        return false;
    }
    // There are two entries to a frame, so a snapshot of frame 100 needs 200; those not there yet
    // become zeros.
    if (v.inputs.size() < 2 * size_t(s.frame))
        v.inputs.resize(2 * size_t(s.frame), 0);
    v.snapshot_frame = v.done = s.frame;
    v.checking = false;
    v.hashes.erase(v.hashes.begin(), v.hashes.lower_bound(v.done));
    if (v.state < Viewer::catching_up)
        v.state = Viewer::catching_up;
    return true;
}

}  // namespace vfnet::watch
