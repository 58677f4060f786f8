// Finding a geometry-chip model again in the previous picture: keys,
// occurrence counts, the geometry shortcut, the close and far measures,
// and the VF4_MATCHDBG trace.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/geometry/geometry_common.h"
#include "render/scene/scene_builder.h"

namespace naomi2::rend {

using geo::word;

namespace {

// VF4_MATCHDBG: a hexadecimal texture address (low 24 bits), or "*".
struct Trace {
    bool on = false, all = false;
    uint32_t address = 0;
};

// The environment is read on the first call and kept for the life of the process, so a later
// change to the variable has no effect. An empty value counts as unset.
const Trace& trace() {
    static const Trace t = [] {
        Trace r;
        const char* s = std::getenv("VF4_MATCHDBG");
        if (!s || !*s) return r;
        r.on = true;
        if (s[0] == '*')
            r.all = true;
        else
            r.address = uint32_t(std::strtoul(s, nullptr, 16)) & 0xFFFFFF;
        return r;
    }();
    return t;
}

// moved2 is the largest squared distance a vertex travelled, size the longest side of the stored
// model's box, depth the mean distance along z now, and spread2 the largest squared travel left
// once the mean movement is taken away.
struct Measure {
    float moved2 = 0, size = 0, depth = 0, spread2 = 0;
};

Measure measure(const std::vector<float>& eye, const float* stored, uint32_t count) {
    Measure r;
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    double mean[3] = {0, 0, 0}, depth = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const float* c = &eye[3 * size_t(i)];
        const float* s = stored + 6 * size_t(i);
        float d2 = 0;
        for (int k = 0; k < 3; ++k) {
            float d = c[k] - s[k];
            d2 += d * d;
            mean[k] += d;
            lo[k] = std::min(lo[k], s[k]);
            hi[k] = std::max(hi[k], s[k]);
        }
        r.moved2 = std::max(r.moved2, d2);
        depth += std::fabs(c[2]);
    }
    for (int k = 0; k < 3; ++k) {
        mean[k] /= count;
        r.size = std::max(r.size, hi[k] - lo[k]);
    }
    r.depth = float(depth / count);
    // A second pass is needed because the mean is complete only after the first. A model that slid
    // as a whole by (5, 0, 0) has moved2 25 but spread2 0.
    for (uint32_t i = 0; i < count; ++i) {
        const float* c = &eye[3 * size_t(i)];
        const float* s = stored + 6 * size_t(i);
        float d2 = 0;
        for (int k = 0; k < 3; ++k) {
            float d = float(c[k] - s[k] - mean[k]);
            d2 += d * d;
        }
        r.spread2 = std::max(r.spread2, d2);
    }
    return r;
}

// The factor is 0.75 squared, so a vertex may travel three quarters of s. With size 2 and depth
// 50, s is 5 and the limit 14.06, a travel of 3.75. The depth share lets small distant models move
// further than their own size.
float close_limit(const Measure& m) {
    float s = std::max(m.size, 0.1f * m.depth);
    return 0.5625f * s * s + 1e-6f;
}

float own_close(float size) { return 0.5625f * size * size + 1e-6f; }

}  // namespace

// Registers the model in the current table, then looks for it in the previous one. Returns the
// previous vertices, 6 floats each, or null for no blending; the pointer leads into the previous
// table's data and lasts while that is unchanged. record gets the float index of this model's
// space in the current data, or -1 without a current table.
const float* SceneBuilder::match_model(const uint8_t* p, uint32_t format, uint32_t count, uint32_t stride,
                                       bool has_matrix, const float* m, int64_t* record) {
    *record = -1;
    if (!match_current_) return nullptr;
    uint32_t w[4] = {word(p, 0), word(p, 1), word(p, 2), word(p, 3)};
    uint64_t identity = 0x51ED27ull, second = 0xA11CEull;
    for (int i = 0; i < 4; ++i) {
        identity = geo::mix(identity, w[i]);
        // The second key leaves out the low 27 bits of the fourth word, which include the texture
        // address, so a model whose texture moved can still be found.
        second = geo::mix(second, i == 3 ? w[i] & 0xF8000000u : w[i]);
    }
    identity = geo::mix(geo::mix(identity, format), count);
    second = geo::mix(geo::mix(second, format), count);
    // Models with equal headers are told apart by draw order: the first mixes in 0, the next 1. If
    // one disappears, those after it shift by one, which the search among alike models below can
    // repair.
    uint64_t own = geo::mix(identity, (*occurrences_)[identity]++);
    uint64_t second_key = geo::mix(second ^ 0x5EC0DDull, (*occurrences_)[second ^ 0x5EC0DDull]++);

    MatchTable& cur = *match_current_;
    uint32_t entry = uint32_t(cur.entries.size());
    // first counts vertices while record counts floats, so both must be taken before the resize:
    // with 600 floats stored, first is 100 and record 600.
    cur.entries.push_back({own, uint32_t(cur.data.size() / 6), count});
    *record = int64_t(cur.data.size());
    cur.data.resize(cur.data.size() + 6 * size_t(count));
    cur.by_key.emplace(own, entry);
    cur.by_key.emplace(second_key, entry);
    cur.alike.emplace(identity, entry);

    const MatchTable* prev = match_previous_;
    // Leaving must wait until the model is registered, or the next picture could not find it.
    if (!prev || (blend >= 1.0f && !tween_)) return nullptr;

    const uint8_t* v = p + 32;
    std::vector<float> eye(3 * size_t(count));
    uint64_t geometry = geo::mix(0x6E0ull, count);
    for (uint32_t i = 0; i < count; ++i) {
        float* e = &eye[3 * size_t(i)];
        geo::eye_position(v + size_t(i) * stride, has_matrix, m, e);
        for (int k = 0; k < 3; ++k) {
            uint32_t bits;
            std::memcpy(&bits, &e[k], 4);
            geometry = geo::mix(geometry, bits);
        }
    }
    const Trace& tr = trace();
    uint32_t texture = (w[3] & 0x1FFFFF) * 8;
    // The unsigned difference wraps for textures below the address, so one comparison tests a
    // window: for 100000 hex, 13FFF8 is traced and 0FFFF8 is not.
    bool traced = tr.on && (tr.all || texture - tr.address < 0x40000u);
    auto shortcut = geometry_map_->find(geometry);
    // Lists drawn over the same eye positions must share one answer, or the layers would drift
    // apart in a blend. A stored null is reused too, and the match counters are not raised again.
    if (shortcut != geometry_map_->end()) {
        if (traced) std::fprintf(stderr, "match tex %06X count %u: in the place of a list before it\n", texture, count);
        return shortcut->second;
    }

    auto stored = [&](uint32_t e) { return prev->data.data() + 6 * size_t(prev->entries[e].first); };
    auto usable = [&](uint32_t e) {
        const MatchTable::Entry& x = prev->entries[e];
        return x.count == count && 6 * (size_t(x.first) + count) <= prev->data.size();
    };
    int64_t candidate = -1, keyed = -1;
    Measure best, key_measure;
    auto found = prev->by_key.find(own);
    if (found == prev->by_key.end()) found = prev->by_key.find(second_key);
    if (found != prev->by_key.end() && found->second < prev->entries.size() && usable(found->second)) {
        candidate = keyed = found->second;
        best = key_measure = measure(eye, stored(found->second), count);
    }
    // A missing or far-off keyed match starts a search for the nearest model with the same
    // identity. If none lies within its limit, the keyed candidate stays and is judged below.
    if (candidate < 0 || best.moved2 > close_limit(best)) {
        int64_t alike = -1;
        Measure alike_measure;
        auto range = prev->alike.equal_range(identity);
        for (auto it = range.first; it != range.second; ++it) {
            uint32_t e = it->second;
            if (int64_t(e) == candidate || e >= prev->entries.size() || !usable(e)) continue;
            Measure mm = measure(eye, stored(e), count);
            if (mm.moved2 > close_limit(mm)) continue;
            if (alike < 0 || mm.moved2 < alike_measure.moved2) alike = e, alike_measure = mm;
        }
        if (alike >= 0) candidate = alike, best = alike_measure;
    }
    const float* result = nullptr;
    bool rejected = false;
    if (candidate >= 0) {
        // A far keyed match counts as far even when a close neighbour replaced it.
        bool close = best.moved2 <= own_close(best.size) &&
                     (keyed < 0 || key_measure.moved2 <= own_close(key_measure.size));
        if (close)
            ++close_;
        else
            ++far_matches_;
        float s = std::max(best.size, 0.1f * best.depth);
        float far_limit = 9 * s * s + 1e-6f;
        float own_limit = own_close(best.size);
        // Rejects travel beyond three times s, or travel past the own limit that is nearly all
        // scatter. With size 2 the own limit is about 2.25: moved2 4 with spread2 3.9 is rejected,
        // with spread2 1 it is kept as a shared slide.
        rejected = best.moved2 > far_limit ||
                   (best.moved2 > own_limit && best.spread2 > own_limit && best.spread2 > 0.95f * best.moved2);
        if (!rejected) result = stored(uint32_t(candidate));
    }
    (*geometry_map_)[geometry] = result;
    if (traced) {
        // found is dereferenced only when the candidate came from it; otherwise it may be the end
        // iterator.
        const char* how = candidate < 0 ? "none" : candidate == keyed && found->first == own ? "own key"
                                                                                                : "nearest alike or second key";
        std::fprintf(stderr, "match tex %06X count %u: %s\n", texture, count, how);
        if (candidate >= 0)
            std::fprintf(stderr, "  moved %.2f, size %.2f, depth %.2f%s\n", std::sqrt(best.moved2), best.size,
                         best.depth, rejected ? " (not blended)" : "");
    }
    return result;
}

}  // namespace naomi2::rend
