/*
 * Turns codes and locale names into indexes into one table, with lang_auto meaning no match. A
 * choice falls through from VF_LANG to the setting to the locale variables and ends at 0, so
 * callers of choose_language get a valid index.
 */
#include <cstdlib>
#include <string>

#include "ui/tr.h"

namespace tr {

// A language's number is its position here; English must stay first because system_language falls
// back to 0.
const std::array<language_info, language_count> languages{{
    {"en", "English"},
    {"ko", "한국어"},
    {"ja", "日本語"},
    {"zh-Hans", "简体中文"},
    {"zh-Hant", "繁體中文"},
    {"es", "Español"},
    {"pt-BR", "Português (Brasil)"},
    {"fr", "Français"},
    {"ru", "Русский"},
    {"de", "Deutsch"},
    {"it", "Italiano"},
    {"pl", "Polski"},
    {"tr", "Türkçe"},
    {"pseudo", "Pseudo"},
}};

int parse_language(std::string_view code) {
    for (int i = 0; i < language_count; ++i)
        if (code == languages[i].code)
            return i;
    return lang_auto;
}

namespace {

// "ja_JP.UTF-8" -> ja; Chinese by region or script, Portuguese to Brazil's.
int from_locale(std::string_view loc) {
    // Cut before the test, so "C.UTF-8" counts as "C".
    loc = loc.substr(0, loc.find_first_of(".@"));
    if (loc.empty() || loc == "C" || loc == "POSIX")
        return lang_auto;
    std::string_view lang = loc.substr(0, loc.find_first_of("_-"));
    std::string_view rest = lang.size() < loc.size() ? loc.substr(lang.size() + 1) : std::string_view{};
    if (lang == "zh")
        return parse_language(rest == "TW" || rest == "HK" || rest == "MO" || rest == "Hant" ? "zh-Hant" : "zh-Hans");
    // The table has no plain "pt", so pt_PT also lands here.
    if (lang == "pt")
        return parse_language("pt-BR");
    // Keeps a locale from selecting this table entry.
    if (lang == "pseudo")
        return lang_auto;
    return parse_language(lang);
}

}  // namespace

int system_language() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            // The first non-empty variable decides, even unmatched: LC_ALL=C with LANG=de_DE gives
            // English.
            int l = from_locale(v);
            return l == lang_auto ? 0 : l;
        }
    }
    return 0;
}

int choose_language(std::string_view setting) {
    if (const char* env = std::getenv("VF_LANG")) {
        int l = parse_language(env);
        if (l != lang_auto)
            return l;
    }
    int l = parse_language(setting);
    return l != lang_auto ? l : system_language();
}

}  // namespace tr
