#pragma once
// Version texts: which count as release versions, how two are ordered
// (numbers, then labels, beta before rc before the plain release), and which
// addresses are release pages of our own repository. ASCII only; no locale.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct version_parts {
    std::vector<std::int64_t> numbers;  // 1 to 4 entries
    std::string suffix;                 // after the first "-" past the numbers, 0 to 40 characters
};

// The repository whose release pages the release check accepts.
inline constexpr std::string_view release_repository = "quorvane";
// The code host's address of the maker's repositories.
inline constexpr std::string_view release_site_prefix = "https://github.com/ombrel/";
// The project's own release feed: the code host's API for the maker's
// repositories, the default of the update_feed setting.
inline constexpr std::string_view release_feed_prefix = "https://api.github.com/repos/ombrel/";

// Reads a release version; out is cleared first.
bool split_version_tags(std::string_view text, version_parts& out);

// Where the pre-release tail ("beta"/"rc" with up to nine digits, after the
// suffix's last "-") starts in the suffix, or -1 when there is none.
int prerelease_tail(std::string_view suffix);

// -1 when a is older than b, 1 when newer, 0 when they are the same version.
int compare_versions(const version_parts& a, const version_parts& b);

// The pieces between the dots, empty pieces included.
std::vector<std::string> split_dots(std::string_view text);

// The text without a leading "v" or "V".
std::string strip_version_prefix(std::string_view text);

// A release page of the named repository on the code host.
bool is_release_url(std::string_view address, std::string_view repository);
