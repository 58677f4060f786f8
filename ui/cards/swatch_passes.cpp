// One swatch job: the colour pass over the four colour slots, then the hair
// and eye passes at five times the scale, on the worker's preview.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/cards/swatches.h"

namespace swatches {
namespace {

// Finds colours by comparing preview frames and masks by comparing the textures recorded with
// them, and fills a Set with both. render_swatch_set drives this on the worker thread: the colour
// pass learns which pixels and textures react to a slot, and the feature pass does the same for
// hair, then eyes. Where masks are sought, a pass gets a frame from await_render and then its
// textures from snapshot_textures, so capture must be on beforehand. A false from await_render
// ends the whole job and may leave `out` half filled.
constexpr int kPixelApart = 48;
constexpr int64_t kSnapshotWaitMs = 250;
constexpr int64_t kSnapshotDeadlineMs = 40000;

// Sums the three channel distances, 0 to 765, and ignores alpha in the top byte. Grey 0x101010
// against black gives 3 x 16 = 48, which is not yet over kPixelApart.
int diff(uint32_t a, uint32_t b) {
    return std::abs(int(a & 0xFF) - int(b & 0xFF)) + std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) +
           std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
}

// The average colour of `frame` over the pixels `take` says; -1 below `least`.
template <class Take>
int average(const Frame& frame, size_t least, Take take) {
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        if (!take(i)) continue;
        const uint32_t p = frame.pixels[i];
        r += p & 0xFF, g += (p >> 8) & 0xFF, b += (p >> 16) & 0xFF, ++n;
    }
    // `least` must be 1 or more, or an empty selection would divide by zero. Packed colours lie in
    // 0 to 0xFFFFFF, so -1 cannot be mistaken for one.
    if (n < least) return -1;
    // Red moves from the low byte of a frame word to the top of the result: averages of 255, 128
    // and 0 give 0xFF8000.
    return int((r / n) << 16 | (g / n) << 8 | (b / n));
}

bool stopped(Book& book) {
    std::lock_guard<std::mutex> lock(book.mutex);
    return book.stop;
}

// The preview as every job leaves it, finished or given up.
struct LeavePreview {
    PreviewPort& p;
    ~LeavePreview() {
        p.set_shown(true);
        p.set_capture(false);
        p.clear_textures();
        // Scale and camera go back to what run() gives a new preview; the colour pass sets neither
        // and relies on them.
        p.set_scale(1);
        p.set_camera(70.f, 2.8f, 0.f);
    }
};

// The map has no defined order, so sorting keeps the order of the masks stable. The pointers lead
// into `s`, which must outlive them unchanged.
std::vector<const TexRecord*> by_hash(const Snapshot& s) {
    std::vector<const TexRecord*> out;
    out.reserve(s.size());
    for (const auto& [h, r] : s) out.push_back(&r);
    std::sort(out.begin(), out.end(), [](const TexRecord* a, const TexRecord* b) { return a->hash < b->hash; });
    return out;
}

bool colour_pass(Book& book, Set& out) {
    PreviewPort& p = *book.preview;
    const naomi2::Vf4Look zero{};
    Frame base;
    p.set_capture(true);
    const bool rendered = await_render(book, zero, base);
    const Snapshot base_snap = rendered ? snapshot_textures(book) : Snapshot{};
    p.set_capture(false);
    p.clear_textures();
    if (!rendered) return false;

    const size_t n = base.pixels.size();
    std::vector<uint8_t> owner(n, 255);
    std::vector<int> best(n, kPixelApart);
    Frame slot_frames[kSlots];
    p.set_capture(true);
    for (int slot = 0; slot < kSlots; ++slot) {
        // Choice 3 is a second try at the masks when choice 8 replaced no texture. The frame kept
        // for pixel ownership is the one of choice 8 either way.
        for (const int choice : {8, 3}) {
            naomi2::Vf4Look look{};
            look.colours[slot] = uint8_t(choice);
            Frame f;
            if (!await_render(book, look, f)) return false;
            if (choice == 8) slot_frames[slot] = std::move(f);
            const Snapshot variant = snapshot_textures(book);
            bool any = false;
            for (const TexRecord* b : by_hash(base_snap)) {
                if (variant.count(b->hash) || !b->texels || b->texels->size() != size_t(b->width) * b->height)
                    continue;
                // A texture may be missing from the variant just because it was not drawn, so a
                // new one of the same size must have taken its place. The low 27 bits of tcw may
                // differ; the top five must agree.
                const bool replaced = std::any_of(variant.begin(), variant.end(), [&](const auto& kv) {
                    const TexRecord& v = kv.second;
                    return !base_snap.count(v.hash) && v.width == b->width && v.height == b->height &&
                           (v.tcw ^ b->tcw) <= 0x7FFFFFFu;
                });
                if (!replaced) continue;
                naomi2::TexMask m{b->hash, b->width, b->height, std::vector<uint8_t>(b->texels->size())};
                // Marks the texels whose alpha is not zero: 0x01000000 counts, 0x00FFFFFF does
                // not.
                for (size_t i = 0; i < m.mask.size(); ++i) m.mask[i] = (*b->texels)[i] >= 0x1000000u;
                out.masks[slot + 2].push_back(std::move(m));
                any = true;
            }
            if (any) break;
        }
    }
    p.set_capture(false);
    p.clear_textures();

    for (int slot = 0; slot < kSlots; ++slot) {
        const Frame& f = slot_frames[slot];
        if (f.pixels.size() != n) return false;
        for (size_t i = 0; i < n; ++i) {
            const int d = diff(f.pixels[i], base.pixels[i]);
            // The slot that changes a pixel most owns it, and a tie stays with the lower slot.
            // Distances of 60, 0, 200 and 48 take the owner from 255, meaning none, to 0 and then
            // to 2.
            if (d > best[i]) best[i] = d, owner[i] = uint8_t(slot);
        }
    }
    for (int slot = 0; slot < kSlots; ++slot)
        out.slots[slot][0] = average(base, 30, [&](size_t i) { return owner[i] == slot; });
    // One render serves all four slots, since `owner` already tells their pixels apart: 16 choices
    // take 15 renders here, not 60. `choices` must not exceed kMaxChoices, the width of
    // `out.slots`.
    for (int choice = 1; choice < book.choices; ++choice) {
        naomi2::Vf4Look look{};
        std::fill(std::begin(look.colours), std::end(look.colours), uint8_t(choice));
        Frame f;
        if (!await_render(book, look, f) || f.pixels.size() != n) return false;
        for (int slot = 0; slot < kSlots; ++slot)
            out.slots[slot][choice] = average(f, 30, [&](size_t i) { return owner[i] == slot; });
    }
    return true;
}

// The hair pass (eyes false: variants 1-2, three colours) or the eye pass
// (variants 1-3, four colours).
// `frames` is kept between passes and angles, so the big frames are
// copied into storage that is already there.
bool feature_pass(Book& book, const naomi2::Vf4Look& job, bool eyes, int* colours,
                  std::vector<naomi2::TexMask>& list, std::vector<Frame>& frames) {
    PreviewPort& p = *book.preview;
    const int variants = eyes ? 3 : 2;
    // Angles are tried until one yields colours. Masks found at an earlier angle stay in `list`,
    // and finding no colour at any angle is still a success, with -1 in `colours`.
    for (const float yaw : {90.f, 70.f, 130.f}) {
        p.set_camera(yaw, 2.8f, 0.f);
        frames.resize(size_t(variants) + 1);
        std::vector<Snapshot> snaps(size_t(variants) + 1);
        for (int k = 1; k <= variants; ++k) {
            naomi2::Vf4Look look = job;
            (eyes ? look.eyes : look.hair) = uint8_t(k);
            if (!await_render(book, look, frames[size_t(k)])) return false;
            snaps[size_t(k)] = snapshot_textures(book);
        }
        if (!await_render(book, job, frames[0])) return false;
        snaps[0] = snapshot_textures(book);

        p.set_shown(false);
        // Restarts the preview on every way out of this angle, the early return included; a paused
        // one renders nothing, so the next await_render would wait in vain.
        struct Resume {
            PreviewPort& p;
            ~Resume() { p.set_shown(true); }
        } resume{p};
        const size_t n = frames[0].pixels.size();
        const bool all_empty = std::all_of(frames.begin(), frames.begin() + variants + 1,
                                           [](const Frame& f) { return f.pixels.empty(); });
        std::fill(colours, colours + variants + 1, -1);
        if (!all_empty) {
            // The memcmp and the indexing below read `n` pixels from every frame, so the sizes
            // must match first.
            for (int k = 1; k <= variants; ++k)
                if (frames[size_t(k)].pixels.size() != n) return false;
            // Most pixels are the same word in every frame: runs that match
            // are skipped whole, and the averages go over the few marked.
            std::vector<size_t> marked;
            constexpr size_t kRun = 256;
            for (size_t at = 0; at < n; at += kRun) {
                const size_t len = std::min(kRun, n - at);
                bool same = true;
                for (int k = 1; k <= variants && same; ++k)
                    same = !std::memcmp(frames[size_t(k)].pixels.data() + at, frames[0].pixels.data() + at, len * 4);
                if (same) continue;
                for (size_t i = at; i < at + len; ++i)
                    for (int k = 1; k <= variants; ++k) {
                        const uint32_t v = frames[size_t(k)].pixels[i], job_px = frames[0].pixels[i];
                        if (v != job_px && diff(v, job_px) > kPixelApart) {
                            marked.push_back(i);
                            break;
                        }
                    }
            }
            // Below 12 marked pixels the colours stay -1 and the next angle is tried. Otherwise
            // every frame is averaged over the same pixels, which keeps the colours comparable.
            if (marked.size() >= 12)
                for (int k = 0; k <= variants; ++k) {
                    const auto& px = frames[size_t(k)].pixels;
                    uint64_t r = 0, g = 0, b = 0;
                    for (size_t i : marked) r += px[i] & 0xFF, g += (px[i] >> 8) & 0xFF, b += (px[i] >> 16) & 0xFF;
                    const uint64_t c = marked.size();
                    colours[k] = int((r / c) << 16 | (g / c) << 8 | (b / c));
                }
        }
        std::vector<const Snapshot*> others{&snaps[0]};
        for (int k = 2; k <= variants; ++k) others.push_back(&snaps[size_t(k)]);
        for (const TexRecord* t : by_hash(snaps[1]))
            if (t->texels && !t->texels->empty()) compare_texture(*t, snaps[1], others, list);
        if (std::any_of(colours, colours + variants + 1, [](int c) { return c != -1; })) break;
    }
    return true;
}

}  // namespace

Snapshot snapshot_textures(Book& book) {
    PreviewPort& p = *book.preview;
    p.clear_textures();
    // A picture under way at the clear may have decoded its textures before
    // it; one begun after it has finished once two more are done.
    const uint64_t cleared_at = p.pictures();
    const int64_t start = book.clock.now_ms();
    book.clock.sleep_ms(kSnapshotWaitMs);
    // If 10 pictures are counted after the clear, the loop waits for the 12th, because the 11th
    // may have begun before it. On the deadline, a failed load or a stop, the records made so far
    // are returned.
    while (p.pictures() < cleared_at + 2 && book.clock.now_ms() - start < kSnapshotDeadlineMs && !p.failed() &&
           !stopped(book))
        book.clock.sleep_ms(5);
    Snapshot snap;
    for (TexRecord& r : p.textures()) snap[r.hash] = std::move(r);
    return snap;
}

bool render_swatch_set(Book& book, int fighter, int costume, Set& out, const naomi2::Vf4Look* item_look) {
    PreviewPort& p = *book.preview;
    LeavePreview leave{p};
    const naomi2::Vf4Look job = item_look ? *item_look : naomi2::Vf4Look{};
    // An item job skips the colour pass. Its `out` arrives holding the set's masks, so textures
    // already listed are not added again.
    if (!item_look) {
        if (!colour_pass(book, out)) return false;
        if (!book.has_hair_eyes) return true;
        const int key = fighter * 2 + (costume & 1);
        {
            std::lock_guard<std::mutex> lock(book.mutex);
            Set& s = book.sets[key];
            // Slot colours are stored early, so they are available while hair and eyes still
            // render. The provisional flag keeps complete() false, so the set still counts as work
            // to do.
            s = out;
            s.provisional = true;
        }
        apply_swatch_set(key, out);
        book.generation.fetch_add(1);
        out.masks[0].clear();
        out.masks[1].clear();
    } else if (!book.has_hair_eyes) {
        return true;
    }
    p.set_scale(5);
    p.set_capture(true);
    std::vector<Frame> frames;
    if (!feature_pass(book, job, false, out.hair, out.masks[0], frames)) return false;
    if (!feature_pass(book, job, true, out.eyes, out.masks[1], frames)) return false;
    return true;
}

}  // namespace swatches
