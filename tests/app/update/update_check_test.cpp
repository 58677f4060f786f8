// The release check against local feed files, a made-up libcurl, and the
// front end's side: starting, collecting, the toast and the quit wait.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdarg>
#include <map>

#include "app/settings/settings.h"
#include "app/update/update_check.h"
#include "app/version.h"
#include "app/settings/version_tags.h"
#include "plat/libcurl.h"
#include "tests/support/test_dir.h"

using namespace update_check;

namespace {

// The results are compared with this same form, so the feed text and the expected address can't
// drift apart.
std::string page(const std::string& tag, const std::string& repo = "quorvane") {
    return std::string(release_site_prefix) + repo + "/releases/tag/" + tag;
}

// Builds one feed entry as JSON. The extra text goes in right after the address, so it has to
// bring its own leading comma. Nothing is escaped, so tags must not hold quotes or backslashes.
std::string release(const std::string& tag, const std::string& extra = "", const std::string& repo = "quorvane") {
    return "{\"tag_name\":\"" + tag + "\",\"html_url\":\"" + page(tag, repo) + "\"" + extra + "}";
}

// Runs the check on the test's own thread, with no checker around it. The work is over when the
// call returns, which is why the result can be read without taking the state's mutex.
Result check_file(const std::string& path, const std::string& version) {
    auto st = std::make_shared<checker::state>();
    run_update_check(st, path, "test", version, "quorvane");
    EXPECT_TRUE(st->done.load());
    return st->result;
}

// Gives each test its own directory for the feed file, which check() writes anew for each answer.
class Feed : public testing::Test {
protected:
    Result check(const std::string& body, const std::string& version = "v1.0.0") {
        std::string path = dir.file("feed.json");
        TestDir::write(path, body);
        return check_file(path, version);
    }
    TestDir dir;
};

TEST_F(Feed, Choices) {
    struct Case {
        const char* name;
        std::string body;
        std::string version;
        std::int32_t kind;
        std::string tag;
        std::string message;
    };
    // Drafts are skipped. A release build also skips prereleases, whether the feed flags them or
    // only the tag's ending shows it, while a prerelease build takes them. The highest version is
    // chosen, not the first in the list. An answer with no usable entry is a failure, but an older
    // release is not: it counts as up to date and keeps its tag.
    const Case cases[] = {
        {"newest_is_a_draft", "[" + release("v1.2.0", ",\"draft\":true") + "," + release("v1.1.0") + "]", "v1.0.0",
         newer, "v1.1.0", "v1.1.0 is out (this is v1.0.0)"},
        {"prerelease_skipped_by_a_release_build",
         "[" + release("v1.2.0", ",\"prerelease\":true") + "," + release("v1.0.5") + "]", "v1.0.0", newer, "v1.0.5",
         "v1.0.5 is out (this is v1.0.0)"},
        {"tail_skipped_by_a_release_build", "[" + release("v1.2.0-rc1") + "]", "v1.0.0", failed, "",
         "no release in the answer"},
        {"prerelease_build_sees_them", "[" + release("v1.2.0-rc2", ",\"prerelease\":true") + "," + release("v1.1.0") + "]",
         "v1.1.0-rc1", newer, "v1.2.0-rc2", "v1.2.0-rc2 is out (this is v1.1.0-rc1)"},
        {"bad_tag_and_other_repository", "[" + release("soon") + "," + release("v2.0.0", "", "other") + "]", "v1.0.0",
         failed, "", "no release in the answer"},
        {"empty_array", "[]", "v1.0.0", failed, "", "no release in the answer"},
        {"not_json", "<html>rate limited</html>", "v1.0.0", failed, "", "the answer wasn't JSON"},
        {"a_number", "42", "v1.0.0", failed, "", "the answer wasn't JSON"},
        {"one_object_up_to_date", release("v1.0.0"), "v1.0.0", up_to_date, "v1.0.0",
         "the latest is v1.0.0: this one (v1.0.0) is up to date"},
        {"older_than_this", release("v0.9.0"), "v1.0.0", up_to_date, "v0.9.0",
         "the latest is v0.9.0: this one (v1.0.0) is up to date"},
        {"no_release_version", release("v1.0.0"), "dev-1234", up_to_date, "v1.0.0",
         "the latest is v1.0.0; this build (dev-1234) has no release version, so it never says"},
        {"best_of_unordered", "[" + release("v1.0.1") + "," + release("v1.3.0") + "," + release("v1.2.0") + "]",
         "v1.0.0", newer, "v1.3.0", "v1.3.0 is out (this is v1.0.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = check(c.body, c.version);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.tag, c.tag);
        EXPECT_EQ(r.message, c.message);
        // A failed row has no tag to build a page from, so the address is compared only for the
        // others.
        if (c.kind != failed) {
            EXPECT_EQ(r.url, page(c.tag));
        }
    }
}

TEST_F(Feed, LocalFileForms) {
    // The 1,100,000 blanks are more than the 1,048,576 bytes that are read. The text is cut inside
    // them, the array is never closed, and even the complete first entry is not used.
    std::string big = "[" + release("v1.1.0") + "," + std::string(1100000, ' ') + release("v1.2.0") + "]";
    EXPECT_EQ(check(big).message, "the answer wasn't JSON") << "only the first MiB is read";
    std::string path = dir.file("feed.json");
    TestDir::write(path, release("v1.1.0"));
    EXPECT_EQ(check_file("file://" + path, "v1.0.0").tag, "v1.1.0");
    EXPECT_EQ(check_file(dir.file("none.json"), "v1.0.0").message, "couldn't read " + dir.file("none.json"));
    EXPECT_EQ(check_file("", "v1.0.0").message, "couldn't read ");
}

TEST(ReleaseFeed, Addresses) {
    const std::string feed(release_feed_prefix);
    // A release version asks for the single latest release. A prerelease needs the list, since
    // GitHub's latest address leaves prereleases out. The suffix hotfix is no prerelease ending,
    // so it asks for the latest too, and a prefix without a closing slash gets one.
    EXPECT_EQ(release_feed_addresses(feed, "quorvane", "v1.0.0"), feed + "quorvane/releases/latest");
    EXPECT_EQ(release_feed_addresses(feed, "quorvane", "v1.1.0-rc1"), feed + "quorvane/releases?per_page=10");
    EXPECT_EQ(release_feed_addresses("https://h/r", "q", "v1.0.0-hotfix"), "https://h/r/q/releases/latest");
    EXPECT_EQ(Settings{}.update_feed, feed);
}

TEST(ReleaseFeed, SettingTakesOnlyHttps) {
    TestDir d;
    std::string path = d.file("settings.ini");
    Settings s;
    s.update_feed = "https://api.example.com/repos/fork/";
    ASSERT_TRUE(write_settings(s, path));
    // The newline in front makes sure that the key starts its line and isn't the tail of a longer
    // key.
    EXPECT_NE(TestDir::read(path).find("\nupdate_feed = https://api.example.com/repos/fork/\n"), std::string::npos);
    Settings back;
    ASSERT_TRUE(read_settings_file(path, back));
    EXPECT_EQ(back.update_feed, s.update_feed);

    // A refused address leaves the default in place and isn't reported as a failed read. Writing
    // the settings back then drops the line, because the value equals the default.
    TestDir::write(path, "update_feed = http://plain.example.com/\n");
    Settings plain;
    ASSERT_TRUE(read_settings_file(path, plain));
    EXPECT_EQ(plain.update_feed, release_feed_prefix) << "a plain http feed is refused";
    ASSERT_TRUE(write_settings(plain, path));
    EXPECT_EQ(TestDir::read(path).find("update_feed"), std::string::npos) << "the default is not written";
}

// A libcurl that records what it is asked and answers from a script.
struct FakeCurl {
    // All of this is static because the table holds plain function pointers, which can't carry an
    // object. It outlives a single test: table() clears the two maps, but the answer and
    // knows_protocol_list keep their last values until a test sets them.
    static inline std::map<int, long> longs;
    static inline std::map<int, std::string> texts;
    static inline bool knows_protocol_list = true;
    static inline std::string answer;
    static inline plat::curl::WriteFn write = nullptr;
    static inline void* write_data = nullptr;

    // The handle only has to be non-null. The functions here never look through it.
    static plat::curl::Handle* init() { return &longs; }
    // The third argument has no type of its own, so the option's number must tell which one to
    // take out. libcurl numbers its long options below 10000 and those with pointers or functions
    // above. Options that aren't recorded are accepted and ignored.
    static plat::curl::Code setopt(plat::curl::Handle*, int option, ...) {
        va_list ap;
        va_start(ap, option);
        plat::curl::Code rc = plat::curl::ok;
        // Acts like an older libcurl without this option. It is tested first, since the option
        // would otherwise be recorded as text further down.
        if (option == plat::curl::opt_redir_protocols_str && !knows_protocol_list)
            rc = plat::curl::unknown_option;
        else if (option < 10000)
            longs[option] = va_arg(ap, long);
        else if (option == plat::curl::opt_writefunction)
            write = va_arg(ap, plat::curl::WriteFn);
        else if (option == plat::curl::opt_writedata)
            write_data = va_arg(ap, void*);
        else if (option == plat::curl::opt_url || option == plat::curl::opt_useragent ||
                 option == plat::curl::opt_redir_protocols_str)
            texts[option] = va_arg(ap, const char*);
        va_end(ap);
        return rc;
    }
    static plat::curl::Code perform(plat::curl::Handle*) {
        // Hands over the answer in pieces of 64 KiB, so the receiver has to join them. An empty
        // answer makes no call at all.
        for (std::size_t at = 0; at < answer.size(); at += 65536) {
            std::string piece = answer.substr(at, 65536);
            // A callback that takes fewer bytes than offered ends the transfer with code 23, as in
            // libcurl. This is how the size limit shows itself to the caller.
            if (write(piece.data(), 1, piece.size(), write_data) != piece.size())
                return 23;
        }
        return plat::curl::ok;
    }
    static void cleanup(plat::curl::Handle*) {}
    static plat::curl::Code getinfo(plat::curl::Handle*, int, ...) {
        return plat::curl::ok;
    }
    // Only the write error has a text. Other codes give "?", which the test with the stuck
    // transfer expects in its message.
    static const char* strerror(plat::curl::Code c) { return c == 23 ? "Failed writing received data" : "?"; }
    static plat::curl::slist* append(plat::curl::slist* l, const char*) { return l; }
    static void free_all(plat::curl::slist*) {}
    static plat::curl::Code global(long) { return plat::curl::ok; }

    // Call this at the start of a run, because it forgets the options recorded by the one before.
    // The functions are given by position, so their order has to follow the members of plat::Curl.
    static plat::Curl table() {
        longs.clear();
        texts.clear();
        return plat::Curl{init, setopt, perform, cleanup, getinfo, strerror, append, free_all, global, nullptr, nullptr};
    }
};

// The same request is made against a libcurl that knows the newer protocol option and against one
// that doesn't. All rules except the one about redirect protocols must come out the same.
TEST(FakeLibcurl, RequestRules) {
    for (bool knows : {true, false}) {
        SCOPED_TRACE(knows);
        plat::Curl curl = FakeCurl::table();
        FakeCurl::knows_protocol_list = knows;
        FakeCurl::answer = "[]";
        std::atomic<bool> stop{false};
        Fetched f = fetch(&curl, "https://feed/x", "Quorvane/v1 (update check)", stop);
        EXPECT_EQ(f.error, "");
        EXPECT_EQ(f.body, "[]");
        EXPECT_EQ(FakeCurl::texts[plat::curl::opt_url], "https://feed/x");
        EXPECT_EQ(FakeCurl::texts[plat::curl::opt_useragent], "Quorvane/v1 (update check)");
        // Up to three redirects are followed, with 5 seconds to connect and 8 for the whole
        // transfer. nosignal keeps libcurl from using signals for its timeouts, which matters off
        // the main thread. noprogress has to be 0, or libcurl would not call a progress callback.
        EXPECT_EQ(FakeCurl::longs[plat::curl::opt_followlocation], 1);
        EXPECT_EQ(FakeCurl::longs[plat::curl::opt_maxredirs], 3);
        EXPECT_EQ(FakeCurl::longs[plat::curl::opt_nosignal], 1);
        EXPECT_EQ(FakeCurl::longs[plat::curl::opt_connecttimeout_ms], 5000);
        EXPECT_EQ(FakeCurl::longs[plat::curl::opt_timeout_ms], 8000);
        EXPECT_EQ(FakeCurl::longs[plat::curl::opt_noprogress], 0);
        // The list of names is tried first, and the older bit mask is set only after it was
        // refused. Either way a redirect may lead to https alone.
        if (knows) {
            EXPECT_EQ(FakeCurl::texts[plat::curl::opt_redir_protocols_str], "https");
            // Asks with count() because reading through [] would create the entry whose absence is
            // being tested.
            EXPECT_EQ(FakeCurl::longs.count(plat::curl::opt_redir_protocols), 0u);
        } else {
            EXPECT_EQ(FakeCurl::longs[plat::curl::opt_redir_protocols], plat::curl::proto_https);
        }
    }
    plat::Curl curl = FakeCurl::table();
    std::atomic<bool> stop{false};
    // An answer of exactly answer_cap bytes is taken whole. With one byte more the receiver
    // refuses the piece, the transfer ends with code 23, and fetch reports an error and not a
    // shortened body.
    FakeCurl::answer = std::string(answer_cap, ' ');
    EXPECT_EQ(fetch(&curl, "https://feed/x", "ua", stop).body.size(), answer_cap) << "exactly the cap is taken";
    FakeCurl::answer += " ";
    EXPECT_EQ(fetch(&curl, "https://feed/x", "ua", stop).error, "couldn't connect (Failed writing received data)");
    // A system without libcurl is passed as a null table and gives a message of its own.
    EXPECT_EQ(fetch(nullptr, "https://feed/x", "ua", stop).error, "this system has no libcurl");
}

// A transfer that ignores the stop flag until the test lets it go.
struct StuckCurl {
    // Once set, released is never taken back, so a later transfer through this function would
    // return at once.
    static inline std::mutex m;
    static inline std::condition_variable cv;
    static inline bool released = false;
    // Sleeps on the condition and never looks at the stop flag, as a transfer might while it hangs
    // inside a system call. The 7 at the end is an error code without a text in the fake.
    static plat::curl::Code perform(plat::curl::Handle*) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [] { return released; });
        return 7;
    }
};

TEST(QuitWait, LetsGoOfAThreadThatDoesNotStop) {
    // Declared outside the inner block because the thread is still in a transfer through this
    // table when the checker is gone. The loop at the end waits for it, so the table lives long
    // enough.
    plat::Curl curl = FakeCurl::table();
    curl.easy_perform = StuckCurl::perform;
    std::shared_ptr<checker::state> st;
    {
        checker c;
        start_update_check(c, "https://feed/x", "ua", "v1.0.0", "quorvane", &curl);
        // A second owner of the state, so that the test can still see the flags and the result
        // after the checker is destroyed.
        st = c.shared;
        // quit() asks the thread to stop, waits for a limited time and then detaches it. The next
        // check matters because destroying a std::thread that is still joinable ends the program.
        EXPECT_FALSE(quit(c)) << "not done after the wait: let go";
        EXPECT_FALSE(c.thread.joinable());
        EXPECT_TRUE(st->stop.load());
    }
    {
        // The flag changes under the mutex that the waiting side uses, so the wake-up can't fall
        // between its test of the flag and its sleep.
        std::lock_guard<std::mutex> lock(StuckCurl::m);
        StuckCurl::released = true;
    }
    StuckCurl::cv.notify_all();
    // The thread still holds the state and finishes on its own.
    while (!st->done.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The result is shared with the other thread, so it is read under the state's mutex. The code
    // 7 has become "?" in the message.
    std::lock_guard<std::mutex> lock(st->mutex);
    EXPECT_EQ(st->result.message, "couldn't connect (?)");
}

TEST(Libcurl, LoaderNamesAndLoad) {
    EXPECT_STREQ(plat::libcurl_names[0], "/usr/lib/x86_64-linux-gnu/libcurl.so.4");
    EXPECT_STREQ(plat::libcurl_names[1], "libcurl.so.4");
    EXPECT_STREQ(plat::libcurl_names[2], "libcurl-gnutls.so.4");
    // A name with a slash is opened as a path, and one without is looked up by the dynamic loader.
    // A relative path would depend on the current directory, so each name must be either absolute
    // or bare.
    for (const char* name : plat::libcurl_names)
        EXPECT_TRUE(name[0] == '/' || std::string(name).find('/') == std::string::npos) << "never relative";
    // The rest needs a real libcurl. Without one the test counts as skipped, not failed.
    if (!load_curl())
        GTEST_SKIP() << "no libcurl on this system";
    // Repeated calls must give the same table, so callers can keep the pointer.
    EXPECT_EQ(plat::libcurl(), plat::libcurl());
    EXPECT_NE(plat::libcurl()->easy_send, nullptr);
}

// The front end's side, with the log captured.
class Life : public testing::Test {
protected:
    // An ordinary start of a release build. The time is passed in, so the rule about one check a
    // day can be tested without the real clock.
    Launch launch(std::int64_t now) {
        Launch l;
        l.now = now;
        l.version = "v1.0.0";
        l.repository = "quorvane";
        return l;
    }
    // Returns what begin() logged and hands its own result back through changed. GoogleTest allows
    // one capture of stderr at a time, so the capture is closed here before the caller opens the
    // next.
    std::string begin_logged(Settings& s, const Launch& l, bool& changed) {
        testing::internal::CaptureStderr();
        changed = begin(c, s, l);
        return testing::internal::GetCapturedStderr();
    }
    // Waits at most 5 seconds, 500 times 10 milliseconds. It doesn't fail by itself when the time
    // runs out: the checks after it do.
    void wait_done() {
        for (int i = 0; i < 500 && !c.shared->done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Runs before the members are destroyed, so a thread that a test has started is joined or let
    // go before the checker's own thread object goes away.
    ~Life() override { quit(c); }

    TestDir dir;
    checker c;
    Settings s;
};

TEST_F(Life, NotStarted) {
    bool changed = true;
    s.update_check = false;
    EXPECT_EQ(begin_logged(s, launch(1000000), changed), "updates: not checked (Game > Check for updates is Off)\n");
    EXPECT_FALSE(changed);
    s.update_check = true;

    // Hidden runs and runs with fixed fields are skipped without a word in the log, unlike the
    // other reasons in this test.
    Launch hidden = launch(1000000);
    hidden.hidden = true;
    EXPECT_EQ(begin_logged(s, hidden, changed), "");
    Launch test_run = launch(1000000);
    test_run.fixed_fields = true;
    EXPECT_EQ(begin_logged(s, test_run, changed), "");

    // Ten hours before now, so the last check is less than a day old. If an earlier check left a
    // tag, the log line names it as well.
    s.update_checked = 1000000 - 10 * 3600;
    EXPECT_EQ(begin_logged(s, launch(1000000), changed), "updates: checked less than a day ago\n");
    s.update_tag = "v1.0.1";
    EXPECT_EQ(begin_logged(s, launch(1000000), changed), "updates: checked less than a day ago (v1.0.1 was out)\n");

    // Clears the last check so that the rule about one check a day doesn't answer first and the
    // one about the version is reached.
    s.update_checked = 0;
    Launch dev = launch(1000000);
    dev.version = "dev-1234";
    EXPECT_EQ(begin_logged(s, dev, changed), "updates: not checked: this build (dev-1234) isn't a release\n");
    EXPECT_FALSE(changed);
    // A check that isn't started must not count as today's check, so the time stays at 0.
    EXPECT_EQ(s.update_checked, 0);
    EXPECT_FALSE(c.thread.joinable());
}

TEST_F(Life, ClockSetBackAndOverride) {
    std::string path = dir.file("feed.json");
    TestDir::write(path, release("v1.0.1"));
    // 2000000 lies after the launch at 1000000. Taken as "less than a day ago", it would hold back
    // checks until the clock had caught up.
    s.update_checked = 2000000;  // the clock now reads earlier than the last check
    Launch l = launch(1000000);
    l.version = "dev-1234";  // the override asks all the same
    l.url_override = true;
    l.url = path;
    bool changed = false;
    EXPECT_EQ(begin_logged(s, l, changed), "updates: asking the test's address\n");
    EXPECT_TRUE(changed);
    // The time is stored when the check starts and not when the answer comes, so begin() reports
    // that the settings have changed.
    EXPECT_EQ(s.update_checked, 1000000);
    wait_done();
    testing::internal::CaptureStderr();
    // collect() hands over a finished result once. It returns true only if the settings changed,
    // so here, with no tag stored before, it is false although an answer was there.
    changed = collect(c, s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "updates: the latest is v1.0.1; this build (dev-1234) has no release version, so it never says\n");
    EXPECT_FALSE(changed) << "no remembered tag to forget";
    EXPECT_FALSE(collect(c, s)) << "collected once";
}

TEST_F(Life, CollectAndToast) {
    std::string path = dir.file("feed.json");
    TestDir::write(path, release("v1.0.1"));
    Launch l = launch(1000000);
    l.url_override = true;
    l.url = path;
    bool changed = false;
    begin_logged(s, l, changed);
    wait_done();
    testing::internal::CaptureStderr();
    // The newer release is stored in the settings as tag and address, so the notice can be shown
    // on later starts without asking again.
    EXPECT_TRUE(collect(c, s));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "updates: v1.0.1 is out (this is v1.0.0)\n");
    EXPECT_EQ(s.update_tag, "v1.0.1");
    EXPECT_EQ(s.update_url, page("v1.0.1"));

    // This build (the default version) is older than v1.0.1, so the notice is due.
    ASSERT_TRUE(update_notice_due(s, {}, false));
    // Each refusal differs from the call above in one thing: a non-empty second argument, a true
    // third one, the check switched off, or an address in another repository. The changed settings
    // are copies, so s stays due for the toast.
    EXPECT_FALSE(update_notice_due(s, {1, 0}, false));
    EXPECT_FALSE(update_notice_due(s, {0, 2}, false));
    EXPECT_FALSE(update_notice_due(s, {}, true));
    Settings off = s;
    off.update_check = false;
    EXPECT_FALSE(update_notice_due(off, {}, false));
    Settings elsewhere = s;
    elsewhere.update_url = page("v1.0.1", "other");
    EXPECT_FALSE(update_notice_due(elsewhere, {}, false));

    // These three come before the one that succeeds, because a shown toast marks the release as
    // seen and after that each answer would be empty. A moment of 31 is too late where 1 is not,
    // and either of the first two flags holds the toast back.
    ToastMoment late{31, false, false, {}, false};
    EXPECT_EQ(toast_due(s, late), "");
    ToastMoment menu{1, true, false, {}, false};
    EXPECT_EQ(toast_due(s, menu), "");
    ToastMoment busy{1, false, true, {}, false};
    EXPECT_EQ(toast_due(s, busy), "");
    ToastMoment now{1, false, false, {}, false};
    testing::internal::CaptureStderr();
    // The toast names the version without its v. The same call also writes the log line and sets
    // update_seen, so asking has an effect and the second call below comes back empty.
    EXPECT_EQ(toast_due(s, now), "Version 1.0.1 is out. Get it from the menu.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "updates: the note said (v1.0.1 is out)\n");
    EXPECT_EQ(s.update_seen, "v1.0.1");
    EXPECT_EQ(toast_due(s, now), "") << "once per release";

    // A later answer of the same release as this build forgets the tag.
    Settings later = s;
    // A second checker is used because the first has already handed over its result.
    checker again;
    // The feed now offers exactly the version that is running. The remembered v1.0.1 is no longer
    // news, so collecting the answer must drop it.
    TestDir::write(path, release(std::string(build_version())));
    // Started directly and not through begin(), so the rule about one check a day doesn't apply.
    // No table of functions is needed, since the feed is a local file.
    start_update_check(again, path, "ua", std::string(build_version()), "quorvane");
    for (int i = 0; i < 500 && !again.shared->done.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(collect(again, later));
    // Ends the capture and ignores the text, which would change with each version of the program.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(later.update_tag, "");
    EXPECT_EQ(later.update_url, "");
    // The thread has finished, so quit() can join it and says true. It is called by hand because
    // this checker isn't the fixture's.
    EXPECT_TRUE(quit(again));
}

// With no thread there is nothing to wait for, yet the stop flag is still set. The fixture's
// destructor calls quit() again on the same checker, so a second call must work too.
TEST_F(Life, QuitWithoutAThread) {
    EXPECT_TRUE(quit(c));
    EXPECT_TRUE(c.shared->stop.load());
}

}  // namespace
