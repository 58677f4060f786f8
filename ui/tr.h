#pragma once
// The user-visible texts by id, in the chosen language. English is built in;
// another language overrides texts one id at a time and falls back to English
// for every id it lacks. Main thread only.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The ids by key (tr::M_QUIT, also tr::ids::M_QUIT), made at build time from
// tools/texts.list.
#include "ui/text_ids.h"

namespace tr {

constexpr int max_id = 1499;

// A text's id; 0 and ids without a text give "".
struct text {
    std::uint16_t id = 0;
    const char* c_str() const;
    std::string_view key() const;
};

using pairs = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// In the current language.
std::string str(text t);
const char* cstr(text t);
const char* english(text t);
// "{name}" replaced by its value; an unknown name stays as it is.
std::string format(text t, pairs args);
// The same on a given text; values go in as they are (no escaping).
std::string format_pairs(std::string_view given, pairs args);

// A text to be put in words later, in whatever language is current then:
// a text id (or -1 with a literal) with named arguments that are lines too.
struct line {
    int id = -1;
    std::string literal;
    std::vector<std::pair<std::string, line>> args;
    // Written out: clang cannot check the implicit ones of this recursive type.
    line() {}
    line(int i, std::string lit, std::vector<std::pair<std::string, line>> a)
        : id(i), literal(std::move(lit)), args(std::move(a)) {}
};
line make_line(text t, std::vector<std::pair<std::string, line>> args = {});
line make_line(std::string literal);
// In the given language (0 is English); an empty line gives "".
std::string render(const line& l, int language);

// The fourteen languages, English first.
struct language_info {
    const char* code;
    const char* name;  // in its own words
};
constexpr int language_count = 14;
extern const std::array<language_info, language_count> languages;
constexpr int lang_auto = -1;

// The language of a code ("ja", "zh-Hans"), or lang_auto for "auto" and anything unknown.
int parse_language(std::string_view code);
// From LC_ALL, LC_MESSAGES, LANG ("ja_JP.UTF-8"); English when none matches.
int system_language();
// VF_LANG, then the setting, then the system's.
int choose_language(std::string_view setting);
// The current language for str, cstr and format.
void apply_language(int language);
int current_language();
// A translation's text for one id; ids left out stay English.
void set_text(int language, text t, std::string value);

}  // namespace tr
