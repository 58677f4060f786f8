/*
 * Turns match and connection state into markup strings for the versus banner, prompts, the waiting
 * card and the statistics row. The builders only return text; showing it is left to the caller.
 * Names and messages are passed in plain and escaped here, mostly inside the small helpers, so
 * escaping them beforehand would show the entities on screen. One shared statistics record is
 * reachable through net_stats, but net_stats_markup formats whichever record it is given. Optional
 * parts left empty produce no element at all.
 */
#include "ui/overlay/net_overlay.h"

#include <cctype>
#include <cstdio>

#include "ui/doc/doc.h"
#include "ui/tr.h"

namespace ui {

namespace {

// The statistics cells' texts, by their ids (CELL_PING and the rest).
using namespace tr::ids;

// Only the text is escaped; cls goes in as it stands and is meant to be a fixed class name.
std::string div(const char* cls, const std::string& text) {
    return std::string("<div class=\"") + cls + "\">" + html_escape(text) + "</div>";
}

// extra adds a second class after a space, as in "cell bad". Its first character is read to see
// whether it is empty, so it must not be null.
std::string cell(const std::string& text, const char* extra = "") {
    return std::string("<span class=\"cell") + (*extra ? " " : "") + extra + "\">" + html_escape(text) + "</span>";
}

// format must take exactly one double. Results longer than 31 characters are cut by snprintf, not
// written past the buffer.
std::string fixed(const char* format, double v) {
    char b[32];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// The flag is drawn only for a two-letter code, and setting bit 0x20 lowers each letter: "JP"
// becomes flag-jp. The cast to unsigned char is needed because isalpha is undefined for negative
// values. The flag isn't passed through html_escape; the length and letter tests take its place.
std::string side(const char* cls, const std::string& label, const std::string& name, const std::string& flag,
                 const std::string& foot) {
    std::string m = std::string("<div class=\"") + cls + "\">" + div("label", label);
    m += "<div class=\"who\">";
    // The flag sheet's sprite; a code the sheet lacks draws nothing.
    if (flag.size() == 2 && std::isalpha(static_cast<unsigned char>(flag[0])) &&
        std::isalpha(static_cast<unsigned char>(flag[1])))
        m += "<img class=\"flag\" sprite=\"flag-" + std::string{static_cast<char>(flag[0] | 0x20), static_cast<char>(flag[1] | 0x20)} + "\"/>";
    m += "<span class=\"name\">" + html_escape(name) + "</span></div>";
    if (!foot.empty())
        m += div("foot", foot);
    return m + "</div>";
}

}  // namespace

// The record is made on the first call and lives until the program ends, so references to it stay
// valid; reset_net_stats assigns over it in place.
NetStats& net_stats() {
    static NetStats s;
    return s;
}

void reset_net_stats() { net_stats() = NetStats{}; }

std::string vs_banner_markup(const vs_banner& b) {
    std::string m = side("left", b.left_label, b.left_name, b.left_flag, b.left_foot);
    m += "<div class=\"vs\">VS</div>";
    m += side("right", b.right_label, b.right_name, b.right_flag, b.right_foot);
    // relayed only adds a class to this line, so it has no visible trace when the line is empty.
    if (!b.line.empty())
        m += std::string("<div class=\"line") + (b.relayed ? " relayed" : "") + "\">" + html_escape(b.line) +
             "</div>";
    if (!b.sub.empty())
        m += div("sub", b.sub);
    return m;
}

std::string prompt_markup(const std::string& title, const std::string& sub, const std::string& key) {
    std::string m = "<span class=\"title\">" + html_escape(title) + "</span>";
    if (!key.empty())
        m += "<span class=\"key\">" + html_escape(key) + "</span>";
    if (!sub.empty())
        m += "<span class=\"sub\">" + html_escape(sub) + "</span>";
    return m;
}

std::string waiting_card_markup(const std::string& title, const std::string& sub, const std::string& small) {
    std::string m = "<div class=\"spinner\"></div>" + div("title", title);
    if (!sub.empty())
        m += div("sub", sub);
    if (!small.empty())
        m += div("small", small);
    return m;
}

std::string net_stats_markup(const NetStats& s) {
    static const char* const quality[] = {"good", "fair", "poor"};
    std::string m = "<div class=\"row ";
    // Clamps the index into the three class names: -1 is read as good and 7 as poor.
    m += quality[s.quality < 0 ? 0 : s.quality > 2 ? 2 : s.quality];
    m += "\">" + cell(s.name, "name");
    // A watcher sees the score in place of the link figures, which describe a player's own
    // connection.
    if (s.watching) {
        // The watcher's row is named by the same word: said once.
        const std::string watching = tr::str({tr::TITLE_WATCHING});
        if (s.name != watching)
            m += cell(watching);
        if (!s.score.empty())
            m += cell(s.score, "score");
    } else {
        m += cell(tr::format({CELL_PING}, {{"ms", std::to_string(s.ping_ms)}}));
        m += cell(tr::format({CELL_DELAY}, {{"n", std::to_string(s.delay)}}));
        m += cell(tr::format({CELL_RB}, {{"n", std::to_string(s.rollback)}}));
        m += cell(tr::str({s.relayed ? CELL_RELAY : CELL_DIRECT}));
        if (s.interrupted)
            m += cell(tr::str({CELL_INTERRUPTED}), "bad");
    }
    if (s.watchers >= 1)
        m += cell(std::to_string(s.watchers), "watchers");
    if (!s.next_name.empty())
        m += cell(s.next_name, s.next_is_me ? "next me" : "next");
    // 1 marks the other side as behind and 2 this side; any other value adds no cell.
    if (s.behind == 1 || s.behind == 2)
        m += cell(tr::str({s.behind == 1 ? CELL_THEM_BEHIND : CELL_ME_BEHIND}), "bad");
    m += "</div>";
    // The second row needs the details switch and a player's view, so turning details on while
    // watching changes nothing.
    if (s.details && !s.watching) {
        m += "<div class=\"row details\">";
        m += cell(tr::format({CELL_JITTER}, {{"v", fixed("%.0f", s.jitter_ms)}}));
        m += cell(tr::format({CELL_RB_AVG}, {{"v", fixed("%.1f", s.rollback_avg)}}));
        // The plus in the format keeps the sign on positive values, so 1.5 reads as +1.5 and can
        // be told from -1.5 at a glance.
        m += cell(tr::format({CELL_AHEAD}, {{"v", fixed("%+.1f", s.ahead)}}));
        m += cell(tr::format({CELL_FRAME}, {{"v", fixed("%.1f", s.step_ms)}}));
        m += "</div>";
    }
    return m;
}

}  // namespace ui
