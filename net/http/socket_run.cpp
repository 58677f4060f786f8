// A WebSocket's connection thread: connect-only with HTTP/1.1 forced (an h2
// connection could not carry the upgrade), the upgrade written by hand, then
// frames until an end. It polls with short waits rather than sleeping on a
// condition, so a queued message leaves within about one read wait.
#include "net/clock.h"
#include "net/http/curl_options.h"
#include "net/http/socket_impl.h"
#include "net/http/upgrade.h"
#include "plat/libcurl.h"

namespace vfnet::http {

namespace {

constexpr double header_wait_ms = 10000;
constexpr std::size_t header_limit = 16384;
// Pings go out every 15 s, so up to three fall due before 45 s of silence ends the connection.
constexpr double ping_every_ms = 15000;
constexpr double silence_ms = 45000;
constexpr int header_read_ms = 200;
constexpr int frame_read_ms = 20;

enum Opcode : unsigned { text_frame = 1, binary_frame = 2, close_frame = 8, pong_frame = 10 };

// One flag ends this socket, the other ends every transfer in the process; both are polled, so
// each loop has to ask here between its waits.
bool stopping(const std::atomic<bool>& stop) { return stop.load() || quitting.load(); }

// Releases the handle however the thread ends.
struct HandleGuard {
    const Curl* curl;
    void* handle = nullptr;
    ~HandleGuard() {
        if (handle)
            curl->easy_cleanup(handle);
    }
};

// Reads until the answer header is whole; false when it never was.
bool read_header(Connection& c, const std::atomic<bool>& stop) {
    double since = steady_ms();
    // The search covers the whole buffer each round, because the blank line's four bytes may
    // arrive split over two reads.
    while (c.buffer.find("\r\n\r\n") == std::string::npos) {
        // The time is looked at between reads, so the limit can be overrun by about one read wait.
        if (stopping(stop) || steady_ms() - since > header_wait_ms || c.buffer.size() > header_limit ||
            !c.receive_some(header_read_ms))
            break;
    }
    // The buffer decides, not how the loop ended: a failed last read does not discard a header
    // that is already whole.
    return c.buffer.find("\r\n\r\n") != std::string::npos;
}

}  // namespace

// Runs the socket from connect to end. Every exit passes through finish, and the guard's
// destructor comes after it, so the end is recorded before the handle is released.
void Socket::Impl::run() {
    if (!load_curl() || !load_curl_send_recv())
        return finish("this system's libcurl can't keep a connection of its own");
    SocketAddress address;
    if (!split_address(url, address))
        return finish("a bad address for the online service");
    const Curl& curl = *http::curl();
    HandleGuard guard{&curl, curl.easy_init()};
    if (!guard.handle)
        return finish("libcurl couldn't start");
    void* h = guard.handle;
    std::string base = (address.secure ? "https://" : "http://") + address.host + "/";
    opt::set(curl, h, opt::Text::url, base.c_str());
    // With this set, easy_perform returns once the connection (and TLS, if any) stands, with no
    // request sent.
    opt::set(curl, h, opt::Long::connect_only, 1L);
    opt::set(curl, h, opt::Long::http_version, opt::http_1_1);
    opt::set(curl, h, opt::Long::nosignal, 1L);
    opt::set(curl, h, opt::Long::connecttimeout_ms, long(longest_connect_ms));
    // libcurl calls the progress function only with noprogress at 0; without it a stop could not
    // interrupt the connect.
    opt::set(curl, h, opt::Long::noprogress, 0L);
    opt::set(curl, h, opt::Progress::xferinfofunction, &abort_if_stopped);
    opt::set(curl, h, opt::Data::xferinfodata, &stop);
    if (!opt::test_ca().empty())
        opt::set(curl, h, opt::Text::cainfo, opt::test_ca().c_str());
    if (quitting)
        return finish("quitting");
    plat::curl::Code code = curl.easy_perform(h);
    if (code != opt::ok) {
        const char* text = curl.easy_strerror(code);
        return finish(std::string("couldn't reach the online service (") + (text ? text : "") + ")");
    }
    int fd = -1;  // a curl_socket_t, an int here
    if (curl.easy_getinfo(h, opt::info_activesocket, &fd) != opt::ok || fd < 0)
        return finish("couldn't reach the online service");

    Connection c;
    c.curl = &curl;
    c.handle = h;
    c.fd = fd;
    c.stop = &stop;
    c.rng = make_mask_generator();
    std::string key = make_key(c.rng);
    if (!c.send_all(upgrade_request(address, key)))
        return finish("couldn't reach the online service");
    if (!read_header(c, stop))
        return finish("the lobby didn't answer the WebSocket");
    // The 4 steps over the blank line, so header_end is the first byte that belongs to frames.
    std::size_t header_end = c.buffer.find("\r\n\r\n") + 4;
    // A view into c.buffer, so the status and key checks must both come before drop_consumed
    // changes the buffer.
    std::string_view header(c.buffer.data(), header_end);
    int status = answer_status(header);
    {
        std::lock_guard lock(mutex);
        http_status = status;
    }
    // A 101 from anything but this WebSocket (a proxy, another service) must
    // not pass for an open socket.
    if (status != 101 || !accepts_key(header, key))
        return finish("the lobby didn't take the WebSocket (" + std::to_string(status) + ")");
    // Frames that came in the same read as the answer stay in the buffer for the parser.
    drop_consumed(c.buffer, header_end);
    {
        std::lock_guard lock(mutex);
        state = open;
    }

    std::string reason = "the connection ended";
    double last_ping = steady_ms();
    double last_received = last_ping;
    FrameParser parser;
    // The ping handler cannot end the loop itself, so it leaves a failed pong here; further pings
    // in the same parse then go unanswered.
    bool pong_ok = true;
    MessageHandler on_message = [this](std::string&& text, bool binary) { deliver(std::move(text), binary); };
    PingHandler on_ping = [&](std::string_view payload) {
        if (pong_ok)
            pong_ok = c.send_frame(pong_frame, payload);
    };
    for (;;) {
        if (stopping(stop))
            break;
        Message m;
        bool sent = true;
        while (sent && next_outgoing(m))
            sent = c.send_frame(m.binary ? binary_frame : text_frame, m.text);
        if (!sent)
            break;
        if (steady_ms() - last_ping > ping_every_ms) {
            // The keepalive is a text message reading "ping", not a protocol ping frame.
            if (!c.send_frame(text_frame, "ping"))
                break;
            last_ping = steady_ms();
        }
        if (steady_ms() - last_received > silence_ms) {
            reason = "nothing from the lobby for 45 s";
            break;
        }
        std::size_t before = c.buffer.size();
        bool usable = c.receive_some(frame_read_ms);
        // An idle wait also returns true, so growth of the buffer is what shows that bytes came.
        // Part of a frame is enough to restart the silence clock.
        if (c.buffer.size() > before)
            last_received = steady_ms();
        pong_ok = true;
        // Parsing comes before the look at usable, so messages already in the buffer are delivered
        // even when the connection has just gone.
        if (parser.parse(c.buffer, on_message, on_ping)) {
            reason = parser.error;
            break;
        }
        if (!usable || !pong_ok)
            break;
    }
    // The result is ignored, as the connection may be gone already.
    if (!stop)
        c.send_frame(close_frame, "");
    // An end asked for through stop carries an empty text; a quit without stop keeps the default
    // reason.
    finish(stop ? std::string() : reason);
}

}  // namespace vfnet::http
