// The streaming GET: one transfer that lasts while the answer keeps coming,
// its pieces handed on as they arrive.
#include "net/http/curl_options.h"
#include "net/http/http.h"
#include "plat/libcurl.h"

namespace vfnet::http {

int stream_get(const std::string& url, const ChunkHandler& handler, std::atomic<bool>& stop) {
    if (quitting)
        return 0;
    opt::InFlight in;
    if (!load_curl())
        return 0;
    const Curl& c = *curl();
    void* h = c.easy_init();
    if (!h)
        return 0;
    // write_to_handler takes a mutable handler; the copy lives for the transfer.
    ChunkHandler sink = handler;
    opt::set(c, h, opt::Text::url, url.c_str());
    opt::set(c, h, opt::Long::nosignal, 1L);
    opt::set(c, h, opt::Long::connecttimeout_ms, long(longest_connect_ms));
    opt::set(c, h, opt::Long::low_speed_limit, stream_low_speed);
    opt::set(c, h, opt::Long::low_speed_time, stream_low_speed_s);
    opt::set(c, h, opt::Text::useragent, "Quorvane");
    opt::set(c, h, opt::Write::writefunction, &write_to_handler);
    opt::set(c, h, opt::Data::writedata, &sink);
    opt::set(c, h, opt::Long::noprogress, 0L);
    opt::set(c, h, opt::Progress::xferinfofunction, &abort_if_stopped);
    opt::set(c, h, opt::Data::xferinfodata, static_cast<void*>(&stop));
    opt::set(c, h, opt::Long::httpget, 1L);
    if (!opt::test_ca().empty())
        opt::set(c, h, opt::Text::cainfo, opt::test_ca().c_str());
    c.easy_perform(h);
    // Whatever ended the transfer, the status of an answer that came stands.
    long status = 0;
    c.easy_getinfo(h, opt::info_response_code, &status);
    c.easy_cleanup(h);
    return int(status);
}

}  // namespace vfnet::http
