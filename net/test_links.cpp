// LagLink and DropLink: wrappers the online service puts around the real
// link for test runs, and the parsers of their environment variables.
#include "net/clock.h"
#include "net/link.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vfnet {

namespace {

// Comma-separated numbers, blanks allowed around them; false on anything else.
bool parse_numbers(const char* text, double* out, int most, int& count) {
    count = 0;
    if (!text)
        return false;
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (;;) {
        while (p < end && *p == ' ')
            ++p;
        // Checked before the slot is written, so with room for six a seventh number fails instead
        // of landing past the array.
        if (count == most)
            return false;
        // from_chars fails when no number starts at p, so an empty text, "1,,2" and "1,2," are
        // refused; isfinite turns away "inf" and "nan", which from_chars accepts.
        auto r = std::from_chars(p, end, out[count]);
        if (r.ec != std::errc() || !std::isfinite(out[count]))
            return false;
        ++count;
        p = r.ptr;
        while (p < end && *p == ' ')
            ++p;
        if (p == end)
            return true;
        if (*p != ',')
            return false;
        ++p;
    }
}

}  // namespace

bool parse_net_lag(const char* text, LagParams& out) {
    double v[6];
    int n;
    if (!parse_numbers(text, v, 6, n) || n != 6)
        return false;
    out = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

bool parse_net_drop(const char* text, DropParams& out) {
    double v[3];
    int n;
    if (!parse_numbers(text, v, 3, n) || n < 2 || !(v[1] > 0))
        return false;
    out.start_s = v[0];
    out.length_s = v[1];
    // Clamping to 0..1e9 before rounding keeps the value within int: 5e12 becomes 1000000000 and
    // -3 becomes 0. With two numbers the count is 1.
    out.sessions = n == 3 ? int(std::lround(std::fmax(0.0, std::fmin(v[2], 1e9)))) : 1;
    return true;
}

LagLink::LagLink(Link* inner, double delay, double jitter, double loss, double stall_period, double stall_delay,
                 double stall_length)
    : inner(inner),
      delay(delay),
      jitter(jitter),
      loss(loss),
      stall_period(stall_period),
      stall_delay(stall_delay),
      stall_length(stall_length),
      start(steady_ms()) {}

double LagLink::draw() {
    generator = generator * 1664525u + 1013904223u;
    return double(generator >> 8) / 16777216.0;
}

// Sends what is due and packs the rest to the front in one pass, keeping their order. With only
// the second of three packets due, the third moves to slot 1 and the resize leaves two.
void LagLink::release_due() {
    double now = steady_ms();
    size_t keep = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].due <= now)
            inner->send(queue[i].bytes.data(), int(queue[i].bytes.size()));
        else if (keep != i)
            queue[keep++] = std::move(queue[i]);
        else
            ++keep;
    }
    queue.resize(keep);
}

void LagLink::send(const void* data, int length) {
    release_due();
    if (loss > draw())
        return;
    double now = steady_ms();
    double d = delay + jitter * draw();
    if (stall_period > 0) {
        // With a period of 10 s and a stall length of 2 s, packets sent from 8 s to just under 10
        // s of a cycle take stall_delay instead of delay.
        double phase = std::fmod((now - start) / 1000.0, stall_period);
        if (phase >= stall_period - stall_length)
            d = stall_delay + jitter * draw();
    }
    const auto* p = static_cast<const unsigned char*>(data);
    queue.push_back({now + d, std::vector<unsigned char>(p, p + (length > 0 ? length : 0))});
    // A packet with no delay leaves within this call; a later one waits for the next send or
    // receive, which drain the queue.
    release_due();
}

bool LagLink::receive(std::vector<unsigned char>& into) {
    release_due();
    return inner->receive(into);
}

bool DropLink::inside() const {
    double now = steady_ms();
    return window_start <= now && now < window_end;
}

void DropLink::send(const void* data, int length) {
    if (!inside())
        inner->send(data, length);
}

bool DropLink::receive(std::vector<unsigned char>& into) {
    bool got = inner->receive(into);
    // Reads on and throws away what is waiting during the window, so it does not pile up in the
    // inner link and appear once the window ends.
    while (got && inside())
        got = inner->receive(into);
    return got;
}

}  // namespace vfnet
