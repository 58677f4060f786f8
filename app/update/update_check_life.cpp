// The release check as the front end drives it: started once a day at most,
// its answer collected into the settings, a toast once per new release, and
// a bounded wait at quit.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "app/settings/settings.h"
#include "app/texts.h"
#include "app/update/update_check.h"
#include "app/version.h"
#include "app/settings/version_tags.h"
#include "plat/libcurl.h"

namespace update_check {

namespace {

// rfind from position 0 can match only at the start of the text.
bool is_web(const std::string& a) { return a.rfind("http://", 0) == 0 || a.rfind("https://", 0) == 0; }

}  // namespace

std::string release_feed_addresses(std::string_view feed, std::string_view repository, std::string_view version) {
    version_parts v;
    // A version that can't be read counts as no pre-release and asks for the latest only;
    // "1.2-rc1" asks for the list.
    bool prerelease = split_version_tags(version, v) && prerelease_tail(v.suffix) != -1;
    std::string address(feed);
    // A feed set without its closing "/" gets one, so the repository doesn't run into the last
    // word.
    if (!address.empty() && address.back() != '/')
        address += '/';
    address += repository;
    address += prerelease ? "/releases?per_page=10" : "/releases/latest";
    return address;
}

bool load_curl() { return plat::libcurl() != nullptr; }

void start_update_check(checker& c, const std::string& address, const std::string& user_agent,
                        const std::string& version, const std::string& repository, const plat::Curl* curl) {
    // A thread stays joinable until quit joins or detaches it, even after its work is done.
    // Assigning over a joinable std::thread would end the program.
    if (c.thread.joinable())
        return;
    // Loading happens here, on the caller's thread, before the new one starts.
    if (is_web(address) && !curl)
        load_curl();
    // The thread gets its own copies of the strings and of the shared pointer, so the state
    // outlives the checker if quit lets the thread go.
    c.thread = std::thread(run_update_check, c.shared, address, user_agent, version, repository, curl);
}

bool poll_update_result(checker& c, Result& out) {
    // taken makes the answer come out once. It is asked every frame, so the mutex is left alone
    // until done is set.
    if (c.taken || !c.shared->done.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(c.shared->mutex);
    out = c.shared->result;
    c.taken = true;
    return true;
}

bool update_notice_due(const Settings& s, const OnlineActivity& online, bool online_match) {
    if (!s.update_check)
        return false;
    version_parts tag, own;
    // Both versions must be readable and the tag strictly newer, so the notice ends by itself once
    // this build has reached that version.
    if (!split_version_tags(s.update_tag, tag) || !split_version_tags(build_version(), own) ||
        compare_versions(tag, own) <= 0)
        return false;
    // The address may come from saved settings, so it is tested at each use.
    if (!is_release_url(s.update_url, release_repository))
        return false;
    return online.mode == 0 && online.rooms2_state == 0 && !online_match;
}

Launch launch_facts(std::int64_t now, bool fixed_fields) {
    Launch l;
    l.now = now;
    if (const char* url = std::getenv("VF4_UPDATE_URL")) {
        // A variable that is set but empty still counts as an override, with an empty address.
        l.url_override = true;
        l.url = url;
    }
    l.hidden = std::getenv("OMBREL_HIDDEN") != nullptr;
    l.fixed_fields = fixed_fields;
    l.version = std::string(build_version());
    l.repository = std::string(release_repository);
    return l;
}

bool begin(checker& c, Settings& s, const Launch& l) {
    if (!s.update_check) {
        std::fprintf(stderr, "updates: not checked (Game > Check for updates is Off)\n");
        return false;
    }
    // An override wins over a hidden or fixed-length run, so a test can still reach the check.
    if (!l.url_override && (l.hidden || l.fixed_fields))
        return false;
    // A clock set back before the last check does not wait.
    if (s.update_checked >= 1 && l.now >= s.update_checked && l.now - s.update_checked < check_interval_seconds) {
        // After a check at 1000, a start at 87399 is 86399 seconds later and ends here; one at
        // 87400 goes on. An update_checked of 0 never waits.
        std::string out = s.update_tag.empty() ? "" : " (" + s.update_tag + " was out)";
        std::fprintf(stderr, "updates: checked less than a day ago%s\n", out.c_str());
        return false;
    }
    std::string address;
    // An overriding address also skips the test for a release version, so any build can run the
    // check with it.
    if (l.url_override) {
        address = l.url;
    } else {
        version_parts v;
        if (!split_version_tags(l.version, v)) {
            std::fprintf(stderr, "updates: not checked: this build (%s) isn't a release\n", l.version.c_str());
            return false;
        }
        address = release_feed_addresses(s.update_feed, l.repository, l.version);
    }
    // A failed check waits a day too.
    s.update_checked = l.now;
    start_update_check(c, address, "Quorvane/" + l.version + " (update check)", l.version, l.repository);
    std::fprintf(stderr, "updates: asking %s\n", l.url_override ? "the test's address" : "GitHub");
    // True because update_checked has changed, before any answer is there.
    return true;
}

bool collect(checker& c, Settings& s) {
    Result r;
    if (!poll_update_result(c, r))
        return false;
    std::fprintf(stderr, "updates: %s\n", r.message.c_str());
    // The stored release is no longer newer, so it is dropped. A failed check falls through and
    // keeps what an earlier one found.
    if (r.kind == up_to_date && !s.update_tag.empty()) {
        s.update_tag.clear();
        s.update_url.clear();
        return true;
    }
    if (r.kind == newer) {
        // update_seen stays as it is, so a tag that was already announced isn't announced again.
        s.update_tag = r.tag;
        s.update_url = r.url;
        return true;
    }
    return false;
}

std::string toast_due(Settings& s, const ToastMoment& m) {
    // Two empty tags are equal and end here as well. Nothing is marked as seen on this path, so a
    // later start can still announce the release.
    if (s.update_seen == s.update_tag || m.seconds_since_start >= toast_window_seconds || m.menu_open ||
        m.toast_busy || !update_notice_due(s, m.online, m.online_match))
        return {};
    std::string text = texts::format(tr::UPD_TOAST, {{"v", strip_version_prefix(s.update_tag)}});
    std::fprintf(stderr, "updates: the note said (%s is out)\n", s.update_tag.c_str());
    s.update_seen = s.update_tag;
    return text;
}

bool quit(checker& c) {
    // Stop is set before the wait, so a running transfer can abort while the loop below waits, at
    // most about 1.5 seconds.
    c.shared->stop.store(true);
    if (!c.thread.joinable())
        return true;
    for (int i = 0; i < 150 && !c.shared->done.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Both ways out leave the thread no longer joinable, as destroying a joinable std::thread
    // would end the program.
    if (c.shared->done.load()) {
        c.thread.join();
        return true;
    }
    // It keeps the shared state and ends on its own.
    c.thread.detach();
    return false;
}

}  // namespace update_check
