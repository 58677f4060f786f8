#pragma once
// curl_easy_setopt is variadic and reached through a looked-up pointer, so the
// argument's type must be exactly the one libcurl reads for the option: one
// enum per argument type, and a setter for each. libcurl numbers its options
// by type (longs below 10000, pointers from 10000, functions from 20000).
#include "net/http/http.h"
#include "plat/libcurl.h"

namespace vfnet::http::opt {

enum class Long : int {
    low_speed_limit = 19,
    low_speed_time = 20,
    noprogress = 43,
    postfieldsize = 60,
    httpget = 80,
    http_version = 84,
    nosignal = 99,
    connect_only = 141,
    timeout_ms = 155,
    connecttimeout_ms = 156,
};
enum class Text : int {
    url = 10002,
    postfields = 10015,
    useragent = 10018,
    customrequest = 10036,
    cainfo = 10065,
};
enum class List : int { httpheader = 10023 };
enum class Data : int { writedata = 10001, xferinfodata = 10057 };
enum class Write : int { writefunction = 20011 };
enum class Progress : int { xferinfofunction = 20219 };

inline constexpr long http_1_1 = 2;
inline constexpr int info_response_code = 0x200002;
inline constexpr int info_activesocket = 0x50002C;
inline constexpr plat::curl::Code again = 81;
inline constexpr plat::curl::Code ok = 0;

using WriteFn = std::size_t (*)(char*, std::size_t, std::size_t, void*);
using ProgressFn = int (*)(void*, long long, long long, long long, long long);

inline int set(const Curl& c, void* h, Long o, long v) { return c.easy_setopt(h, int(o), v); }
// Null clears a text option.
inline int set(const Curl& c, void* h, Text o, const char* v) { return c.easy_setopt(h, int(o), v); }
inline int set(const Curl& c, void* h, List o, plat::curl::slist* v) { return c.easy_setopt(h, int(o), v); }
inline int set(const Curl& c, void* h, Data o, void* v) { return c.easy_setopt(h, int(o), v); }
inline int set(const Curl& c, void* h, Write o, WriteFn v) { return c.easy_setopt(h, int(o), v); }
inline int set(const Curl& c, void* h, Progress o, ProgressFn v) { return c.easy_setopt(h, int(o), v); }

// Counts a request or connection thread in in_flight for its whole life.
struct InFlight {
    InFlight() { ++in_flight; }
    ~InFlight() { --in_flight; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

// The test CA, when one is set (empty otherwise).
const std::string& test_ca();

}  // namespace vfnet::http::opt
