// The message for a lobby answer that refused a request.
#include "app/json/json.h"
#include "board/romset/romset.h"
#include "online/online.h"
#include "online/online_texts.h"

namespace {

tr::line lit(std::string text) { return tr::make_line(std::move(text)); }

tr::line with(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args = {}) {
    return tr::make_line(tr::text{id}, std::move(args));
}

// Cuts at the first '+', so "1.2+stage" gives "1.2". Without a '+', find returns npos and substr
// keeps the whole tag.
std::string_view tag_base(std::string_view tag) { return tag.substr(0, tag.find('+')); }

bool has_stage(std::string_view tag) { return tag.find("+stage") != std::string_view::npos; }

// Only what a version tag is made of; the lobby's text is not trusted.
std::string version_letters(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Plain ASCII comparisons give the same result in every locale and drop bytes above 127:
        // "v1 <b>" becomes "v1b".
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '-' || c == '.' || c == '_';
        if (ok)
            out.push_back(c);
    }
    return out;
}

tr::line game_refusal(const json::value& answer, const std::string& our_game) {
    const GameSet* mine = find_game_set(our_game);
    const GameSet* theirs = find_game_set(answer.member("host_game").text());
    // Without our own set neither title is shown, and without theirs just ours is. Past both tests
    // the two pointers can be followed.
    if (!mine)
        return with(online_text::LOBBY_OTHER_GAME);
    if (!theirs)
        return with(online_text::LOBBY_OTHER_GAME_MINE, {{"mine", lit(mine->title)}});
    return with(online_text::LOBBY_OTHER_VERSION, {{"theirs", lit(theirs->title)}, {"mine", lit(mine->title)}});
}

tr::line version_refusal(const json::value& answer, const std::string& our_protocol) {
    std::string theirs = answer.member("host_version").text();
    // The same base with a different +stage mark gets its own line, named after the side that has
    // the mark: "1.2+stage" against our "1.2" picks APART_STAGE_THEIRS. If both or neither have
    // it, the general lines below are used.
    if (tag_base(theirs) == tag_base(our_protocol) && has_stage(theirs) != has_stage(our_protocol))
        return with(has_stage(theirs) ? online_text::APART_STAGE_THEIRS : online_text::APART_STAGE_MINE);
    std::string shown = version_letters(theirs);
    if (shown.empty())
        return with(online_text::LOBBY_HOST_OTHER_VERSION, {{"mine", lit(our_protocol)}});
    // The lobby decides how long this text is, so it is cut to fit a message. After
    // version_letters each character is one byte, so the cut can't split one.
    if (shown.size() > 40)
        shown.resize(40);
    return with(online_text::LOBBY_HOST_VERSION, {{"theirs", lit(shown)}, {"mine", lit(our_protocol)}});
}

}  // namespace

tr::line lobby_error_line(const HttpAnswer& answer, const std::string& code, const std::string& our_protocol,
                          const std::string& our_game) {
    // Status 0 means no HTTP answer came, so there is no body to read.
    if (answer.status == 0)
        return with(online_text::ONLINE_DOWN);
    json::value v;
    // The body's error word picks the line, whatever the status is. A body that isn't JSON, has no
    // error string or has a word not listed here falls through to the plain status line, so a 500
    // with an HTML page shows "500".
    if (json::parse(answer.body, v) && v.member("error").kind == json::kind_string) {
        const std::string& kind = v.member("error").str;
        if (kind == "full")
            return with(online_text::LOBBY_ROOM_FULL, {{"code", lit(code)}});
        if (kind == "no_room")
            return with(online_text::LOBBY_NO_ROOM, {{"code", lit(code)}});
        if (kind == "game")
            return game_refusal(v, our_game);
        if (kind == "version")
            return version_refusal(v, our_protocol);
        if (kind == "rom")
            return with(online_text::LOBBY_HOST_OTHER_ROM,
                        {{"zip", lit((our_game.empty() ? std::string("vf4tuned") : our_game) + ".zip")}});
        if (kind == "busy")
            return with(online_text::LOBBY_BUSY);
    }
    return with(online_text::LOBBY_PROBLEM, {{"status", lit(std::to_string(answer.status))}});
}
