// Shadow volumes made from geometry-chip models drawn on a modifier list.
#include <algorithm>
#include <cmath>

#include "render/geometry/geometry_common.h"
#include "render/scene/scene_builder.h"

namespace naomi2::rend {

using geo::word;

// Takes every vertex to eye space, blends with the matching volume of the previous picture, then
// projects the strips into triangles. There is no near clipping or culling by depth here.
void SceneBuilder::volume_model(const uint8_t* p, uint32_t, uint32_t count, uint32_t stride) {
    uint32_t cmd = word(p, 0), w1 = word(p, 1);
    uint32_t isp = w1 & ~(1u << 31);
    if (!global_.b28) isp &= ~(3u << 27);
    bool has_matrix = matrix_valid_ || has_camera_;
    const float* m = matrix_valid_ ? matrix_ : camera_;
    const uint8_t* v = p + 32;
    std::vector<float> eye(3 * size_t(count));
    for (uint32_t i = 0; i < count; ++i) geo::eye_position(v + size_t(i) * stride, has_matrix, m, &eye[3 * size_t(i)]);

    // The same volume in the previous picture, by command, word 1 and count.
    const float* previous = nullptr;
    if (match_current_) {
        uint64_t id = geo::mix(geo::mix(geo::mix(0x7011ull, cmd), w1), count);
        // Identical volumes share an id, so a running number tells them apart: the first pairs
        // with the previous picture's first, the second with its second.
        uint64_t key = geo::mix(id, volume_occurrences_[id]++);
        MatchTable& cur = *match_current_;
        // Stored even when nothing is blended now, because the next picture will look it up. The
        // offset counts floats, the count vertices.
        cur.volumes.emplace(key, std::make_pair(uint32_t(cur.volume_data.size()), count));
        cur.volume_data.insert(cur.volume_data.end(), eye.begin(), eye.end());
        if (match_previous_ && (blend < 1.0f || tween_)) {
            auto it = match_previous_->volumes.find(key);
            if (it != match_previous_->volumes.end() && it->second.second == count &&
                it->second.first + 3 * size_t(count) <= match_previous_->volume_data.size()) {
                const float* prev = match_previous_->volume_data.data() + it->second.first;
                float d = 0, lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
                for (size_t i = 0; i < 3 * size_t(count); ++i) {
                    float diff = prev[i] - eye[i];
                    // d is the largest squared move along one axis and e the longest side of the
                    // old box. The match holds if the move stays within about three box sizes: e =
                    // 2 allows d up to 12, some 3.46 per axis. The small constant admits an
                    // unmoved volume whose box is a single point.
                    d = std::max(d, diff * diff);
                    lo[i % 3] = std::min(lo[i % 3], prev[i]);
                    hi[i % 3] = std::max(hi[i % 3], prev[i]);
                }
                float e = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
                if (3 * d <= 9 * e * e + 1e-6f) previous = prev;
            }
        }
    }
    std::vector<float> placed = eye;
    // Blending is done in eye space, before the perspective divide: from 2 to 6 at blend 0.25
    // gives 3.
    if (previous && blend < 1.0f)
        for (size_t i = 0; i < placed.size(); ++i) placed[i] = previous[i] + blend * (eye[i] - previous[i]);

    Volume vol;
    vol.isp = isp;
    vol.toggle = (cmd >> 6) & 1;
    vol.first = uint32_t(scene_.volume_triangles.size());
    uint16_t projection = tween_projection();
    uint32_t start = 0;
    for (uint32_t i = 0; i < count; ++i) {
        bool end = (word(v + size_t(i) * stride, 0) >> 31) & 1;
        if (!end && i + 1 != count) continue;
        // A strip of fewer than three vertices yields no triangle.
        for (uint32_t k = start; k + 2 <= i; ++k) {
            uint32_t c[3] = {k, k + 1, k + 2};
            // Every second triangle of a strip winds the other way, so two corners are swapped:
            // vertices 0 to 3 give (0, 1, 2) and (2, 1, 3).
            if ((k - start) & 1) std::swap(c[0], c[1]);
            VolumeTriangle t;
            for (int j = 0; j < 3; ++j) {
                const float* at = &placed[3 * size_t(c[j])];
                // Keeps z below zero, so the divide stays finite and depth positive even for
                // points at or behind the eye.
                geo::project(*projection_, at, std::min(at[2], -0.001f), t.x[j], t.y[j], t.z[j]);
            }
            if (tween_) {
                TweenVolume tv;
                // Must be read before the triangle is pushed below, so that the index names that
                // triangle.
                tv.triangle = uint32_t(scene_.volume_triangles.size());
                tv.projection = projection;
                tv.has_previous = previous != nullptr;
                for (int j = 0; j < 3; ++j)
                    for (int a = 0; a < 3; ++a) {
                        tv.corners[3 * j + a] = placed[3 * size_t(c[j]) + a];
                        // Without a match both ends are the same point, so the triangle stands
                        // still between pictures.
                        tv.previous[3 * j + a] = previous ? previous[3 * size_t(c[j]) + a] : placed[3 * size_t(c[j]) + a];
                    }
                tween_->volumes.push_back(tv);
            }
            scene_.volume_triangles.push_back(t);
        }
        start = i + 1;
    }
    vol.count = uint32_t(scene_.volume_triangles.size()) - vol.first;
    bool opaque = list_ == kOpaqueVolume;
    std::vector<Volume>& list = opaque ? scene_.opaque_volumes : scene_.translucent_volumes;
    uint32_t index = uint32_t(list.size());
    list.push_back(vol);
    if (cut_.on) {
        std::vector<CutGroup>& groups = *cut_groups_;
        int32_t which = opaque ? 0 : 1;
        // Consecutive volumes of one list gather in a group, numbered first up to but not
        // including end. A change of list starts a new one.
        if (!volume_group_open_ || groups.empty() || groups.back().volume_list != which) {
            groups.push_back({});
            groups.back().volume_list = which;
            groups.back().first = index;
        }
        CutGroup& g = groups.back();
        // Sums the unblended eye positions, so dividing by g.count gives the group's mean x and z.
        for (uint32_t i = 0; i < count; ++i) g.sum_x += eye[3 * size_t(i)], g.sum_z += eye[3 * size_t(i) + 2];
        g.count += count;
        g.end = index + 1;
        // A volume with bit 6 set is the last of its group; the next one opens another.
        volume_group_open_ = ((cmd >> 6) & 1) == 0;
    }
}

}  // namespace naomi2::rend
