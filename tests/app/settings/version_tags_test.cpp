/*
 * Pins down how version tags are split into numbers and a suffix, how two versions are ordered,
 * and which addresses count as release pages. Most tests walk a table of texts and name the text
 * in the failure message. The comparing tests get their versions through one helper that splits
 * the tag first, so a tag that the splitter refuses fails there as well. The ordering is tested
 * twice: against a list sorted by hand, and for giving opposite answers when its two sides are
 * swapped.
 */
#include "app/settings/version_tags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Splits a tag that is expected to be valid. EXPECT is used since ASSERT can't return from a
// function that gives back a value. After a failure the comparison still runs, on whatever parts
// were filled.
version_parts parts(const std::string& text) {
    version_parts p;
    EXPECT_TRUE(split_version_tags(text, p)) << text;
    return p;
}

TEST(VersionTags, ReleaseVersions) {
    struct Case {
        std::string text;
        std::vector<std::int64_t> numbers;
        std::string suffix;
    };
    // One to four numbers of up to nine digits are taken, with or without one leading v of either
    // case. Leading zeros vanish, so "v01.002" gives 1 and 2. The suffix starts after the first
    // dash and may hold further dashes and dots, up to 40 characters.
    const Case cases[] = {
        {"v1.0.0", {1, 0, 0}, ""},
        {"1.2", {1, 2}, ""},
        {"V1.2", {1, 2}, ""},
        {"v01.002", {1, 2}, ""},
        {"1.2.3.4", {1, 2, 3, 4}, ""},
        {"999999999", {999999999}, ""},
        {"v2.0.0-rc1", {2, 0, 0}, "rc1"},
        {"v1.3-beta2", {1, 3}, "beta2"},
        {"v1.0.0-hotfix.2", {1, 0, 0}, "hotfix.2"},
        {"1-a-b.c-rc", {1}, "a-b.c-rc"},
        {"v1-" + std::string(40, 'a'), {1}, std::string(40, 'a')},
        {"v1.0.0-rc1-12-gdee", {1, 0, 0}, "rc1-12-gdee"},  // three hex digits: not a build description
    };
    for (const Case& c : cases) {
        version_parts p;
        ASSERT_TRUE(split_version_tags(c.text, p)) << c.text;
        EXPECT_EQ(p.numbers, c.numbers) << c.text;
        EXPECT_EQ(p.suffix, c.suffix) << c.text;
    }
}

TEST(VersionTags, RefusedTexts) {
    // Besides malformed numbers this refuses the endings that git describe adds, "-dirty" and a
    // commit count with g and at least four hex digits, because such a build lies between
    // releases. A suffix also can't start with a digit, have an empty piece between dashes, or
    // reach 41 characters.
    const std::string refused[] = {
        "", "v", "V", "1.", "1..2", ".1", "1.2.3.4.5", "1234567890", "v1.0.0-", "v1.0.0-2fix",
        "v1.0.0-rc1-dirty", "v1.0.0-rc1-12-gdeadbee", "v1.0.0-x-12-gABCD", "v1.0.0-rc--1", "v1.0.0_rc1",
        "v1.0.0-rc 1", "v1-" + std::string(41, 'a'), "1." + std::string(63, '1'), "vv1", "-1", "1.2-a/b",
    };
    for (const std::string& t : refused) {
        version_parts p;
        // The parts already hold a number when the call is made. Only the refusal is checked, not
        // what is left in them.
        p.numbers = {9};
        EXPECT_FALSE(split_version_tags(t, p)) << t;
    }
    // This is 41 characters long, so 23 more make 64 and 24 make 65. A suffix of 24 would be fine
    // by itself, which shows that the limit on the whole text is what refuses it.
    const std::string longest = "v123456789.123456789.123456789.123456789-";
    version_parts p;
    EXPECT_TRUE(split_version_tags(longest + std::string(23, 'a'), p));  // 64 characters
    EXPECT_FALSE(split_version_tags(longest + std::string(24, 'a'), p));
}

TEST(VersionTags, PrereleaseTail) {
    // The result is the position where a closing beta or rc begins, or -1 without one: in
    // "hotfix-rc2" it is 7. The word must open the suffix or follow a dash, be in lower case, and
    // have nothing after it but at most nine digits.
    const std::pair<const char*, int> cases[] = {
        {"", -1},          {"rc", 0},           {"rc1", 0},      {"beta", 0},          {"beta123456789", 0},
        {"beta1234567890", -1}, {"rc123456789", 0}, {"rc1234567890", -1}, {"RC1", -1}, {"hotfix.2", -1},
        {"hotfix-rc2", 7}, {"a-b-beta3", 4},    {"rc1-hotfix", -1}, {"rcx", -1},       {"betarc", -1},
    };
    for (const auto& [suffix, want] : cases)
        EXPECT_EQ(prerelease_tail(suffix), want) << suffix;
}

// Oldest first; each entry is newer than the one before it.
// Labels compare byte-wise, so upper case comes before lower case.
const char* const ordered[] = {
    "v0.9",          "v1.0.0-RC1",    "v1.0.0-alpha",  "v1.0.0-alpha.1", "v1.0.0-alpha.beta-rc1",
    "v1.0.0-alpha.beta", "v1.0.0-b",  "v1.0.0-hotfix.2", "v1.0.0-hotfix.10", "v1.0.0-beta",
    "v1.0.0-beta2",  "v1.0.0-rc1",    "v1.0.0-rc2",     "v1.0.0-rc10",       "v1.0.0",
    "v1.0.1-rc1",    "v1.0.1",        "v1.2",           "v1.10",             "v2",
};

// Compares each of the 20 entries with all of them, itself included. The list holds the less
// obvious rules: hotfix.2 comes before hotfix.10 because numeric pieces compare as numbers, a
// closing beta or rc ranks above other labels, and the plain v1.0.0 is newer than all its suffixed
// forms.
TEST(VersionTags, OrderOfATable) {
    for (std::size_t i = 0; i < std::size(ordered); ++i)
        for (std::size_t j = 0; j < std::size(ordered); ++j) {
            // The position in the list is the expected order, so a new entry must go exactly where
            // it belongs and must not equal a neighbour.
            int want = i < j ? -1 : i > j ? 1 : 0;
            EXPECT_EQ(compare_versions(parts(ordered[i]), parts(ordered[j])), want)
                << ordered[i] << " vs " << ordered[j];
        }
}

TEST(VersionTags, CompareIsAntisymmetric) {
    // These include pairs that are equal or nearly so, such as 1 and 1.0, which can't go into the
    // strictly rising list above.
    const char* const extra[] = {"1", "1.0", "1.0.0.0", "v1.0.0-rc", "v1.0.0-rc0", "v1.0.0-beta0", "v1-a.1",
                                 "v1-a.01", "v1-a1", "v1-a", "v1-a.b.c", "v1-a-rc", "v1-a-beta9", "v1-a-b"};
    std::vector<version_parts> all;
    for (const char* t : ordered)
        all.push_back(parts(t));
    for (const char* t : extra)
        all.push_back(parts(t));
    // Each version also meets itself here, and there only 0 equals its own negative.
    for (const version_parts& a : all)
        for (const version_parts& b : all)
            EXPECT_EQ(compare_versions(a, b), -compare_versions(b, a)) << a.suffix << " / " << b.suffix;
}

TEST(VersionTags, EqualVersions) {
    // What is left out counts as zero: "1.2" equals "v1.2.0", and rc equals rc0. Leading zeros in
    // a dotted label don't matter either.
    const std::pair<const char*, const char*> same[] = {
        {"v1.0.0-rc", "v1.0.0-rc0"}, {"1.2", "v1.2.0"}, {"v1.0.0-beta", "1.0.0.0-beta0"}, {"v1-a.1", "v1-a.01"}};
    for (const auto& [a, b] : same) {
        EXPECT_EQ(compare_versions(parts(a), parts(b)), 0) << a << " " << b;
        EXPECT_EQ(compare_versions(parts(a), parts(a)), 0) << a;
    }
}

TEST(VersionTags, SplitDotsAndPrefix) {
    // Empty pieces are kept, also at the end, and an empty text gives one empty piece and not an
    // empty list.
    EXPECT_EQ(split_dots("a..b."), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(split_dots(""), (std::vector<std::string>{""}));
    EXPECT_EQ(strip_version_prefix("v1.2"), "1.2");
    EXPECT_EQ(strip_version_prefix("V1"), "1");
    EXPECT_EQ(strip_version_prefix("1.2"), "1.2");
    EXPECT_EQ(strip_version_prefix(""), "");
}

TEST(VersionTags, ReleaseUrls) {
    const std::string site(release_site_prefix);
    // An address passes only with https, the right site and repository, and at least one piece
    // after releases. Dot pieces, empty pieces, queries and fragments are refused, and one piece
    // may have at most 100 characters. The http row swaps the five letters of https for four and
    // leaves the rest as it was.
    const std::pair<std::string, bool> cases[] = {
        {site + "quorvane/releases/tag/v1.0.1", true},
        {site + "quorvane/releases/v1.0.1", true},
        {site + "quorvane/releases/tag/v1.0.1_x+y", true},
        {site + "quorvane/releases/", false},
        {site + "quorvane/releases", false},
        {site + "other/releases/tag/v1.0.1", false},
        {site + "quorvane/issues/tag/v1.0.1", false},
        {"https://example.com/ombrel/quorvane/releases/tag/v1", false},
        {"http" + site.substr(5) + "quorvane/releases/tag/v1", false},
        {site + "quorvane/releases/../v1", false},
        {site + "quorvane/releases/./v1", false},
        {site + "quorvane/releases/tag/v1?x=1", false},
        {site + "quorvane/releases/tag/v1#top", false},
        {site + "quorvane/releases//v1", false},
        {site + "quorvane/releases/" + std::string(100, 'a'), true},
        {site + "quorvane/releases/" + std::string(101, 'a'), false},
    };
    for (const auto& [url, want] : cases)
        EXPECT_EQ(is_release_url(url, release_repository), want) << url;

    std::string exact = site + "quorvane/releases/tag/";
    exact += std::string(300 - exact.size(), 'a');
    ASSERT_EQ(exact.size(), 300u);
    EXPECT_FALSE(is_release_url(exact, release_repository));  // last piece over 100 characters
    // Reaches 300 characters while keeping each piece short. The loop adds 51 at a time and stops
    // with at most 50 to go, so the closing run of c makes the last piece no longer than 100.
    std::string long_ok = site + "quorvane/releases";
    while (long_ok.size() + 51 <= 300)
        long_ok += "/" + std::string(50, 'b');
    long_ok += std::string(300 - long_ok.size(), 'c');
    ASSERT_EQ(long_ok.size(), 300u);
    EXPECT_TRUE(is_release_url(long_ok, release_repository));
    // One more character makes 301, which is over the limit for the whole address.
    EXPECT_FALSE(is_release_url(long_ok + "c", release_repository));
    // Without a repository name any repository's release pages pass.
    EXPECT_TRUE(is_release_url(site + "other/releases/tag/v1", ""));
}

}  // namespace
