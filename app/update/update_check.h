#pragma once
// The release check: at most once a day a thread asks the release feed
// whether a newer release is out; the front end collects the answer, keeps it
// in the settings and announces each new release once. Nothing is ever
// downloaded or installed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

struct Settings;
namespace plat {
struct Curl;
}

namespace update_check {

enum Kind : std::int32_t { newer = 0, up_to_date = 1, failed = 2 };

struct Result {
    std::int32_t kind = failed;
    std::string tag;
    std::string url;
    std::string message;
};

struct checker {
    struct state {
        std::mutex mutex;
        std::atomic<bool> done{false};
        std::atomic<bool> stop{false};
        Result result;
    };
    std::shared_ptr<state> shared = std::make_shared<state>();
    std::thread thread;
    bool taken = false;
};

inline constexpr std::int64_t check_interval_seconds = 86400;
inline constexpr long connect_timeout_ms = 5000;
inline constexpr long request_timeout_ms = 8000;
inline constexpr long max_redirects = 3;
inline constexpr std::size_t answer_cap = 1 << 20;
inline constexpr double toast_window_seconds = 30;
inline constexpr double toast_seconds = 6;

// The feed's address for a repository (feed: the update_feed setting): the list of releases for a
// pre-release build, else only the latest.
std::string release_feed_addresses(std::string_view feed, std::string_view repository, std::string_view version);

// Loads libcurl once per run; true when it is usable.
bool load_curl();

// Starts the thread on the address (libcurl loaded first for a web address);
// curl names the library to use (null: this system's).
void start_update_check(checker& c, const std::string& address, const std::string& user_agent,
                        const std::string& version, const std::string& repository,
                        const plat::Curl* curl = nullptr);

// The thread's body; curl names the library to use (null: this system's).
void run_update_check(const std::shared_ptr<checker::state>& st, const std::string& address,
                      const std::string& user_agent, const std::string& version, const std::string& repository,
                      const plat::Curl* curl = nullptr);

// The outcome of an answer (status and body), as the thread stores it.
Result judge_answer(long status, const std::string& body, const std::string& version,
                    const std::string& repository);

// Fetches a web address: the status (0 none) and body, or an error text.
struct Fetched {
    long status = 0;
    std::string body;
    std::string error;
};
Fetched fetch(const plat::Curl* curl, const std::string& address, const std::string& user_agent,
              const std::atomic<bool>& stop);

// The result once it is there and not yet collected.
bool poll_update_result(checker& c, Result& out);

// The online object's activity, as the notice reads it.
struct OnlineActivity {
    std::int32_t mode = 0;          // 0: no hosting, joining or match under way
    std::int32_t rooms2_state = 0;  // 0: in no Rooms 2 room
};

bool update_notice_due(const Settings& s, const OnlineActivity& online, bool online_match);

// What the front end knows at start-up.
struct Launch {
    std::int64_t now = 0;  // seconds since 1970
    bool url_override = false;  // VF4_UPDATE_URL set
    std::string url;            // its value
    bool hidden = false;        // OMBREL_HIDDEN set
    bool fixed_fields = false;  // a test run asked for a number of fields
    std::string version;
    std::string repository;
};

// The launch facts of this process (environment and this build).
Launch launch_facts(std::int64_t now, bool fixed_fields);

// Starting, once after the menus are loaded; true when the settings changed.
bool begin(checker& c, Settings& s, const Launch& l);

// Collecting, once a frame; true when the settings changed.
bool collect(checker& c, Settings& s);

// The toast's moment, decided each frame.
struct ToastMoment {
    double seconds_since_start = 0;
    bool menu_open = false;
    bool toast_busy = false;  // a toast is on screen or about to start
    OnlineActivity online;
    bool online_match = false;
};

// The toast's text when it is due now (update_seen then marks the tag as
// said and the settings changed); empty otherwise.
std::string toast_due(Settings& s, const ToastMoment& m);

// At quit: stop asked, done awaited up to 150 times 10 ms, then the thread
// joined when done, else let go. True when it was joined (or never started).
bool quit(checker& c);

}  // namespace update_check
