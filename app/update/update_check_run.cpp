// The release check's thread: reads the feed (a web address or, for tests, a
// local file), picks the newest fitting release and stores the outcome.
#include <cstdio>

#include "app/json/json.h"
#include "app/update/update_check.h"
#include "app/settings/version_tags.h"
#include "base/regular_file.h"
#include "plat/libcurl.h"

namespace update_check {

namespace {

// substr stops at the end of s, so a text shorter than the prefix compares unequal instead of
// throwing.
bool begins(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// In 16 KiB steps until the end, or until more than the cap has been read.
bool read_local(const std::string& path, std::string& body) {
    std::string error;
    std::FILE* f = open_regular_file(path, error);
    if (!f)
        return false;
    char buf[16384];
    std::size_t n;
    // Appends, so body has to come in empty. The size is tested before each read, so body can end
    // up to 16384 bytes past answer_cap, and nothing is read after that.
    while (body.size() <= answer_cap && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        body.append(buf, n);
    std::fclose(f);
    return true;
}

// The kind is tested first, so a string "true" or a number 1 in the feed doesn't count.
bool is_true(const json::value& v) { return v.kind == json::kind_boolean && v.boolean; }

bool has_tail(const version_parts& v) { return prerelease_tail(v.suffix) != -1; }

}  // namespace

Result judge_answer(long status, const std::string& body, const std::string& version,
                    const std::string& repository) {
    Result r;
    if (status == 0) {
        r.message = "no answer";
        return r;
    }
    if (status != 200) {
        r.message = "GitHub answered " + std::to_string(status) +
                    (status == 403 || status == 429 ? " (its rate limit?)" : "");
        return r;
    }
    json::value answer;
    // Valid JSON that is a bare string or number is refused too: only a list of releases or a
    // single release object can be searched below.
    if (!json::parse(body, answer) || (answer.kind != json::kind_array && answer.kind != json::kind_object)) {
        r.message = "the answer wasn't JSON";
        return r;
    }
    version_parts own;
    // A version that can't be split leaves prerelease_build false, so such a build is offered no
    // prereleases.
    bool own_reads = split_version_tags(version, own);
    bool prerelease_build = own_reads && has_tail(own);

    // Points into answer, which has to stay unchanged until the tag and URL are copied into r.
    const json::value* best = nullptr;
    version_parts best_version;
    auto consider = [&](const json::value& c) {
        if (c.kind != json::kind_object || is_true(c.member("draft")))
            return;
        if (is_true(c.member("prerelease")) && !prerelease_build)
            return;
        version_parts tag;
        if (!split_version_tags(c.member("tag_name").text(), tag) ||
            !is_release_url(c.member("html_url").text(), repository))
            return;
        // The feed's flag and the tag are tested apart: a tag with a prerelease tail is passed
        // over even when the feed doesn't flag it.
        if (has_tail(tag) && !prerelease_build)
            return;
        // Strictly greater, so of two equal versions the earlier in the feed stays. best_version
        // means nothing until best is set.
        if (!best || compare_versions(tag, best_version) > 0) {
            best = &c;
            best_version = tag;
        }
    };
    if (answer.kind == json::kind_object)
        consider(answer);
    else
        for (const json::value& c : answer.items)
            consider(c);
    if (!best) {
        r.message = "no release in the answer";
        return r;
    }
    r.tag = best->member("tag_name").text();
    r.url = best->member("html_url").text();
    if (!own_reads) {
        r.kind = up_to_date;
        r.message = "the latest is " + r.tag + "; this build (" + version + ") has no release version, so it never says";
    } else if (compare_versions(best_version, own) > 0) {
        r.kind = newer;
        r.message = r.tag + " is out (this is " + version + ")";
    } else {
        r.kind = up_to_date;
        r.message = "the latest is " + r.tag + ": this one (" + version + ") is up to date";
    }
    return r;
}

void run_update_check(const std::shared_ptr<checker::state>& st, const std::string& address,
                      const std::string& user_agent, const std::string& version, const std::string& repository,
                      const plat::Curl* curl) {
    Fetched got;
    bool web = address.size() >= 7 && (begins(address, "http://") || begins(address, "https://"));
    if (!web) {
        std::string path = address.size() >= 7 && begins(address, "file://") ? address.substr(7) : address;
        // Status 200 lets a local file go through judge_answer just as a web answer does.
        if (read_local(path, got.body))
            got.status = 200;
        else
            got.error = "couldn't read " + path;
    } else {
        if (!curl && load_curl())
            curl = plat::libcurl();
        got = fetch(curl, address, user_agent, st->stop);
    }
    Result r;
    if (!got.error.empty())
        r.message = got.error;
    else
        r = judge_answer(got.status, got.body, version, repository);
    {
        std::lock_guard<std::mutex> lock(st->mutex);
        st->result = std::move(r);
    }
    // Comes after the result is stored: a thread that sees done as true through an acquire load
    // also sees the finished result.
    st->done.store(true, std::memory_order_release);
}

}  // namespace update_check
