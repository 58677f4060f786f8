/*
 * Checks how a refused or missing lobby answer, an HTTP status with its body, becomes the line a
 * player reads. The table pairs answers with a text id and named arguments, and the loop compares
 * both and renders the line. A second test pins the exact wording of two refusals. Expected game
 * titles are looked up in the set table, so they follow it when a title changes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/romset/romset.h"
#include "online/online.h"
#include "online/online_texts.h"

namespace {

// Flattens the named arguments into a map, so the comparison doesn't depend on their order. An
// argument whose id isn't -1 is reported as a failure, since just its literal is kept here.
std::map<std::string, std::string> args_of(const tr::line& l) {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : l.args) {
        EXPECT_EQ(value.id, -1) << name;  // literal arguments only
        out[name] = value.literal;
    }
    return out;
}

// Takes known set names: the pointer from the lookup is dereferenced directly.
std::string title(const char* set) { return find_game_set(set)->title; }

TEST(LobbyErrorLine, EveryRefusal) {
    const std::string ours = "vf4-online-27";
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string our_protocol;
        // Empty when our own set is unknown: a game refusal then names neither game, and a rom
        // refusal falls back to vf4tuned.zip.
        std::string our_game;
        int id;
        // A host version is filtered before it is shown: "vf4-online-28 <b>" loses its space and
        // brackets and becomes vf4-online-28b. When nothing is left, the text without a host
        // version is used.
        std::map<std::string, std::string> args;
    };
    // Named for the limit, not its length: 45 characters go in and 40 are expected back.
    std::string forty(45, 'v');
    // Status 0 is no answer, and the body is then ignored, even one that says full. Otherwise the
    // error member picks the text, and an unknown, missing or non-string one gives LOBBY_PROBLEM
    // with the status. Versions that differ just by +stage get the stage texts; if the bases
    // differ too, both versions are quoted.
    const std::vector<Case> cases = {
        {"no answer", 0, "{\"error\":\"full\"}", ours, "vf4tuned", online_text::ONLINE_DOWN, {}},
        {"full", 409, "{\"error\":\"full\"}", ours, "vf4tuned", online_text::LOBBY_ROOM_FULL, {{"code", "ABCDEF"}}},
        {"no room", 404, "{\"error\":\"no_room\"}", ours, "vf4tuned", online_text::LOBBY_NO_ROOM,
         {{"code", "ABCDEF"}}},
        {"other version of the game", 409, "{\"error\":\"game\",\"host_game\":\"vf4evo\"}", ours, "vf4tuned",
         online_text::LOBBY_OTHER_VERSION, {{"theirs", title("vf4evo")}, {"mine", title("vf4tuned")}}},
        {"ours unknown", 409, "{\"error\":\"game\",\"host_game\":\"vf4evo\"}", ours, "", online_text::LOBBY_OTHER_GAME,
         {}},
        {"theirs unknown", 409, "{\"error\":\"game\",\"host_game\":\"sf2\"}", ours, "vf4", online_text::LOBBY_OTHER_GAME_MINE,
         {{"mine", title("vf4")}}},
        {"theirs missing", 409, "{\"error\":\"game\"}", ours, "vf4", online_text::LOBBY_OTHER_GAME_MINE,
         {{"mine", title("vf4")}}},
        {"stage theirs", 409, "{\"error\":\"version\",\"host_version\":\"vf4-online-27+stage\"}", ours, "vf4",
         online_text::APART_STAGE_THEIRS, {}},
        {"stage mine", 409, "{\"error\":\"version\",\"host_version\":\"vf4-online-27\"}", ours + "+stage", "vf4",
         online_text::APART_STAGE_MINE, {}},
        {"both staged, other base", 409, "{\"error\":\"version\",\"host_version\":\"vf4-online-26+stage\"}",
         ours + "+stage", "vf4", online_text::LOBBY_HOST_VERSION,
         {{"theirs", "vf4-online-26+stage"}, {"mine", ours + "+stage"}}},
        {"other base", 409, "{\"error\":\"version\",\"host_version\":\"vf4-online-28 <b>\"}", ours, "vf4",
         online_text::LOBBY_HOST_VERSION, {{"theirs", "vf4-online-28b"}, {"mine", ours}}},
        {"cut to 40", 409, "{\"error\":\"version\",\"host_version\":\"" + forty + "\"}", ours, "vf4",
         online_text::LOBBY_HOST_VERSION, {{"theirs", std::string(40, 'v')}, {"mine", ours}}},
        {"nothing left", 409, "{\"error\":\"version\",\"host_version\":\"$$ ##\"}", ours, "vf4",
         online_text::LOBBY_HOST_OTHER_VERSION, {{"mine", ours}}},
        {"version not a string", 409, "{\"error\":\"version\",\"host_version\":7}", ours, "vf4",
         online_text::LOBBY_HOST_OTHER_VERSION, {{"mine", ours}}},
        {"rom", 409, "{\"error\":\"rom\"}", ours, "vf4evo", online_text::LOBBY_HOST_OTHER_ROM, {{"zip", "vf4evo.zip"}}},
        {"rom, no set", 409, "{\"error\":\"rom\"}", ours, "", online_text::LOBBY_HOST_OTHER_ROM,
         {{"zip", "vf4tuned.zip"}}},
        {"busy", 429, "{\"error\":\"busy\"}", ours, "vf4", online_text::LOBBY_BUSY, {}},
        {"another error", 400, "{\"error\":\"odd\"}", ours, "vf4", online_text::LOBBY_PROBLEM, {{"status", "400"}}},
        {"error not a string", 400, "{\"error\":1}", ours, "vf4", online_text::LOBBY_PROBLEM, {{"status", "400"}}},
        {"not JSON", 502, "<html>", ours, "vf4", online_text::LOBBY_PROBLEM, {{"status", "502"}}},
        {"503 empty", 503, "", ours, "vf4", online_text::LOBBY_PROBLEM, {{"status", "503"}}},
        {"a 200 refusal", 200, "[]", ours, "vf4", online_text::LOBBY_PROBLEM, {{"status", "200"}}},
    };
    for (const Case& c : cases) {
        // The code goes in every time but comes back as an argument for a full or missing room
        // alone.
        tr::line l = lobby_error_line({c.status, c.body}, "ABCDEF", c.our_protocol, c.our_game);
        EXPECT_EQ(l.id, c.id) << c.what;
        EXPECT_EQ(args_of(l), c.args) << c.what;
        EXPECT_FALSE(tr::render(l, 0).empty()) << c.what;
    }
}

TEST(LobbyErrorLine, RendersTheQuotedText) {
    tr::line l = lobby_error_line({503, ""}, "", "vf4-online-27", "vf4");
    EXPECT_EQ(tr::render(l, 0), "The online service had a problem (503): try again in a moment.");
    l = lobby_error_line({404, "{\"error\":\"no_room\"}"}, "ABCDEF", "vf4-online-27", "vf4");
    EXPECT_EQ(tr::render(l, 0), "There's no room ABCDEF. Check the code, and that the host is still on their Host page.");
}

}  // namespace
