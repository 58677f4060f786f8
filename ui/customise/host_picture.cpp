// draw_picture and what it shares with the other picture members.
#include "ui/customise/host_picture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ui/menu.h"
#include "ui/preview/preview_impl.h"

namespace customise {

namespace {

// A quarter of one field at 59.76 Hz: 1,000,000,000 / 59.76 / 4 is about 4,183,400 ns.
// take_preview_picture accepts a picture due this little ahead of time.
constexpr int64_t kQuarterFieldNs = 4183400;

void ask_rebuild(PictureHost& h, uint64_t now_ms) {
    if (h.menu)
        h.menu->refresh_at(now_ms);
}

// The null rectangle covers the whole output. Without blending the colour replaces what is there
// and alpha has no visible weight.
void fill_output(SDL_Renderer* r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, bool blend) {
    SDL_SetRenderDrawBlendMode(r, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, red, green, blue, alpha);
    SDL_RenderFillRect(r, nullptr);
}

// The picture into the texture: updated in place at the same size, else
// made anew; a texture that can't be made leaves none.
void upload(PictureState& s, SDL_Renderer* r, uint32_t width, uint32_t height) {
    if (!s.texture || s.texture_width != int32_t(width) || s.texture_height != int32_t(height)) {
        if (s.texture)
            SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, int(width),
                                      int(height));
        // Cleared before the check, so the recorded size never describes a texture that couldn't
        // be made; the next upload tries again.
        s.texture_width = s.texture_height = 0;
        if (!s.texture)
            return;
        SDL_SetTextureScaleMode(s.texture, SDL_ScaleModeLinear);
        s.texture_width = int32_t(width);
        s.texture_height = int32_t(height);
    }
    // Reads width * height pixels of 4 bytes from s.pixels; draw_picture checks that there are
    // that many before calling.
    SDL_UpdateTexture(s.texture, nullptr, s.pixels.data(), int(width) * 4);
}

// 100 rows of 160 grey bytes after the time in microseconds.
void dump_picture(PictureHost& h, uint32_t width, uint32_t height) {
    // Opened at the first picture and kept open for the following ones.
    if (!h.dump)
        h.dump = std::fopen(h.dump_path, "wb");
    if (!h.dump || width == 0 || height == 0)
        return;
    const uint64_t us = uint64_t(h.now()) / 1000;
    uint8_t stamp[8];
    for (int i = 0; i < 8; ++i)
        stamp[i] = uint8_t(us >> (8 * i));
    std::fwrite(stamp, 1, 8, h.dump);
    std::vector<uint8_t> rows(100 * 160);
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 160; ++x) {
            // Takes the nearest source pixel without averaging: in a 640x480 picture, x 80 and y
            // 50 read column 320 of row 240.
            const uint32_t p = h.state.pixels[size_t(y * height / 100) * width + x * width / 160];
            // Green counts twice: red 200, green 100 and blue 40 give (200 + 200 + 40) / 4 = 110.
            rows[y * 160 + x] = uint8_t(((p & 0xFF) + 2 * ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 4);
        }
    std::fwrite(rows.data(), 1, rows.size(), h.dump);
    std::fflush(h.dump);
}

void rate_log(PictureHost& h, uint64_t now_ms) {
    PictureState& s = h.state;
    ++s.test_draws;
    // 0 means that no window has begun, so a clock reading of 0 is stored as 1.
    if (s.test_window_ms == 0)
        s.test_window_ms = now_ms ? now_ms : 1;
    const uint64_t elapsed = now_ms - s.test_window_ms;
    if (elapsed < 2000)
        return;
    std::fprintf(stderr, "(test) customize: %.1f draws and %.1f new pictures a second (%d a field)\n",
                 double(s.test_draws) * 1000.0 / double(elapsed), double(s.test_pictures) * 1000.0 / double(elapsed),
                 h.pictures_per_field);
    s.test_draws = s.test_pictures = 0;
    s.test_window_ms = now_ms;
}

}  // namespace

PictureHost::PictureHost() {
    dump_path = std::getenv("OMBREL_PREVIEW_DUMP");
    // A variable that is set but empty counts as no dump. The two flags below go by presence
    // alone, so an empty value turns them on.
    if (dump_path && !*dump_path)
        dump_path = nullptr;
    test_log = std::getenv("OMBREL_TEST_LOG") != nullptr;
    no_spinner = std::getenv("OMBREL_NO_SPINNER") != nullptr;
}

PictureHost::~PictureHost() {
    if (dump)
        std::fclose(dump);
    // The texture goes with its renderer.
}

uint64_t PictureHost::ticks() const { return ticks_ms ? ticks_ms() : SDL_GetTicks64(); }

int64_t PictureHost::now() const {
    if (now_ns)
        return now_ns();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int pictures_per_field(double refresh_hz) {
    if (refresh_hz <= 0)
        return 1;
    return std::clamp(int(std::lround(refresh_hz / 59.76)), 1, 4);
}

// 3 without a preview or when its own state is 4, 2 when that state is 3, otherwise 1 once a
// picture has been taken and 0 before. draw_picture shows the spinner for 0 and 1.
int preview_state(const PictureHost& h) {
    const vf4preview::Preview* p = h.board();
    if (!p || p->state.load() == 4)
        return 3;
    if (p->state.load() == 3)
        return 2;
    return h.state.picture_number != 0 ? 1 : 0;
}

bool take_preview_picture(vf4preview::Preview& p, PictureState& s, int64_t now_ns) {
    std::lock_guard<std::mutex> lock(p.impl->mutex);
    vf4preview::Pictures& pics = p.impl->pictures;
    auto& q = pics.queue;
    // Catches up after a delay: the front is dropped while the third picture is already due. With
    // pictures due at 10, 20 and 30 and the time at 35, the first goes and two remain. Dropped
    // pixel buffers return to the pool.
    while (q.size() >= 3 && q[2].done && q[2].due <= now_ns) {
        pics.pixel_pool.push_back(std::move(q.front().pixels));
        q.pop_front();
    }
    if (!q.empty() && q.front().done && q.front().due <= now_ns + kQuarterFieldNs)
        vf4preview::take_picture(pics);
    // The same number means the caller already has this picture, so there is nothing to upload.
    if (pics.picture_number == s.picture_number || pics.shown_pixels.empty())
        return false;
    // Copied under the lock, so the upload can use the pixels after it is released.
    s.pixels = pics.shown_pixels;
    s.picture_number = pics.picture_number;
    return true;
}

void move_camera(PictureHost& h, float yaw, float distance, float height) {
    camera_to_picture(h.state, distance, height);
    if (vf4preview::Preview* p = h.board()) {
        p->impl->yaw.exchange(yaw);
        // The preview's camera comes no nearer than 3.6. For a distance of 2 it gets 3.6, and the
        // rest of the approach is magnification, set through camera_to_picture.
        p->impl->distance.exchange(std::max(3.6f, distance));
        p->impl->height.exchange(0.0f);
    }
}

// Draws three quarters of a ring that turns once a second, as a strip of triangles with four
// points at each angle.
void draw_spinner(SDL_Renderer* r, SDL_FPoint c, float radius, float width, uint64_t ticks_ms) {
    constexpr int kPoints = 97;
    constexpr float kPi = 3.14159265358979f;
    const float turn = float(ticks_ms % 1000) / 1000.0f * 2.0f * kPi;
    // The outer two of the four radii have alpha 0, which gives both rims a soft edge 1.5 pixels
    // wide.
    const float radii[4] = {radius - width - 0.75f, radius - width + 0.75f, radius - 0.75f, radius + 0.75f};
    std::vector<SDL_Vertex> v;
    v.reserve(kPoints * 4);
    for (int i = 0; i < kPoints; ++i) {
        const float t = float(i) / float(kPoints - 1);
        const float angle = t * 1.5f * kPi + turn;
        // Fades the arc over a twentieth of its length at either end: at i = 3, t is 3/96, a is
        // 0.625 and alpha 159.
        const float a = std::min(1.0f, 20.0f * std::min(t, 1.0f - t));
        const uint8_t alpha = uint8_t(std::lround(a * 255.0f));
        const uint8_t alphas[4] = {0, alpha, alpha, 0};
        for (int k = 0; k < 4; ++k)
            v.push_back({{c.x + radii[k] * std::cos(angle), c.y + radii[k] * std::sin(angle)},
                         {242, 209, 75, alphas[k]},
                         {0, 0}});
    }
    std::vector<int> idx;
    idx.reserve((kPoints - 1) * 18);
    for (int i = 0; i + 1 < kPoints; ++i)
        for (int band = 0; band < 3; ++band) {
            // Two triangles per band between neighbouring angles. For i = 0 and band 1 the corners
            // are 1, 2, 5 and 6, giving 1-2-6 and 1-6-5.
            const int a = i * 4 + band, b = a + 1, c2 = a + 4, d = b + 4;
            idx.insert(idx.end(), {a, b, d, a, d, c2});
        }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void draw_picture(PictureHost& h, SDL_Renderer* r, const SDL_FRect& box) {
    PictureState& s = h.state;
    const uint64_t now_ms = h.ticks();
    // Set before any early return, because picture_idling judges by it whether the page is still
    // being drawn.
    s.last_draw_ms = now_ms;
    if (swatches::Book* b = h.swatch_book()) {
        const uint64_t g = b->generation.load();
        if (g != s.book_generation) {
            s.book_generation = g;
            ask_rebuild(h, now_ms);
        }
    }
    int st = preview_state(h);
    if (st != s.last_state) {
        s.last_state = st;
        ask_rebuild(h, now_ms);
    }
    vf4preview::Preview* p = h.board();
    if (!p)
        return;
    p->set_shown(false);
    p->impl->pictures_per_field.exchange(std::clamp(h.pictures_per_field, 1, 4));
    uint32_t width = 0, height = 0;
    if (take_preview_picture(*p, s, h.now())) {
        {
            std::lock_guard<std::mutex> lock(p->impl->mutex);
            width = p->impl->pictures.shown_width;
            height = p->impl->pictures.shown_height;
        }
        // The size is read under a second lock, after the pixels were copied, so it could belong
        // to a newer picture. The check keeps upload and dump_picture inside the buffer.
        if (size_t(width) * height <= s.pixels.size() && width && height) {
            upload(s, r, width, height);
            ++s.test_pictures;
            if (h.dump_path)
                dump_picture(h, width, height);
        }
    }
    if (h.test_log)
        rate_log(h, now_ms);

    // Asked again because the picture just taken can have turned state 0 into 1.
    st = preview_state(h);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const float W = float(ow), H = float(oh);
    const SDL_FPoint c{box.x + box.w / 2, box.y + box.h / 2};
    const float radius = 0.045f * box.h, line = std::max(0.008f * box.h, 3.0f);
    if (!s.texture) {
        // Nothing to draw yet: fit falls back to the box's share of the output height, and the
        // plain background stands in for the picture.
        s.fit = H > 0 ? box.h / H : 1.0f;
        fill_output(r, 11, 16, 38, 255, false);
        if (st <= 1)
            draw_spinner(r, {c.x, box.y + 0.43f * box.h}, radius, line, now_ms);
        return;
    }
    float v;
    {
        std::lock_guard<std::mutex> lock(p->impl->mutex);
        v = p->impl->pictures.shown_fraction;
    }
    v = std::clamp(v, 0.5f, 1.0f);
    // The preview is asked for a new scale only when the value changed, not on each draw.
    if (adapt_render_scale(s, oh, v, now_ms))
        p->impl->scale_request.exchange(s.render_scale);

    const float tw = float(s.texture_width), th = float(s.texture_height);
    const float sw = v * tw, sh = v * th;
    // The used part is centred across and sits at the bottom: a 1000x800 texture with v 0.5 gives
    // x 250, y 400, 500 wide and 400 high.
    const SDL_Rect src{int(std::lround((tw - sw) / 2)), int(std::lround(th - sh)), int(std::lround(sw)),
                       int(std::lround(sh))};
    // The larger ratio makes the picture cover the output: 500x400 on 1000x600 gives max(2, 1.5) =
    // 2, and the extra height runs over the edge.
    const float f = std::max(W / sw, H / sh);
    const float S = f * s.zoom;
    const float dw = S * sw, dh = S * sh;
    // Puts the aimed point at the box's centre as far as the edges allow: x stays between W - dw
    // and 0, so no gap opens at a side. The inner min keeps the lower bound from passing 0, as
    // clamp requires when rounding leaves dw just under W.
    const float x = std::clamp(c.x - dw * (s.aim_mid + 1) / 2, std::min(W - dw, 0.0f), 0.0f);
    const float y = std::clamp(c.y - dh * s.aim_height, std::min(H - dh, 0.0f), 0.0f);
    s.fit = box.h / (f * sh);
    if (h.test_log && s.aim_height != h.logged_aim) {
        h.logged_aim = s.aim_height;
        std::fprintf(stderr,
                     "(test) picture: win %.0fx%.0f box %.0f,%.0f %.0fx%.0f pic %.0fx%.0f zoom %.2f mid %.3f shown "
                     "%.3f dh %.0f dy %.0f\n",
                     W, H, box.x, box.y, box.w, box.h, sw, sh, s.zoom, s.aim_height, s.fit, dh, y);
    }
    const SDL_FRect dst{x, y, dw, dh};
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(r, s.texture, &src, &dst);
    // Where the box's centre falls across the unzoomed picture, from -1 at the left to 1 at the
    // right: at 750 of a picture 1000 wide filling the output it is 0.5. x above was worked out
    // with the earlier value, so a change shows from the next draw.
    const float m = std::clamp(2 * (c.x - (W - f * sw) / 2) / (f * sw) - 1, -0.9f, 0.9f);
    if (m != s.aim_mid) {
        s.aim_mid = m;
        p->impl->aim.exchange(m);
    }
    if (st <= 1 && !h.no_spinner) {
        // Darkens the picture already drawn, so the spinner stands out while the preview isn't at
        // state 3.
        fill_output(r, 6, 10, 24, 70, true);
        draw_spinner(r, c, radius, line, now_ms);
    }
}

void picture_idling(PictureHost& h, uint64_t now_ms) {
    PictureState& s = h.state;
    vf4preview::Preview* p = h.board();
    // The subtraction is unsigned, so now_ms must come from the same clock as last_draw_ms and not
    // lie before it.
    if (!p || now_ms - s.last_draw_ms <= 500)
        return;
    p->set_shown(true);
    // 0 means no look is pending. Half a second after the last one, empty lists are queued, and
    // clearing the time keeps this from repeating until another look is shown.
    if (s.last_look_ms != 0 && now_ms - s.last_look_ms > 500) {
        if (swatches::Book* b = h.swatch_book())
            swatches::swatches_queue_start(*b, {}, {});
        s.last_look_ms = 0;
    }
}

}  // namespace customise
