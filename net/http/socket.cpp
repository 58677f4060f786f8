// The owner's side of a WebSocket: queues bounded by count and bytes, the
// state, and a destructor that stops and joins the connection thread.
#include <algorithm>

#include "net/http/socket_impl.h"

namespace vfnet::http {

Socket::Socket() : impl_(std::make_unique<Impl>()) {}

Socket::~Socket() {
    impl_->stop = true;
    if (impl_->thread.joinable())
        impl_->thread.join();
}

void Socket::start(const std::string& url) {
    Impl& s = *impl_;
    if (s.thread.joinable())
        return;  // a socket connects once
    s.url = url;
    // Counted from before the thread exists, so that a quit right after the
    // start still waits for it.
    ++in_flight;
    s.thread = std::thread([&s] {
        s.run();
        --in_flight;
    });
}

void Socket::send(std::string&& text, bool binary) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->state == ended || impl_->outgoing.size() >= max_outgoing)
        return;
    impl_->outgoing.push_back(Message{std::move(text), binary});
}

bool Socket::take(Message& out) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->incoming.empty())
        return false;
    out = std::move(impl_->incoming.front());
    impl_->incoming.pop_front();
    impl_->incoming_bytes -= std::min<std::uint64_t>(impl_->incoming_bytes, out.text.size());
    return true;
}

int Socket::state() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state;
}

int Socket::http_status() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->http_status;
}

std::string Socket::end_text() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->end_text;
}

void Socket::Impl::finish(const std::string& text) {
    std::lock_guard lock(mutex);
    if (state != ended && end_text.empty())
        end_text = text;
    state = ended;
}

bool Socket::Impl::next_outgoing(Message& out) {
    std::lock_guard lock(mutex);
    if (outgoing.empty())
        return false;
    out = std::move(outgoing.front());
    outgoing.pop_front();
    return true;
}

void Socket::Impl::deliver(std::string&& text, bool binary) {
    // The lobby's keep-alive texts are not messages.
    if (!binary && (text == "ping" || text == "pong"))
        return;
    std::lock_guard lock(mutex);
    if (incoming.size() >= max_incoming || incoming_bytes + text.size() > max_incoming_bytes)
        return;
    incoming_bytes += text.size();
    incoming.push_back(Message{std::move(text), binary});
}

}  // namespace vfnet::http
