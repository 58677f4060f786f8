// HTTPS requests to the lobby: one on a handle of its own, or on a client's
// kept handle. Certificate checks stay at libcurl's defaults; redirects are
// not followed.
#include "net/http/curl_options.h"
#include "net/http/http.h"
#include "plat/libcurl.h"

namespace vfnet::http {

namespace {

const char no_libcurl[] = "this system has no libcurl (install it, e.g. the libcurl4 package)";
const char no_handle[] = "libcurl couldn't start";

bool is_get(const std::string& method) { return method == "GET"; }

// Every option but the method's, in the order the handle gets them.
void set_common(const Curl& c, void* h, const std::string& url, int timeout_ms, plat::curl::slist* headers,
                CappedBody* sink) {
    // Widened because the variadic setter must be given a long. The connect limit below is the
    // smaller of the two: 20000 gives 8000, 3000 stays 3000.
    long timeout = timeout_ms;
    opt::set(c, h, opt::Text::url, url.c_str());
    opt::set(c, h, opt::Long::nosignal, 1L);
    opt::set(c, h, opt::Long::timeout_ms, timeout);
    opt::set(c, h, opt::Long::connecttimeout_ms, std::min<long>(timeout, longest_connect_ms));
    opt::set(c, h, opt::Text::useragent, "Quorvane");
    // libcurl keeps the headers and sink pointers without copying what they point to, so both must
    // outlive the transfer.
    opt::set(c, h, opt::List::httpheader, headers);
    opt::set(c, h, opt::Write::writefunction, &append_capped);
    opt::set(c, h, opt::Data::writedata, sink);
    // libcurl calls the progress function only with noprogress off; without this, quitting
    // couldn't abort a running transfer.
    opt::set(c, h, opt::Long::noprogress, 0L);
    opt::set(c, h, opt::Progress::xferinfofunction, &abort_if_quitting);
    if (!opt::test_ca().empty())
        opt::set(c, h, opt::Text::cainfo, opt::test_ca().c_str());
}

void set_body(const Curl& c, void* h, const std::string& body) {
    // The body isn't copied either and must live until perform returns. The explicit size lets it
    // hold zero bytes.
    opt::set(c, h, opt::Text::postfields, body.c_str());
    opt::set(c, h, opt::Long::postfieldsize, long(body.size()));
}

// Only a failed transfer sets an error. An HTTP refusal such as 404 is an answer: status 404 with
// error empty. On failure the body keeps whatever had arrived.
void perform(const Curl& c, void* h, Result& result) {
    plat::curl::Code code = c.easy_perform(h);
    if (code != opt::ok) {
        const char* text = c.easy_strerror(code);
        result.error = std::string("couldn't reach the online service (") + (text ? text : "") + ")";
        result.status = 0;
        return;
    }
    long status = 0;
    c.easy_getinfo(h, opt::info_response_code, &status);
    result.status = int(status);
}

// Resets the result and, unless quitting or without libcurl, runs the
// transfer counted in in_flight.
template <typename Transfer>
void counted(Result& result, Transfer&& transfer) {
    result = Result{};
    if (quitting) {
        result.error = "quitting";
        return;
    }
    // Counted before libcurl is loaded, so the loading is covered too; the destructor takes the
    // count back on every way out.
    opt::InFlight in;
    if (!load_curl()) {
        result.error = no_libcurl;
        return;
    }
    transfer(*curl());
}

}  // namespace

void request(Result& result, const std::string& method, const std::string& url, const std::string& body,
             int timeout_ms, std::size_t cap) {
    counted(result, [&](const Curl& c) {
        void* h = c.easy_init();
        if (!h) {
            result.error = no_handle;
            return;
        }
        plat::curl::slist* headers = c.slist_append(nullptr, "Content-Type: application/json");
        // An answer that would pass cap makes append_capped return 0, which ends the transfer and
        // comes back as an error.
        CappedBody sink{&result.body, cap};
        set_common(c, h, url, timeout_ms, headers, &sink);
        if (is_get(method)) {
            opt::set(c, h, opt::Long::httpget, 1L);
        } else {
            // Setting the post fields already makes the request a POST; for other methods only the
            // verb is replaced, so a PUT still carries the body.
            set_body(c, h, body);
            if (method != "POST")
                opt::set(c, h, opt::Text::customrequest, method.c_str());
        }
        perform(c, h, result);
        // Freed only after the transfer, which reads the list.
        c.slist_free_all(headers);
        c.easy_cleanup(h);
    });
}

Client::~Client() {
    // Cleans up through the table that made the handle, as curl() may return another by now.
    if (handle_ && table_)
        table_->easy_cleanup(handle_);
}

void Client::request(Result& result, const std::string& method, const std::string& url, const std::string& body,
                     int timeout_ms) {
    counted(result, [&](const Curl& loaded) {
        // Created on first use. If that fails, handle_ stays null and the next request tries
        // again.
        if (!handle_) {
            handle_ = loaded.easy_init();
            if (!handle_) {
                result.error = no_handle;
                return;
            }
            table_ = &loaded;
        }
        const Curl& c = *table_;
        plat::curl::slist* headers = c.slist_append(nullptr, "Content-Type: application/json");
        // This sink dies with the call while the kept handle still points to it; set_common puts
        // in a new one before each transfer.
        CappedBody sink{&result.body, cap};
        set_common(c, handle_, url, timeout_ms, headers, &sink);
        // The method is set every time, so that nothing of an earlier request
        // on this handle (a custom method above all) is left over.
        if (is_get(method)) {
            opt::set(c, handle_, opt::Long::httpget, 1L);
            opt::set(c, handle_, opt::Text::customrequest, nullptr);
        } else {
            set_body(c, handle_, body);
            opt::set(c, handle_, opt::Text::customrequest, method == "POST" ? nullptr : method.c_str());
        }
        perform(c, handle_, result);
        // The handle outlives the list, so its pointer is cleared before the list is freed.
        opt::set(c, handle_, opt::List::httpheader, nullptr);
        c.slist_free_all(headers);
    });
}

}  // namespace vfnet::http
