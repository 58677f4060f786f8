/*
 * Opens the first library in libcurl_names that has the required functions and initialises, and
 * keeps its entry points in one table. libcurl() runs load() once and gives every caller the same
 * pointer; a failed load is remembered as null and not tried again. The chosen library stays open,
 * since the table points into it.
 */
#include "plat/libcurl.h"

#include <dlfcn.h>

#include <mutex>

namespace plat {

const char* const libcurl_names[3] = {
    "/usr/lib/x86_64-linux-gnu/libcurl.so.4",
    "libcurl.so.4",
    "libcurl-gnutls.so.4",
};

namespace {

template <typename F>
bool find(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(::dlsym(lib, name));
    return out != nullptr;
}

bool resolve(void* lib, Curl& c) {
    // Plain & runs every lookup. The two below stay out of the result, so they may be null in an
    // accepted table.
    bool all = find(lib, "curl_easy_init", c.easy_init) & find(lib, "curl_easy_setopt", c.easy_setopt) &
               find(lib, "curl_easy_perform", c.easy_perform) & find(lib, "curl_easy_cleanup", c.easy_cleanup) &
               find(lib, "curl_easy_getinfo", c.easy_getinfo) & find(lib, "curl_easy_strerror", c.easy_strerror) &
               find(lib, "curl_slist_append", c.slist_append) &
               find(lib, "curl_slist_free_all", c.slist_free_all) & find(lib, "curl_global_init", c.global_init);
    find(lib, "curl_easy_send", c.easy_send);
    find(lib, "curl_easy_recv", c.easy_recv);
    return all;
}

const Curl* load() {
    static Curl table;
    for (const char* name : libcurl_names) {
        void* lib = ::dlopen(name, RTLD_LOCAL | RTLD_NOW);
        if (!lib)
            continue;
        Curl c{};
        if (resolve(lib, c) && c.global_init(curl::global_all) == curl::ok) {
            table = c;
            return &table;
        }
        ::dlclose(lib);
    }
    return nullptr;
}

}  // namespace

const Curl* libcurl() {
    static std::once_flag once;
    static const Curl* loaded = nullptr;
    std::call_once(once, [] { loaded = load(); });
    return loaded;
}

}  // namespace plat
