// One GET of the release feed through libcurl: timeouts, no signals,
// redirects only to https and at most three, the answer capped at 1 MiB,
// and a stop flag that aborts the transfer.
#include "app/update/update_check.h"
#include "plat/libcurl.h"

namespace update_check {

namespace {

// What both callbacks reach through their user pointer. It lives on fetch's stack, and stop is
// borrowed from the caller.
struct Sink {
    std::string body;
    const std::atomic<bool>* stop;
};

// libcurl calls this once per chunk. The size is tested before the append, so body never grows
// past answer_cap, though it may reach it exactly.
std::size_t take(char* data, std::size_t size, std::size_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    std::size_t n = size * count;
    if (sink.body.size() + n > answer_cap)
        return 0;  // fails the transfer
    sink.body.append(data, n);
    return n;
}

// A result other than 0 makes libcurl abort, which is how a stop request reaches a transfer under
// way.
int progress(void* user, long long, long long, long long, long long) {
    return static_cast<Sink*>(user)->stop->load() ? 1 : 0;
}

}  // namespace

Fetched fetch(const plat::Curl* curl, const std::string& address, const std::string& user_agent,
              const std::atomic<bool>& stop) {
    namespace c = plat::curl;
    Fetched out;
    if (!curl) {
        out.error = "this system has no libcurl";
        return out;
    }
    c::Handle* h = curl->easy_init();
    if (!h) {
        out.error = "libcurl couldn't start";
        return out;
    }
    Sink sink{{}, &stop};
    c::slist* headers = curl->slist_append(nullptr, "Accept: application/vnd.github+json");
    curl->easy_setopt(h, c::opt_url, address.c_str());
    curl->easy_setopt(h, c::opt_httpheader, headers);
    curl->easy_setopt(h, c::opt_useragent, user_agent.c_str());
    // Without this libcurl may use signals for its timeouts, which does not suit a program with
    // several threads.
    curl->easy_setopt(h, c::opt_nosignal, 1L);
    curl->easy_setopt(h, c::opt_connecttimeout_ms, connect_timeout_ms);
    curl->easy_setopt(h, c::opt_timeout_ms, request_timeout_ms);
    curl->easy_setopt(h, c::opt_followlocation, 1L);
    curl->easy_setopt(h, c::opt_maxredirs, max_redirects);
    // An older libcurl does not know the text option and returns an error; the bit mask then sets
    // the same limit.
    if (curl->easy_setopt(h, c::opt_redir_protocols_str, "https") != c::ok)
        curl->easy_setopt(h, c::opt_redir_protocols, c::proto_https);
    curl->easy_setopt(h, c::opt_writefunction, &take);
    curl->easy_setopt(h, c::opt_writedata, &sink);
    curl->easy_setopt(h, c::opt_xferinfofunction, &progress);
    curl->easy_setopt(h, c::opt_xferinfodata, &sink);
    // libcurl calls the progress function only when this is 0.
    curl->easy_setopt(h, c::opt_noprogress, 0L);
    c::Code code = curl->easy_perform(h);
    // An HTTP error such as 404 still counts as ok here; it shows in status alone. On a failed
    // transfer status stays 0 and body stays empty.
    if (code != c::ok) {
        const char* text = curl->easy_strerror(code);
        out.error = std::string("couldn't connect (") + (text ? text : "?") + ")";
    } else {
        long status = 0;
        curl->easy_getinfo(h, c::info_response_code, &status);
        out.status = status;
        out.body = std::move(sink.body);
    }
    // libcurl doesn't copy the header list, so it is freed only after the transfer.
    if (headers)
        curl->slist_free_all(headers);
    curl->easy_cleanup(h);
    return out;
}

}  // namespace update_check
