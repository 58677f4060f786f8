// Requests against a libcurl that records every option it is given, in
// order, and never touches the network: the option order, the method rules,
// the connect time-out, handle reuse on a client and the failure texts.
#include <gtest/gtest.h>

#include <cstdarg>
#include <thread>
#include <string>
#include <vector>

#include "net/http/http.h"
#include "plat/libcurl.h"

using namespace vfnet::http;

namespace {

// One entry in the single log that the fake libcurl fills, in the order things happen: handle
// starts, header lines, options, transfers and clean-ups. Since everything lands in one list, a
// test can compare a whole request with an expected list, and two swapped options fail it just as
// a wrong value does. Values are kept as text, so a long 1 reads "1".
struct Call {
    std::string what;  // "init", "cleanup", or the option's name
    std::string value;
    bool operator==(const Call&) const = default;
};

// Makes gtest print a failed comparison as name=value. It has to stay in Call's own namespace,
// where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& o, const Call& c) { return o << c.what << "=" << c.value; }

// Option numbers as libcurl has them, named for readable failures.
const std::vector<std::pair<int, const char*>> names = {
    {10002, "url"},           {99, "nosignal"},         {155, "timeout_ms"},   {156, "connecttimeout_ms"},
    {10018, "useragent"},     {10023, "httpheader"},    {20011, "writefunction"}, {10001, "writedata"},
    {43, "noprogress"},       {20219, "xferinfofunction"}, {80, "httpget"},     {10015, "postfields"},
    {60, "postfieldsize"},    {10036, "customrequest"}, {10065, "cainfo"},      {141, "connect_only"},
    {84, "http_version"},     {10057, "xferinfodata"}, {19, "low_speed_limit"}, {20, "low_speed_time"},
};

// Everything is static because the function table holds plain function pointers, which carry no
// object with them. The state therefore outlives each test, and SetUp has to put it back.
struct Recorder {
    static inline std::vector<Call> calls;
    // Goes up in init and down in cleanup, so 0 after a request means its handle was released, and
    // 1 means a Client still holds one.
    static inline int handles = 0;  // alive
    static inline int inits = 0;
    static inline int code = 0;  // what perform answers
    static inline long status = 200;
    // Copied from in_flight in the middle of perform, because the count is back at 0 by the time
    // the request returns.
    static inline int in_flight_seen = -1;
    static inline bool init_fails = false;
    // The callback and its data pointer are caught by setopt, so that perform can hand over a body
    // through them as libcurl would.
    static inline plat::curl::WriteFn write = nullptr;
    static inline void* write_data = nullptr;
    static inline int lists = 0;  // header lists alive
    // The two chars only lend their addresses: a non-null handle and a non-null list, whose
    // contents the fake never reads.
    static inline char handle_storage;
    static inline char list_storage;

    static plat::curl::Handle* init() {
        // Leaves before counting or logging, so a failed start adds no handle that a cleanup would
        // have to balance.
        if (init_fails)
            return nullptr;
        ++inits;
        ++handles;
        calls.push_back({"init", ""});
        return &handle_storage;
    }
    // Variadic like the real call, so the argument's type has to be worked out from the option
    // number alone. Reading it with va_arg as the wrong type is undefined behaviour: an option
    // that takes a new kind of argument needs its own branch here, and a new string option must
    // join the list of string numbers.
    static plat::curl::Code setopt(plat::curl::Handle*, int option, ...) {
        // An option missing from the names is still logged, as "?", so it upsets the expected
        // order instead of slipping by.
        const char* name = "?";
        for (auto& [n, text] : names)
            if (n == option)
                name = text;
        va_list ap;
        va_start(ap, option);
        std::string value;
        if (option < 10000) {
            value = std::to_string(va_arg(ap, long));
        } else if (option == 10002 || option == 10018 || option == 10036 || option == 10015 || option == 10065) {
            // The text is copied at once, because the caller's string may be gone when the test
            // compares. A null pointer is logged as "null", which is how a cleared customrequest
            // shows up.
            const char* s = va_arg(ap, const char*);
            value = s ? s : "null";
        } else if (option == 20011) {
            write = va_arg(ap, plat::curl::WriteFn);
            value = "fn";
        } else if (option == 10001) {
            write_data = va_arg(ap, void*);
            value = "data";
        } else {
            // For header lists, progress functions and their data, only set or null can be
            // compared from run to run; the addresses can't.
            void* p = va_arg(ap, void*);
            value = p ? "set" : "null";
        }
        va_end(ap);
        calls.push_back({name, value});
        return 0;
    }
    static plat::curl::Code perform(plat::curl::Handle*) {
        in_flight_seen = in_flight;
        calls.push_back({"perform", ""});
        // A body arrives only when the transfer is to succeed. With a non-zero code the write
        // callback isn't called at all, and the caller sees just the code.
        if (code == 0 && write) {
            char answer[] = "{}";
            // One times two bytes, the length of "{}" without its closing zero.
            write(answer, 1, 2, write_data);
        }
        return code;
    }
    static void cleanup(plat::curl::Handle*) {
        --handles;
        calls.push_back({"cleanup", ""});
    }
    static plat::curl::Code getinfo(plat::curl::Handle*, int info, ...) {
        va_list ap;
        va_start(ap, info);
        // Other info numbers also return 0 but leave the caller's variable untouched.
        if (info == 0x200002)
            *va_arg(ap, long*) = status;
        va_end(ap);
        return 0;
    }
    static const char* strerror(plat::curl::Code c) { return c == 28 ? "Timeout was reached" : "other"; }
    // Counts one per header line, while free_all takes off one per list. The two balance as long
    // as a request sends a single header line; with a second one, lists would end at 1.
    static plat::curl::slist* append(plat::curl::slist*, const char* line) {
        calls.push_back({"header", line});
        ++lists;
        return reinterpret_cast<plat::curl::slist*>(&list_storage);
    }
    static void free_all(plat::curl::slist*) {
        --lists;
        calls.push_back({"free headers", ""});
    }
    static plat::curl::Code global(long) { return 0; }

    // The entries must follow the order of plat::Curl's members. The two nulls at the end stand
    // for easy_send and easy_recv, so a Socket can't run on this table until a test fills them in.
    static inline plat::Curl table{init, setopt, perform, cleanup, getinfo, strerror, append, free_all, global,
                                   nullptr, nullptr};
};

class FakeCurl : public testing::Test {
protected:
    // Runs before each test of the fixture and clears what the last one left in the statics.
    // Installing the table also undoes a test that had put in null or a table of its own.
    void SetUp() override {
        Recorder::calls.clear();
        Recorder::handles = Recorder::inits = Recorder::lists = 0;
        Recorder::code = 0;
        Recorder::status = 200;
        Recorder::init_fails = false;
        quitting = false;
        use_curl_for_tests(&Recorder::table);
    }
    // quitting belongs to the program, not to the fixture, so a test that set it must not leave it
    // on for tests outside the fixture.
    void TearDown() override { quitting = false; }

    // Keeps just the option entries, in their order, so the expected lists needn't mention
    // headers, transfers or clean-ups. Unknown options stay in.
    static std::vector<Call> options() {
        std::vector<Call> out;
        for (const Call& c : Recorder::calls)
            if (c.what != "init" && c.what != "header" && c.what != "perform" && c.what != "cleanup" &&
                c.what != "free headers")
                out.push_back(c);
        return out;
    }
    static bool has(const std::string& what) {
        for (const Call& c : Recorder::calls)
            if (c.what == what)
                return true;
        return false;
    }
};

// The options that a plain request and a Client set alike, before those that depend on the method.
// The connect time-out is passed separately because it stops at 8000 while the whole time-out may
// go on.
std::vector<Call> common(const std::string& url, int timeout, int connect) {
    return {{"url", url},           {"nosignal", "1"},        {"timeout_ms", std::to_string(timeout)},
            {"connecttimeout_ms", std::to_string(connect)},   {"useragent", "Quorvane"},
            {"httpheader", "set"},  {"writefunction", "fn"},  {"writedata", "data"},
            {"noprogress", "0"},    {"xferinfofunction", "set"}};
}

std::vector<Call> plus(std::vector<Call> a, const std::vector<Call>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FakeCurl, OptionsInOrderForEachMethod) {
    struct Case {
        const char* method;
        int timeout;
        std::vector<Call> tail;
    } cases[] = {
        {"GET", 3000, {{"httpget", "1"}}},
        {"POST", 30000, {{"postfields", "{\"a\":1}"}, {"postfieldsize", "7"}}},
        {"DELETE", 8000, {{"postfields", "{\"a\":1}"}, {"postfieldsize", "7"}, {"customrequest", "DELETE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The checks below look at fixed places in the log, first, second and last, so each round
        // has to start with an empty one.
        Recorder::calls.clear();
        Result r;
        request(r, c.method, "https://lobby.test/v1/x", "{\"a\":1}", c.timeout, 65536);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "{}");
        EXPECT_EQ(r.error, "");
        // The smaller of the two: 3000 stays 3000, 30000 becomes 8000, and 8000 sits right on the
        // limit.
        int connect = c.timeout < 8000 ? c.timeout : 8000;
        EXPECT_EQ(options(), plus(common("https://lobby.test/v1/x", c.timeout, connect), c.tail));
        EXPECT_EQ(Recorder::calls.front(), (Call{"init", ""}));
        // The header list is built straight after init, before any option is set.
        EXPECT_EQ(Recorder::calls[1], (Call{"header", "Content-Type: application/json"}));
        // With cleanup as the last entry, the header list must have been freed before it.
        EXPECT_EQ(Recorder::calls.back(), (Call{"cleanup", ""}));
        EXPECT_EQ(Recorder::handles, 0);
        EXPECT_EQ(Recorder::lists, 0);
        EXPECT_EQ(Recorder::in_flight_seen, 1);
        EXPECT_EQ(in_flight, 0);
    }
}

// The stream has no overall time-out but is abandoned when it crawls; its
// progress call watches the stream's own stop flag. The status is read even
// when the handler ended the transfer.
TEST_F(FakeCurl, StreamOptionsInOrder) {
    std::atomic<bool> stop{false};
    std::string got;
    Recorder::status = 206;
    // Because the code isn't 0, the fake never calls the handler and got stays empty. What is
    // tested here is that the status still comes back after a failed transfer.
    Recorder::code = 23;  // the handler's false
    int status = stream_get("https://lobby.test/v1/watch/live?w=A", [&](const char* d, std::size_t n) {
        got.append(d, n);
        return true;
    }, stop);
    EXPECT_EQ(status, 206);
    EXPECT_EQ(options(), (std::vector<Call>{{"url", "https://lobby.test/v1/watch/live?w=A"}, {"nosignal", "1"},
                                            {"connecttimeout_ms", "8000"}, {"low_speed_limit", "1"},
                                            {"low_speed_time", "15"}, {"useragent", "Quorvane"},
                                            {"writefunction", "fn"}, {"writedata", "data"}, {"noprogress", "0"},
                                            {"xferinfofunction", "set"}, {"xferinfodata", "set"},
                                            {"httpget", "1"}}));
    EXPECT_FALSE(has("timeout_ms"));
    EXPECT_EQ(Recorder::in_flight_seen, 1);
    EXPECT_EQ(in_flight, 0);
    EXPECT_EQ(Recorder::handles, 0);

    Recorder::calls.clear();
    quitting = true;
    // Once quitting is set the stream answers 0 without even starting a handle, which the empty
    // log shows.
    EXPECT_EQ(stream_get("https://lobby.test/", [](const char*, std::size_t) { return true; }, stop), 0);
    EXPECT_TRUE(Recorder::calls.empty());
    EXPECT_EQ(in_flight, 0);
}

TEST_F(FakeCurl, ClientKeepsOneHandleAndLeavesNothingOver) {
    {
        // The inner scope ends the client's life before the last check, so that its destructor has
        // run by then.
        Client client;
        Result r;
        client.request(r, "PUT", "https://lobby.test/a", "x", 5000);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(options().back(), (Call{"httpheader", "null"})) << "the list is unhooked before it is freed";
        auto tail = std::vector<Call>{{"postfields", "x"}, {"postfieldsize", "1"}, {"customrequest", "PUT"},
                                      {"httpheader", "null"}};
        EXPECT_EQ(options(), plus(common("https://lobby.test/a", 5000, 5000), tail));

        Recorder::calls.clear();
        client.request(r, "POST", "https://lobby.test/b", "y", 5000);
        // Options stick to a handle from one transfer to the next. The POST must therefore clear
        // the PUT left by the request before it, or it would go out as a PUT.
        tail = {{"postfields", "y"}, {"postfieldsize", "1"}, {"customrequest", "null"}, {"httpheader", "null"}};
        EXPECT_EQ(options(), plus(common("https://lobby.test/b", 5000, 5000), tail));

        // A GET after a custom method must not keep that method.
        client.request(r, "PUT", "https://lobby.test/a", "x", 5000);
        Recorder::calls.clear();
        client.request(r, "GET", "https://lobby.test/c", "ignored", 5000);
        tail = {{"httpget", "1"}, {"customrequest", "null"}, {"httpheader", "null"}};
        EXPECT_EQ(options(), plus(common("https://lobby.test/c", 5000, 5000), tail));
        EXPECT_FALSE(has("postfields"));

        // Four requests have gone through one handle. inits isn't reset when the log is cleared,
        // so it counts across all of them.
        EXPECT_EQ(Recorder::inits, 1);
        EXPECT_EQ(Recorder::handles, 1);
        EXPECT_EQ(Recorder::lists, 0);
    }
    EXPECT_EQ(Recorder::handles, 0) << "the client's destructor releases its handle";
}

TEST_F(FakeCurl, FailureTexts) {
    // The same Result serves every request below, so each one must also replace the status and
    // error left by the one before.
    Result r;
    Recorder::code = 28;
    request(r, "GET", "https://lobby.test/", "", 3000, 64);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "couldn't reach the online service (Timeout was reached)");

    Recorder::code = 0;
    Recorder::status = 500;
    request(r, "GET", "https://lobby.test/", "", 3000, 64);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.error, "") << "any status is an answer";

    Recorder::init_fails = true;
    request(r, "GET", "https://lobby.test/", "", 3000, 64);
    EXPECT_EQ(r.error, "libcurl couldn't start");
    Client client;
    client.request(r, "GET", "https://lobby.test/", "", 3000);
    EXPECT_EQ(r.error, "libcurl couldn't start");
    Recorder::init_fails = false;
    client.request(r, "GET", "https://lobby.test/", "", 3000);
    EXPECT_EQ(r.error, "") << "a client that failed to start tries again";
    EXPECT_EQ(in_flight, 0);
}

TEST_F(FakeCurl, QuittingFailsAtOnceAndCountsNothing) {
    quitting = true;
    Result r;
    // Old values are put in first, to show that a refused request clears them.
    r.status = 7;
    r.body = "old";
    request(r, "GET", "https://lobby.test/", "", 3000, 64);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.error, "quitting");
    Client client;
    client.request(r, "POST", "https://lobby.test/", "{}", 3000);
    EXPECT_EQ(r.error, "quitting");
    EXPECT_TRUE(Recorder::calls.empty());
    EXPECT_EQ(in_flight, 0);
}

TEST_F(FakeCurl, NoLibcurlIsReportedAndTheProgramGoesOn) {
    // Names that no system should have, so loading fails even where libcurl is installed.
    static const char* const missing[] = {"libquorvane-nothing-here.so.9", "/nonexistent/libcurl.so.4"};
    plat::Curl out{};
    EXPECT_FALSE(plat::load_libcurl(missing, 2, out));
    use_curl_for_tests(nullptr);
    const char text[] = "this system has no libcurl (install it, e.g. the libcurl4 package)";
    Result r;
    request(r, "GET", "https://lobby.test/", "", 3000, 64);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, text);
    Client client;
    client.request(r, "GET", "https://lobby.test/", "", 3000);
    EXPECT_EQ(r.error, text);
    EXPECT_EQ(in_flight, 0);
    EXPECT_FALSE(load_curl_send_recv());

    Socket socket;
    socket.start("https://lobby.test/room");
    // The socket works on a thread of its own, so its text is read only after the state says
    // ended.
    while (socket.state() != Socket::ended)
        std::this_thread::yield();
    EXPECT_EQ(socket.end_text(), "this system's libcurl can't keep a connection of its own");
    Socket without_pair;
    use_curl_for_tests(&Recorder::table);  // a table without curl_easy_send and curl_easy_recv
    without_pair.start("https://lobby.test/room");
    while (without_pair.state() != Socket::ended)
        std::this_thread::yield();
    EXPECT_EQ(without_pair.end_text(), "this system's libcurl can't keep a connection of its own");
}

// Only needed to be non-null, so that the socket accepts the table. The connection fails before
// there is anything to send or receive.
plat::curl::Code no_send(plat::curl::Handle*, const void*, std::size_t, std::size_t*) { return 1; }
plat::curl::Code no_recv(plat::curl::Handle*, void*, std::size_t, std::size_t*) { return 1; }

TEST_F(FakeCurl, SocketHandleIsConnectOnlyOnHttp11) {
    // A copy, so that the shared table keeps its two nulls for the other tests.
    plat::Curl with_pair = Recorder::table;
    with_pair.easy_send = no_send;
    with_pair.easy_recv = no_recv;
    use_curl_for_tests(&with_pair);
    Recorder::code = 28;
    {
        Socket s;
        s.start("https://lobby.test:8443/v2/room?id=1");
        while (s.state() != Socket::ended)
            std::this_thread::yield();
        EXPECT_EQ(s.end_text(), "couldn't reach the online service (Timeout was reached)");
    }
    // Only scheme, host and port are left in the address: "/v2/room?id=1" becomes "/", since this
    // transfer does no more than connect. There is no timeout_ms and no write function either.
    std::vector<Call> expected = {{"url", "https://lobby.test:8443/"}, {"connect_only", "1"},
                                  {"http_version", "2"},               {"nosignal", "1"},
                                  {"connecttimeout_ms", "8000"},       {"noprogress", "0"},
                                  {"xferinfofunction", "set"},         {"xferinfodata", "set"}};
    EXPECT_EQ(options(), expected);
    EXPECT_EQ(Recorder::handles, 0) << "the thread releases its handle";
    EXPECT_EQ(in_flight, 0);
}

TEST(Callbacks, CapAndHandler) {
    std::string body;
    // With a cap of 4, "abcd" fits exactly and returns 4. The next byte returns 0 and isn't
    // stored; libcurl takes a count smaller than it offered as a failed write.
    CappedBody sink{&body, 4};
    char data[] = "abcde";
    EXPECT_EQ(append_capped(data, 1, 4, &sink), 4u);
    EXPECT_EQ(append_capped(data, 1, 1, &sink), 0u) << "one byte over the cap fails the transfer";
    EXPECT_EQ(body, "abcd");

    std::string seen;
    // The handler's answer counts after it has taken the bytes: "abc" makes 3, which is below 4,
    // then "ab" makes 5 and gives false. So write_to_handler returns 0 although seen already holds
    // all five.
    ChunkHandler take = [&](const char* p, std::size_t n) {
        seen.append(p, n);
        return seen.size() < 4;
    };
    EXPECT_EQ(write_to_handler(data, 1, 3, &take), 3u);
    EXPECT_EQ(write_to_handler(data, 1, 2, &take), 0u);
    EXPECT_EQ(seen, "abcab");

    std::atomic<bool> stop{false};
    EXPECT_EQ(abort_if_stopped(&stop, 0, 0, 0, 0), 0);
    stop = true;
    EXPECT_NE(abort_if_stopped(&stop, 0, 0, 0, 0), 0);
    // The null pointer shows that this callback looks at the global flag and not at its data,
    // unlike the one above. A non-zero answer makes libcurl abort the transfer.
    EXPECT_EQ(abort_if_quitting(nullptr, 0, 0, 0, 0), 0);
    quitting = true;
    EXPECT_NE(abort_if_quitting(nullptr, 0, 0, 0, 0), 0);
    // This test isn't part of the fixture, so no TearDown resets the flag.
    quitting = false;
}

}  // namespace
