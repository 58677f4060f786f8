/*
 * Turns a byte stream cut at arbitrary points into whole length-prefixed chunks. run_live_stream
 * feeds each network piece to append, which gathers bytes in pending_ and moves complete records
 * to chunks_, while take empties that queue from the other side. chunks_ and waiting_ are shared
 * and need mutex_; pending_ and pending_at_ belong to append alone.
 */
#include "net/watch/live_stream.h"

#include <utility>

#include "base/byte_order.h"
#include "net/http/http.h"

namespace vfnet::watch {

bool LiveStream::append(const char* data, size_t n) {
    if (stop.load())
        return false;
    pending_.insert(pending_.end(), data, data + n);
    while (pending_.size() - pending_at_ >= 4) {
        const unsigned char* at = pending_.data() + pending_at_;
        const uint32_t length = naomi2::load_le32(at);
        if (length > max_chunk)
            return false;
        // A record split across pieces stays put, length word included, until its body is whole:
        // with a length of 10 and 9 body bytes here, nothing is consumed.
        if (pending_.size() - pending_at_ - 4 < length)
            break;
        if (length > 0) {
            std::lock_guard lock(mutex_);
            if (chunks_.size() >= max_chunks || waiting_ + length > max_waiting_bytes)
                return false;
            chunks_.emplace_back(at + 4, at + 4 + length);
            waiting_ += length;
        }
        // A zero length queues nothing but still moves past its four bytes.
        pending_at_ += 4 + size_t(length);
    }
    // Consumed bytes go once they are the larger part, so a long stream of
    // small records doesn't move the rest on every record.
    if (pending_at_ > 0 && pending_at_ * 2 >= pending_.size()) {
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(pending_at_));
        pending_at_ = 0;
    }
    return true;
}

void LiveStream::take(std::vector<Bytes>& out) {
    std::lock_guard lock(mutex_);
    for (Bytes& c : chunks_)
        out.push_back(std::move(c));
    chunks_.clear();
    waiting_ = 0;
}

uint64_t LiveStream::waiting_bytes() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void run_live_stream(std::shared_ptr<LiveStream> stream, std::string url) {
    LiveStream& s = *stream;
    const int status = http::stream_get(
        url, [&s](const char* data, size_t n) { return s.append(data, n); }, s.stop);
    s.status.store(status);
    s.ended.store(true);
}

}  // namespace vfnet::watch
