#pragma once
// libcurl, loaded at run time: the system's library by its full path first,
// then by its sonames (never a path relative to the working folder). One
// table for every HTTP user in the program. Certificate checks stay at
// libcurl's defaults: nothing here turns them off.
#include <cstddef>

namespace plat {

// The few libcurl names and numbers we use (we do not build against its headers).
namespace curl {
using Handle = void;
struct slist;
using Code = int;
inline constexpr Code ok = 0;
inline constexpr Code unknown_option = 48;
inline constexpr long global_all = 3;
inline constexpr long proto_https = 2;
enum Option : int {
    opt_writedata = 10001,
    opt_url = 10002,
    opt_useragent = 10018,
    opt_httpheader = 10023,
    opt_xferinfodata = 10057,
    opt_protocols_str = 10318,
    opt_redir_protocols_str = 10319,
    opt_writefunction = 20011,
    opt_xferinfofunction = 20219,
    opt_noprogress = 43,
    opt_followlocation = 52,
    opt_maxredirs = 68,
    opt_nosignal = 99,
    opt_timeout_ms = 155,
    opt_connecttimeout_ms = 156,
    opt_redir_protocols = 182,
    opt_connect_only = 141,
};
enum Info : int {
    info_response_code = 0x200002,
};
using WriteFn = std::size_t (*)(char* data, std::size_t size, std::size_t count, void* user);
using XferInfoFn = int (*)(void* user, long long dltotal, long long dlnow, long long ultotal, long long ulnow);
}  // namespace curl

struct Curl {
    curl::Handle* (*easy_init)();
    curl::Code (*easy_setopt)(curl::Handle*, int option, ...);
    curl::Code (*easy_perform)(curl::Handle*);
    void (*easy_cleanup)(curl::Handle*);
    curl::Code (*easy_getinfo)(curl::Handle*, int info, ...);
    const char* (*easy_strerror)(curl::Code);
    curl::slist* (*slist_append)(curl::slist*, const char*);
    void (*slist_free_all)(curl::slist*);
    curl::Code (*global_init)(long flags);
    // Present in every libcurl we accept, but only the WebSocket code needs them.
    curl::Code (*easy_send)(curl::Handle*, const void* buffer, std::size_t length, std::size_t* sent);
    curl::Code (*easy_recv)(curl::Handle*, void* buffer, std::size_t length, std::size_t* received);
};

// The names dlopen is tried with, in order.
extern const char* const libcurl_names[3];

// Loads and initialises libcurl once per process (thread-safe); the table,
// or null when no library with every function we need could be loaded.
const Curl* libcurl();

}  // namespace plat
