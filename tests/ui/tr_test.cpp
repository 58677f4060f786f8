/*
 * Checks text lookup, the filling of named values, and the choice of language. Lookups by id use
 * the language last applied, while render takes its language as an argument and leaves the applied
 * one alone. Applied language, replaced texts and environment variables are shared by the process,
 * so the tests put the language and the variables back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/tr.h"

namespace {

// Sets (or clears, with nullptr) an environment variable for one scope.
struct env_var {
    std::string name;
    std::string old;
    bool had;
    env_var(const char* n, const char* v) : name(n) {
        // Copy the old value before changing the variable, since setenv may invalidate the pointer
        // from getenv. The flag had keeps a variable that was set but empty apart from one that
        // was unset.
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (had)
            old = o;
        if (v)
            setenv(n, v, 1);
        else
            unsetenv(n);
    }
    ~env_var() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(Texts, FormatFillsNamedValuesAndKeepsUnknownNames) {
    tr::apply_language(0);
    EXPECT_EQ(tr::format(tr::text{tr::UPD_TOAST}, {{"v", "2.1"}}), "Version 2.1 is out. Get it from the menu.");
    // Values go in as they are, without escaping. An unknown name keeps its braces, and a brace
    // that is never closed is plain text.
    EXPECT_EQ(tr::format_pairs("{a}+{b}={c} {open", {{"a", "<1>"}, {"b", "2"}}), "<1>+2={c} {open");
    EXPECT_EQ(tr::format_pairs("{a}{a}", {{"a", "x"}}), "xx");
}

TEST(Texts, OutOfRangeAndUnlistedIdsAreEmpty) {
    EXPECT_STREQ(tr::cstr(tr::text{0}), "");
    EXPECT_STREQ(tr::cstr(tr::text{497}), "");  // a gap the online texts leave
    EXPECT_STREQ(tr::cstr(tr::text{60000}), "");
    EXPECT_EQ(tr::text{60000}.key(), "");
    EXPECT_EQ(tr::text{tr::M_QUIT}.key(), "M_QUIT");
    EXPECT_EQ(tr::str(tr::text{tr::M_QUIT}), "Quit");
}

TEST(Texts, NestedLinesRenderInTheGivenLanguage) {
    tr::line l = tr::make_line(tr::text{tr::G_WHY_NOT_FOUND},
                               {{"file", tr::make_line(tr::text{tr::UPD_OUT}, {{"v", tr::make_line("3")}})}});
    // The inner line renders first, to "Version 3 is out", and then fills {file} of the outer one.
    EXPECT_EQ(tr::render(l, 0), "Version 3 is out wasn't found.");
    EXPECT_EQ(tr::render(tr::line{}, 0), "");
    EXPECT_EQ(tr::render(tr::make_line("plain {x}"), 0), "plain {x}");
}

TEST(Texts, AnotherLanguageFallsBackToEnglishPerId) {
    int de = tr::parse_language("de");
    tr::set_text(de, tr::text{tr::M_QUIT}, "Beenden");
    EXPECT_EQ(tr::render(tr::make_line(tr::text{tr::M_QUIT}), de), "Beenden");
    // No German text was set for this id here, so the fallback works per text, not per language.
    EXPECT_EQ(tr::render(tr::make_line(tr::text{tr::M_RESUME}), de), "Resume");
    tr::apply_language(de);
    EXPECT_EQ(tr::str(tr::text{tr::M_QUIT}), "Beenden");
    tr::apply_language(0);
    EXPECT_EQ(tr::str(tr::text{tr::M_QUIT}), "Quit");
}

TEST(Languages, TableAndCodes) {
    ASSERT_EQ(tr::languages.size(), 14u);
    EXPECT_STREQ(tr::languages[0].code, "en");
    EXPECT_STREQ(tr::languages[13].code, "pseudo");
    EXPECT_EQ(tr::parse_language("ja"), 2);
    EXPECT_EQ(tr::parse_language("zh-Hant"), 4);
    EXPECT_EQ(tr::parse_language("auto"), tr::lang_auto);
    // An unknown code gives the same value as "auto", so callers cannot tell the two apart.
    EXPECT_EQ(tr::parse_language("xx"), tr::lang_auto);
}

TEST(Languages, ChoiceOrderIsVfLangThenSettingThenSystem) {
    struct Case {
        const char* vf_lang;
        const char* lang;
        const char* setting;
        const char* want;
    };
    // An unknown VF_LANG is skipped, not an error: "bogus" falls through to the setting and then
    // to the system. Regions matter for Chinese, where TW gives zh-Hant and CN zh-Hans, while
    // pt_PT settles for pt-BR.
    const Case cases[] = {
        {"ja", "de_DE.UTF-8", "fr", "ja"},
        {nullptr, "de_DE.UTF-8", "fr", "fr"},
        {nullptr, "de_DE.UTF-8", "auto", "de"},
        {"bogus", "ko_KR.UTF-8", "auto", "ko"},
        {nullptr, "zh_TW.UTF-8", "auto", "zh-Hant"},
        {nullptr, "zh_CN.UTF-8", "auto", "zh-Hans"},
        {nullptr, "pt_PT.UTF-8", "auto", "pt-BR"},
        {nullptr, "C", "auto", "en"},
        {nullptr, nullptr, "auto", "en"},
    };
    for (const Case& c : cases) {
        // LC_ALL and LC_MESSAGES outrank LANG, so they are cleared to keep the machine's own
        // locale out of the result.
        env_var a("VF_LANG", c.vf_lang), b("LANG", c.lang), d("LC_ALL", nullptr), e("LC_MESSAGES", nullptr);
        EXPECT_STREQ(tr::languages[tr::choose_language(c.setting)].code, c.want) << c.lang << " " << c.setting;
    }
}

}  // namespace
