/*
 * Checks how the lobby base address is chosen and accepted, and how strings and lists are written
 * as JSON. The base cases set the variable or the setting, ask for the resulting base, and run
 * addresses through the local-host test and the HTTPS check. One case drives an Online object,
 * where taking the base stores it for the addresses built afterwards. The environment is shared by
 * the whole process, so cases that depend on the variable hold a guard that restores it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "online/online.h"
#include "online/online_texts.h"

namespace {

// VF_LOBBY for one case, put back afterwards.
class LobbyVariable {
public:
    explicit LobbyVariable(const char* value) {
        // Copied into a string at once, because the pointer from getenv may go stale with the
        // setenv or unsetenv below.
        if (const char* old = std::getenv("VF_LOBBY"))
            old_ = old, had_ = true;
        // Null means unset, which is a different state from set but empty.
        if (value)
            ::setenv("VF_LOBBY", value, 1);
        else
            ::unsetenv("VF_LOBBY");
    }
    ~LobbyVariable() {
        if (had_)
            ::setenv("VF_LOBBY", old_.c_str(), 1);
        else
            ::unsetenv("VF_LOBBY");
    }

private:
    std::string old_;
    // Tells a variable that was set to empty from one that was not set, which old_ alone can't.
    bool had_ = false;
};

TEST(LobbyBase, VariableTrimmedSettingAsItStands) {
    struct Case {
        const char* variable;
        std::string setting;
        std::string base;
    };
    // This build names no lobby of its own, so the default is empty.
    for (const Case& c : std::vector<Case>{{"https://lobby.test/", "", "https://lobby.test"},
                                           {"https://lobby.test///", "", "https://lobby.test"},
                                           {"https://lobby.test", "", "https://lobby.test"},
                                           {"", "", ""},
                                           {nullptr, "", ""},
                                           {"https://lobby.test/", "https://mine.test/", "https://mine.test/"},
                                           {nullptr, "none", "none"}}) {
        LobbyVariable v(c.variable);
        OnlineSettings s;
        s.lobby = c.setting;
        // A setting wins and keeps its slash, while the variable loses its trailing slashes: three
        // of them after lobby.test give the same base as none.
        EXPECT_EQ(lobby_base_for(s), c.base) << (c.variable ? c.variable : "(unset)") << " " << c.setting;
    }
}

TEST(LobbyBase, LocalAddressesAndChecks) {
    struct Case {
        std::string url;
        bool local;
        int failure;  // 0: the attempt goes on
    };
    for (const Case& c : std::vector<Case>{
             {"http://127.0.0.1:8080", true, 0},
             {"http://127.0.0.1", true, 0},
             {"http://127.0.0.1/v", true, 0},
             {"http://localhost/", true, 0},
             {"http://localhost:1", true, 0},
             {"http://[::1]:9", true, 0},
             {"http://127.0.0.19", false, online_text::LOBBY_NOT_HTTPS},
             {"http://localhostx", false, online_text::LOBBY_NOT_HTTPS},
             {"http://lobby.test", false, online_text::LOBBY_NOT_HTTPS},
             {"HTTPS://lobby.test", false, online_text::LOBBY_NOT_HTTPS},
             {"https://lobby.test", false, 0},
             {"", false, online_text::NO_LOBBY},
         }) {
        EXPECT_EQ(is_local_lobby_url(c.url), c.local) << c.url;
        tr::line error;
        bool ok = check_lobby_base(c.url, error);
        EXPECT_EQ(ok, c.failure == 0) << c.url;
        if (!ok) {
            EXPECT_EQ(error.id, c.failure) << c.url;
            EXPECT_TRUE(error.literal.empty());
            EXPECT_TRUE(error.args.empty());
        }
    }
}

TEST(LobbyBase, AttemptKeepsItsBaseAndBuildsAddresses) {
    LobbyVariable v(nullptr);
    Online o;
    o.settings.lobby = "http://127.0.0.1:5";
    tr::line error;
    ASSERT_TRUE(o.take_lobby_base(error));
    EXPECT_EQ(o.lobby_url("/v1/host"), "http://127.0.0.1:5/v1/host");
    o.settings.lobby.clear();
    // A failed take leaves the base empty instead of keeping the first one.
    EXPECT_FALSE(o.take_lobby_base(error));
    EXPECT_EQ(error.id, online_text::NO_LOBBY);
    EXPECT_EQ(o.lobby_base, "");
}

TEST(LobbyJson, QuotedTextsAndLists) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Bytes below 0x20 become escapes, so a tab is written as 0009, while 0x7f and higher bytes
    // pass unchanged. The explicit lengths keep a zero byte inside the string.
    for (const Case& c : std::vector<Case>{{"", "\"\""},
                                           {"a\tb", "\"a\\u0009b\""},
                                           {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
                                           {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
                                           {std::string("\0", 1), "\"\\u0000\""},
                                           {"\xc3\xa9\xff", "\"\xc3\xa9\xff\""}})
        EXPECT_EQ(json_quote(c.in), c.out) << c.in;
    EXPECT_EQ(json_list({}), "[]");
    EXPECT_EQ(json_list({"a", "b\"", ""}), "[\"a\",\"b\\\"\",\"\"]");
}

}  // namespace
