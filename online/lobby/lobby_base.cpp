// The conversation's lobby base and the members that start lobby work.
#include "net/http/http.h"
#include "online/online.h"
#include "online/online_texts.h"

// Gives the other lobby code its base address and its way to run blocking work off the calling
// thread. take_lobby_base stores the base before checking it, so after a false return lobby_url
// would still build on the refused value. A job reports back through a Job object that the worker
// and the poller share.
bool online_lobby::Lobby::take_lobby_base(tr::line& error_out) {
    o.lobby_base = lobby_base_for(o.settings);
    return check_lobby_base(o.lobby_base, error_out);
}

std::string online_lobby::Lobby::lobby_url(std::string_view path) const { return o.lobby_base + std::string(path); }

void online_lobby::Lobby::start_job(std::function<void(Job&)> fn) {
    auto j = std::make_shared<Job>();
    o.job = j;
    // The thread holds its own reference to the Job, so o.job can be dropped or replaced while the
    // work still runs.
    bool started = start_counted_thread([j, fn = std::move(fn)]() mutable {
        fn(*j);
        // Set after fn has written its results, so a poller that sees done can read the other
        // fields.
        j->done.exchange(true);
        fn = nullptr;
        j.reset();
    });
    // A failed start still ends as a finished job, or a poller would wait on done forever.
    if (!started) {
        j->error = "couldn't start a thread";
        j->done.exchange(true);
    }
}

std::shared_ptr<Online::Fetch> online_lobby::Lobby::fetch(const std::string& method, const std::string& url, std::string body,
                                             int timeout_ms, std::size_t cap) {
    return start_fetch(method, url, std::move(body), timeout_ms, cap);
}

void online_lobby::Lobby::release_room_socket() {
    if (o.room_socket)
        release_on_thread(std::move(o.room_socket));
    o.room_socket.reset();
    room_socket_room.clear();
}
