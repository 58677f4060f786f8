// The flag beside a player's name: a sprite of the flag sheet for each of
// the codes the sheet holds.
#include <cstring>

#include "online/menus/online_page.h"

namespace online_menu {

// Two lowercase letters per code, one space between codes and none after the last. The literals
// join into one string, so each line but the last needs its closing space; without it the search
// would fall out of step.
const char* const flag_codes =
    "ad ae af ag ai al am ao aq ar as at au aw ax az "
    "ba bb bd be bf bg bh bi bj bl bm bn bo bq br bs bt bv bw by bz "
    "ca cc cd cf cg ch ci ck cl cm cn co cp cr cu cv cw cx cy cz "
    "de dg dj dk dm do dz "
    "ec ee eg eh er es et eu "
    "fi fj fk fm fo fr "
    "ga gb gd ge gf gg gh gi gl gm gn gp gq gr gs gt gu gw gy "
    "hk hm hn hr ht hu "
    "ic id ie il im in io iq ir is it "
    "je jm jo jp "
    "ke kg kh ki km kn kp kr kw ky kz "
    "la lb lc li lk lr ls lt lu lv ly "
    "ma mc md me mf mg mh mk ml mm mn mo mp mq mr ms mt mu mv mw mx my mz "
    "na nc ne nf ng ni nl no np nr nu nz "
    "om "
    "pa pc pe pf pg ph pk pl pm pn pr ps pt pw py "
    "qa "
    "re ro rs ru rw "
    "sa sb sc sd se sg sh si sj sk sl sm sn so sr ss st sv sx sy sz "
    "tc td tf tg th tj tk tl tm tn to tr tt tv tw tz "
    "ua ug um un us uy uz "
    "va vc ve vg vi vn vu "
    "wf ws "
    "xk xx "
    "ye yt "
    "za zm zw";

// A code of another length, or one not on the sheet, gives an empty string, so the caller shows no
// flag.
std::string flag_html(std::string_view code, std::string_view classes) {
    if (code.size() != 2)
        return {};
    // Setting bit 0x20 lowers an ASCII letter: J is 0x4A and becomes 0x6A, j.
    const char pair[2] = {static_cast<char>(code[0] | 0x20), static_cast<char>(code[1] | 0x20)};
    // Steps over a code and its space; after the last code, two characters lead to the terminator.
    for (const char* at = flag_codes; *at; at += at[2] ? 3 : 2)
        if (at[0] == pair[0] && at[1] == pair[1])
            return "<img class=\"" + std::string(classes) + "\" sprite=\"flag-" + std::string(pair, 2) + "\"/>";
    return {};
}

}  // namespace online_menu
