// The release feed's answer as the release check gets it: a status and a
// body from the in-process lobby, through the check's own fetch (with its
// 1 MiB cap), judged against this build's version. A newer release is a
// release version on a release page of the repository, newer than this
// build; the versions in the answer order consistently (each the same as
// itself, the order turned round when the two are swapped, and three in a
// row in order).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/json/json.h"
#include "app/settings/version_tags.h"
#include "app/update/update_check.h"
#include "fuzz/fake_lobby.h"

namespace {

using namespace update_check;

void check(bool ok) {
    if (!ok)
        std::abort();
}

const char* const builds[] = {"1.0.0", "v1.2.0", "1.2.0-beta3", "2.0-rc1", "0.9.1", "1.0.0-2-gabcdef1",
                              "",      "dev",    "1.0.0-test.2", "9.9.9.9"};
const long statuses[] = {200, 200, 200, 200, 0, 304, 403, 404, 429, 500};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_lobby::install();
    if (size < 2)
        return 0;
    const std::string version = builds[data[0] % 10];
    const std::string repository = data[0] & 0x80 ? "" : std::string(release_repository);
    const long status = statuses[data[1] % 10];
    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);

    fuzz_lobby::clear();
    if (status != 0)
        fuzz_lobby::serve("/releases", status, body, data[1] >> 4);
    auto st = std::make_shared<checker::state>();
    run_update_check(st, std::string(release_feed_prefix) + "quorvane/releases?per_page=10", "Quorvane", version,
                     repository, fuzz_lobby::table());
    check(st->done.load());
    const Result r = st->result;
    check(!r.message.empty());
    if (body.size() <= answer_cap) {
        const Result j = judge_answer(status, body, version, repository);
        check(status == 0 || (j.kind == r.kind && j.tag == r.tag && j.url == r.url && j.message == r.message));
    } else {
        check(r.kind == failed);
    }
    version_parts own;
    const bool own_reads = split_version_tags(version, own);
    if (r.kind == failed) {
        check(r.tag.empty() && r.url.empty());
    } else {
        check(r.kind == newer || r.kind == up_to_date);
        version_parts tag;
        check(split_version_tags(r.tag, tag));
        check(is_release_url(r.url, repository));
        if (r.kind == newer)
            check(own_reads && compare_versions(tag, own) > 0);
        else if (own_reads)
            check(compare_versions(tag, own) <= 0);
    }

    // The order of the versions the answer names.
    json::value v;
    if (body.size() > answer_cap || !json::parse(body, v))
        return 0;
    std::vector<version_parts> tags;
    if (own_reads)
        tags.push_back(own);
    auto consider = [&](const json::value& c) {
        version_parts p;
        if (tags.size() < 8 && split_version_tags(c.member("tag_name").text(), p))
            tags.push_back(p);
        is_release_url(c.member("html_url").text(), repository);
    };
    if (v.kind == json::kind_object)
        consider(v);
    for (const json::value& c : v.items)
        consider(c);
    for (const version_parts& a : tags) {
        check(compare_versions(a, a) == 0);
        for (const version_parts& b : tags) {
            const int ab = compare_versions(a, b);
            check(ab == -compare_versions(b, a));
            for (const version_parts& c : tags)
                if (ab <= 0 && compare_versions(b, c) <= 0)
                    check(compare_versions(a, c) <= 0);
        }
    }
    return 0;
}
