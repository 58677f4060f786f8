// The display aspect: the game keeps its projection's width-to-height ratio
// as a float at a few sites of its code and data; writing a wider ratio
// there makes it draw a wider field of view.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "game/aspect_sites.h"
#include "game/ram.h"
#include "game/vf4.h"

namespace naomi2 {
namespace {

std::atomic<float> g_fit_aspect{16.0f / 9.0f};
// The last "fit" value written, so that a site holding it is still known.
std::atomic<uint32_t> g_last_custom{0};

const std::vector<uint32_t>* env_sites() {
    static const std::optional<std::vector<uint32_t>> sites = []() -> std::optional<std::vector<uint32_t>> {
        const char* text = std::getenv("VF4_WS_OFFS");
        if (!text) return std::nullopt;
        return vf4_parse_site_list(text);
    }();
    return sites ? &*sites : nullptr;
}

uint32_t float_bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

bool known_ratio(uint32_t f) {
    return f == kAspect4x3 || f == kAspect16x10 || f == kAspect16x9 || f == kAspect64x27;
}

}  // namespace

float fit_aspect() { return g_fit_aspect.load(std::memory_order_relaxed); }
void set_fit_aspect(float value) { g_fit_aspect.store(value, std::memory_order_relaxed); }
uint32_t vf4_last_custom_aspect() { return g_last_custom.load(); }

uint32_t vf4_aspect_bits(int mode) {
    switch (mode) {
        case 1: return kAspect16x10;
        case 2: return kAspect16x9;
        case 3: return kAspect64x27;
        case 4: return float_bits(fit_aspect());
        default: return kAspect4x3;
    }
}

int vf4_aspect_mode_of_shape(const std::string& shape) {
    static const char* const names[] = {"4:3", "16:10", "16:9", "21:9", "fit"};
    for (int i = 0; i < 5; ++i)
        if (shape == names[i]) return i;
    return -1;
}

std::vector<uint32_t> vf4_parse_site_list(const char* text) {
    std::vector<uint32_t> out;
    const char* p = text;
    while (p && *p) {
        char* end = nullptr;
        errno = 0;
        const unsigned long v = std::strtoul(p, &end, 16);
        if (end == p || errno != 0) break;
        out.push_back(uint32_t(v) & 0x1FFFFFC);
        if (*end != ',') break;
        p = end + 1;
    }
    return out;
}

std::vector<uint32_t> vf4_table_aspect_sites(const Board& board) {
    switch (vf4_version(board)) {
        case Vf4Version::vf4cart: return {0x20D84, 0x693A8, 0x619FC};
        case Vf4Version::vf4: return {0x20D84, 0x69E88, 0x624DC};
        case Vf4Version::vf4evoct: return {0x29894, 0x92160, 0x90810, 0xAC4C0};
        case Vf4Version::vf4evo: return {0x29A34, 0x946E0, 0x92D90, 0xAEA20};
        case Vf4Version::vf4tuned: return {0x2B834, 0xB1530, 0xAFB90, 0xCB620};
        case Vf4Version::none: break;
    }
    // Any other cartridge (even one too short for a serial) is taken for
    // the Evolution cartridge.
    if (!board.media.gdrom && vf4_serial(board.media.rom.data(), board.media.rom.data() + board.media.rom.size()) !=
                                  kSerialBdm)
        return {0x29894, 0x92160, 0x90810, 0xAC4C0};
    return {};
}

bool vf4_set_aspect(Board& board, int mode) {
    const std::vector<uint32_t>* from_env = env_sites();
    const std::vector<uint32_t> sites = from_env ? *from_env : vf4_table_aspect_sites(board);
    const uint32_t c = vf4_aspect_bits(mode);
    const uint32_t b = mode == 4 ? g_last_custom.exchange(c) : g_last_custom.load();
    bool result = !sites.empty();
    for (uint32_t site : sites) {
        const uint32_t f = ram::u32(board, site);
        if (!known_ratio(f) && f != c && !(b != 0 && f == b)) {
            result = false;
            continue;
        }
        // The site may be an immediate inside translated code: put32 notifies.
        ram::put32(board, site, c);
        if (c == kAspect4x3) result = false;
    }
    return result;
}

}  // namespace naomi2
