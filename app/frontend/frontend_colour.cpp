// The colour pass on the drawing thread's pictures (see frontend_window.h).
#include "app/frontend/frontend_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "render/worker_pool.h"

namespace frontend {

namespace {

// CRT colour profiles: each monitor's primaries and white mapped to sRGB
// (ITU-R BT.709 primaries, D65) in linear light, computed from the CIE 1931
// chromaticities below with the Bradford adaptation to D65, each matrix
// scaled so that no row sums past 1.
//   1 SMPTE C (SMPTE RP 145 / SMPTE 170M): R .630 .340, G .310 .595, B .155 .070, D65
//   2 EBU Tech. 3213 (PAL): R .640 .330, G .290 .600, B .150 .060, D65
//   3 NTSC 1953 (FCC, ITU-R BT.470 System M): R .67 .33, G .21 .71, B .14 .08, illuminant C
//   4 Japanese monitors: SMPTE C primaries, white 9300 K + 27 MPCD (.2831 .2971), adapted
//   5 the same white as it is shown (no adaptation: the blue cast of an arcade monitor)
struct Profile {
    const char* name;
    std::array<float, 9> m;
};
constexpr Profile kProfiles[] = {
    {"none", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {"SMPTE C", {0.9395f, 0.0502f, 0.0103f, 0.0178f, 0.9658f, 0.0164f, -0.0016f, -0.0044f, 1.0060f}},
    {"EBU", {1.0440f, -0.0440f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0118f, 0.9882f}},
    {"NTSC 1953", {1.4862f, -0.4036f, -0.0826f, -0.0251f, 0.9540f, 0.0711f, -0.0272f, -0.0441f, 1.0713f}},
    {"Japan 9300 K", {0.8310f, 0.1344f, 0.0346f, 0.0115f, 0.9606f, 0.0279f, -0.0061f, -0.0246f, 1.0308f}},
    {"9300 K as shown", {0.5824f, 0.0377f, 0.0103f, 0.0110f, 0.7257f, 0.0164f, -0.0010f, -0.0033f, 1.0043f}},
};

// The game's pictures are taken as gamma 2.2 (the sRGB curve's usual
// approximation): decode to 12-bit linear light, matrix in fixed point,
// encode through a 4096-entry table.
const std::array<int32_t, 256>& to_linear() {
    static const std::array<int32_t, 256> t = [] {
        std::array<int32_t, 256> a{};
        for (int i = 0; i < 256; ++i) a[size_t(i)] = int32_t(std::lround(4095.0 * std::pow(i / 255.0, 2.2)));
        return a;
    }();
    return t;
}

}  // namespace

const char* crt_profile_name(int crt_colours) {
    return crt_colours >= 0 && crt_colours <= 5 ? kProfiles[crt_colours].name : "none";
}

ColourPass colour_pass_for(int crt_colours, int brightness_percent, int gamma_percent) {
    ColourPass c;
    const int k = crt_colours >= 0 && crt_colours <= 5 ? crt_colours : 0;
    std::copy(kProfiles[k].m.begin(), kProfiles[k].m.end(), c.m);
    c.brightness = float(std::clamp(brightness_percent, 50, 150)) / 100.0f;
    c.gamma = float(std::clamp(gamma_percent, 50, 200)) / 100.0f;
    c.neutral = k == 0 && brightness_percent == 100 && gamma_percent == 100;
    return c;
}

namespace {

// The pass as tables, for one matrix and gamma: per input channel, its
// terms of the three output sums, each raised by a constant so that none is
// negative. Red and green's terms share a 64-bit word (one add for both),
// blue's come alone. A sum shifted down by 14 indexes its channel's encode
// table directly: the raise is a multiple of 2^14, so the shift of the
// raised sum is the shift of the true one plus a constant, and the clamp is
// folded into the table. The same integers as the matrix in fixed point.
struct PassTables {
    int32_t m[9] = {};
    float gamma = -1;
    bool exact = false;  // false: sums too wide for the packing
    uint64_t rg[3][256] = {};
    uint32_t b[3][256] = {};
    std::vector<uint8_t> enc[3];
};

void build_tables(PassTables& t, const int32_t m[9], float gamma) {
    const std::array<int32_t, 256>& lin = to_linear();
    static thread_local std::array<uint8_t, 4096> enc{};
    static thread_local float enc_gamma = -1;
    if (enc_gamma != gamma) {
        for (int i = 0; i < 4096; ++i)
            enc[size_t(i)] = uint8_t(std::lround(255.0 * std::pow(i / 4095.0, 1.0 / (2.2 * gamma))));
        enc_gamma = gamma;
    }
    std::copy(m, m + 9, t.m);
    t.gamma = gamma;
    int64_t raise[9], top[3];
    t.exact = true;
    for (int row = 0; row < 3; ++row) {
        int64_t total = 0, high = 0;
        for (int k = 0; k < 3; ++k) {
            const int64_t mk = m[3 * row + k];
            raise[3 * row + k] = mk < 0 ? -mk * 4095 : 0;
            total += raise[3 * row + k];
            high += (mk < 0 ? -mk : mk) * 4095;
        }
        // Round the row's raise up to a multiple of 2^14 on its first term.
        const int64_t rounded = (total + 16383) / 16384 * 16384;
        raise[3 * row] += rounded - total;
        top[row] = (high + rounded) >> 14;
        if (high + rounded >= (int64_t(1) << 32)) t.exact = false;
        t.enc[row].resize(size_t(top[row]) + 1);
        const int64_t zero = rounded >> 14;
        for (int64_t i = 0; i <= top[row]; ++i)
            t.enc[row][size_t(i)] = enc[size_t(std::clamp<int64_t>(i - zero, 0, 4095))];
    }
    for (int k = 0; k < 3; ++k) {
        for (int x = 0; x < 256; ++x) {
            auto term = [&](int row) { return uint64_t(int64_t(m[3 * row + k]) * lin[size_t(x)] + raise[3 * row + k]); };
            t.rg[k][x] = term(0) | (term(1) << 32);
            t.b[k][x] = uint32_t(term(2));
        }
    }
}

}  // namespace

void apply_colour_pass(const ColourPass& c, uint32_t* pixels, size_t count, int32_t threads) {
    if (c.neutral) return;
    // Pixels are independent: the calling thread's pool takes pieces of at
    // least 16K pixels (about 40 us), each thread through tables of its
    // own. Small pieces, so that a thread woken late or taken off its core
    // leaves the others a short tail to finish rather than a long piece.
    constexpr size_t kPiece = 16384;
    if (threads > 1 && count >= 8 * kPiece) {
        const int32_t pieces = int32_t(std::min<size_t>(count / kPiece, size_t(16 * threads)));
        naomi2::rend::WorkerPool::current().run(
            threads, count, [&](uint64_t begin, uint64_t end) { apply_colour_pass(c, pixels + begin, end - begin, 1); },
            pieces);
        return;
    }
    // The matrix with the brightness folded in, in 14-bit fixed point.
    int32_t m[9];
    for (int i = 0; i < 9; ++i) m[i] = int32_t(std::lround(c.m[i] * c.brightness * 16384.0f));
    // On the heap: a large thread-local would take its room from every
    // thread's stack, the audio thread's small one too.
    static thread_local std::unique_ptr<PassTables> tables;
    if (!tables) tables = std::make_unique<PassTables>();
    PassTables& t = *tables;
    if (t.gamma != c.gamma || !std::equal(m, m + 9, t.m)) build_tables(t, m, c.gamma);
    if (!t.exact) {
        apply_colour_pass_formula(c, pixels, count);
        return;
    }
    const uint8_t* enc_r = t.enc[0].data();
    const uint8_t* enc_g = t.enc[1].data();
    const uint8_t* enc_b = t.enc[2].data();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
        const uint64_t rg = t.rg[0][r] + t.rg[1][g] + t.rg[2][b];
        const uint32_t bb = t.b[0][r] + t.b[1][g] + t.b[2][b];
        const uint32_t R = enc_r[uint32_t(rg) >> 14];
        const uint32_t G = enc_g[uint32_t(rg >> 32) >> 14];
        const uint32_t B = enc_b[bb >> 14];
        pixels[i] = (p & 0xFF000000u) | (B << 16) | (G << 8) | R;
    }
}

void apply_colour_pass_formula(const ColourPass& c, uint32_t* pixels, size_t count) {
    if (c.neutral) return;
    const std::array<int32_t, 256>& lin = to_linear();
    // Output curve: 1/2.2 with the gamma setting on top.
    static thread_local std::array<uint8_t, 4096> enc{};
    static thread_local float enc_gamma = -1;
    if (enc_gamma != c.gamma) {
        for (int i = 0; i < 4096; ++i)
            enc[size_t(i)] = uint8_t(std::lround(255.0 * std::pow(i / 4095.0, 1.0 / (2.2 * c.gamma))));
        enc_gamma = c.gamma;
    }
    int32_t m[9];
    for (int i = 0; i < 9; ++i) m[i] = int32_t(std::lround(c.m[i] * c.brightness * 16384.0f));
    auto out = [&](int32_t v) { return uint32_t(enc[size_t(std::clamp(v >> 14, 0, 4095))]); };
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const int32_t r = lin[p & 0xFF], g = lin[(p >> 8) & 0xFF], b = lin[(p >> 16) & 0xFF];
        const uint32_t R = out(m[0] * r + m[1] * g + m[2] * b);
        const uint32_t G = out(m[3] * r + m[4] * g + m[5] * b);
        const uint32_t B = out(m[6] * r + m[7] * g + m[8] * b);
        pixels[i] = (p & 0xFF000000u) | (B << 16) | (G << 8) | R;
    }
}

void recolour(Picture& p, const ColourSet& want, int32_t threads) {
    if (p.colours == want) return;
    const ColourPass pass = colour_pass_for(want[0], want[1], want[2]);
    if (!p.drawn.empty()) p.pixels = p.drawn;
    else if (!pass.neutral) p.drawn = p.pixels;
    if (pass.neutral) p.drawn.clear();
    apply_colour_pass(pass, p.pixels.data(), p.pixels.size(), threads);
    p.colours = want;
}

}  // namespace frontend
