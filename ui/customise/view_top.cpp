// The customise page's markup, first half: the frame, picture, stage,
// camera hints, title, fighter, profile, look slots, costume and category
// tabs. Built whole on every draw.
#include <string>

#include "ui/customise/page.h"
#include "ui/customise/page_texts.h"
#include "ui/customise/view.h"
#include "ui/doc/doc.h"
#include "ui/tr.h"

namespace customise {

namespace {

// Indexed by stage number, 0 to 23. A 0 entry is a number without a name, for which stage_name
// shows the general stage label. The zeros have to keep their places, or numbers 11 and 16 to 23
// would point at the wrong names.
constexpr uint16_t kStageNames[24] = {
    text_id::STAGE_ROM, text_id::STAGE_NYC, text_id::STAGE_CAS, text_id::STAGE_SUI, text_id::STAGE_YAM,
    text_id::STAGE_UMI, 0, 0, 0, 0, 0, text_id::C_DURAL_STAGE, 0, 0, 0, 0,
    text_id::STAGE_DJO, text_id::STAGE_GDN, text_id::STAGE_VIP, text_id::STAGE_HBR, text_id::STAGE_CAV,
    text_id::STAGE_NOH, text_id::STAGE_ARE, text_id::STAGE_BAN};

// Indexed by category number, the same number that sets the tab's row, so the order here is the
// order of the tabs.
constexpr uint16_t kCategoryTexts[7] = {tr::CU_HEAD, tr::CU_FACE, tr::CU_UPPER, tr::CU_LOWER,
                                        text_id::CU_COLOURS, text_id::CU_HAIR_EYES, tr::CU_MOVES};

}  // namespace

std::string stage_name(int32_t stage) {
    // The unsigned cast lets one comparison turn away both ends: -1 becomes 4294967295 and fails,
    // as 24 does. The bound has to follow the size of kStageNames.
    const uint16_t id = static_cast<uint32_t>(stage) <= 23 ? kStageNames[stage] : 0;
    return esc_text(id ? id : uint16_t{text_id::CU_STAGE});
}

uint16_t category_text(int32_t cat) { return cat >= 0 && cat <= 6 ? kCategoryTexts[cat] : uint16_t{text_id::CU_STAGE}; }

// Escapes after translating, so the result can be joined straight into markup.
std::string esc_text(uint16_t id) { return ui::html_escape(tr::str(tr::text{id})); }

std::string row_attrs(int row, int selected, std::string_view classes) {
    return ui::menu_row_html(row, selected, classes);
}

const char* page_fighter_name() { return unlocks::fighter_name(page_fighter()); }

// Appends to one string from top to bottom and may change the shared category on the way, so a
// draw is not free of side effects. The outer cu div is still open when page_html_rest takes over.
std::string page_html(Host& host, int selected, bool pad) {
    View v{host, selected, pad, false, {}};
    const int32_t n = category_count(host);
    const naomi2::Vf4Look look = current_look(host);
    const unlocks::Fighter* record = page_record(host);
    const bool locked = vf1_locked(host);
    // Only the low bit of vf1_model counts: 3 is in use, 2 is not. A locked model is never in use,
    // so its tab below can't be both on and locked.
    const bool in_use = host.has_vf1 && (look.vf1_model & 1) && !locked;
    // 1. The category the rest of the page and the actions see.
    if (category < 0 || category >= n || (category != 6 && in_use))
        category = host.has_moves ? 6 : 0;

    // An alias of v.out, not a copy: page_html_rest goes on writing to the same string.
    std::string& o = v.out;
    o.reserve(24 * 1024);
    o += "<div class=\"cu\">";
    // 3. The picture.
    o += "<div class=\"cu-pic\" id=\"picture\">";
    // A host without the callback is treated as state 3, which shows the no-preview text. States
    // other than 0 and 3 leave the picture div empty.
    const int state = host.preview_state ? host.preview_state() : 3;
    if (state == 0 || state == 3)
        o += "<div class=\"cu-wait\">" + esc_text(state == 0 ? text_id::CU_GETTING_READY : text_id::CU_NO_PREVIEW) +
             "</div>";
    o += "</div><div class=\"cu-fade\"></div>";
    // 4. The stage.
    if (!host.stages.empty()) {
        // The current stage may be absent from the host's list; the tab then shows the general
        // label instead of a name.
        bool listed = false;
        for (int32_t s : host.stages)
            listed = listed || s == host.stage;
        o += "<div class=\"cu-stage\"><div class=\"key\">";
        o += pad ? "View" : "Tab";
        o += "</div><div class=\"cu-label\">" + esc_text(text_id::CU_STAGE) + "</div><div " +
             row_attrs(kStageRow, selected, "cu-tab stage") + "><span class=\"tri back\"></span>" +
             (listed ? stage_name(host.stage) : esc_text(text_id::CU_STAGE)) + "<span class=\"tri\"></span></div></div>";
    }
    // 5. The camera hints.
    o += "<div class=\"cu-camhints\">";
    if (pad)
        o += key_hint("RS", text_id::HINT_ROTATE) + key_hint("LT/RT", text_id::HINT_ZOOM) +
             key_hint("R3", text_id::HINT_RESET);
    else
        o += key_hint("A/D", text_id::HINT_ROTATE) + key_hint("W/S", text_id::HINT_ZOOM) +
             key_hint("U/M", text_id::HINT_PAN) + key_hint("Home", text_id::HINT_RESET);
    o += "</div>";
    // 6. The title.
    o += "<div class=\"cu-title\">" + esc_text(text_id::G_CUSTOMISE) + "</div>";
    // 7. The fighter.
    o += "<div class=\"cu-fighter\"><div class=\"key\">";
    o += pad ? "LB" : "Q";
    o += "</div><div " + row_attrs(9, selected, "cu-arrow back") + "></div><div class=\"cu-name\">" +
         ui::html_escape(page_fighter_name()) + "</div><div " + row_attrs(10, selected, "cu-arrow") +
         "></div><div class=\"key\">";
    o += pad ? "RB" : "E";
    o += "</div>";
    if (record)
        o += "<div class=\"cu-rank\">" +
             ui::html_escape(unlocks::rank_name(unlocks::rank_from_points(record->points))) + "</div>";
    o += "</div>";
    // 8. The profile.
    const looks::Profile& prof = host.looks->profiles[static_cast<size_t>(profile & 3)];
    o += "<div class=\"cu-prof\"><div class=\"cu-label\">" + esc_text(tr::CU_PROFILE) + "</div><div " +
         row_attrs(11, selected, "cu-tab prof") + "><span class=\"tri back\"></span>" + ui::html_escape(prof.name) +
         "<span class=\"tri\"></span></div></div>";
    // 9. The look slots.
    const size_t f = static_cast<size_t>(page_fighter());
    const int active = prof.active[f];
    o += "<div class=\"cu-slots\"><div class=\"cu-label\">" + esc_text(text_id::CU_LOOK) + "</div>";
    for (int s = 0; s < 6; ++s) {
        const looks::Slot& slot = prof.slots[f][static_cast<size_t>(s)];
        std::string classes = "cu-slot";
        if (s == active)
            classes += " on";
        // A slot counts as used once it has a name or its look differs from a default one, so a
        // named slot with the default look is still marked.
        if (!slot.name.empty() || !looks::look_equal(slot.look, naomi2::Vf4Look{}))
            classes += " used";
        // Slots count from 0 but show from 1: slot 0 is row 12 and reads 1, slot 5 is row 17 and
        // reads 6. Row 18 is the options tab, so a seventh slot would collide with it.
        o += "<div " + row_attrs(12 + s, selected, classes) + ">" + std::to_string(s + 1) + "</div>";
    }
    o += "<div " + row_attrs(18, selected, "cu-tab opts") + ">" + esc_text(text_id::CU_OPTIONS) + "</div>";
    o += "<div class=\"cu-slotname\">" + ui::html_escape(look_display_name(host, active)) + "</div></div>";
    // 10. The costume.
    o += "<div class=\"cu-costume\"><div class=\"cu-label\">" + esc_text(text_id::CU_COSTUME) + "</div>";
    o += "<div " + row_attrs(0, selected, costume == 0 ? "cu-tab on" : "cu-tab") + ">" + esc_text(text_id::CU_TYPE_A) +
         "</div>";
    o += "<div " + row_attrs(1, selected, costume != 0 ? "cu-tab on" : "cu-tab") + ">" + esc_text(text_id::CU_TYPE_B) +
         "</div>";
    if (host.has_vf1) {
        std::string classes = "cu-tab vf1";
        if (in_use)
            classes += " on";
        if (locked)
            classes += " locked";
        o += "<div " + row_attrs(kVf1Row, selected, classes) + ">" + esc_text(tr::CU_VF1) + "</div>";
    }
    o += "</div>";
    // 11. Item lists, all four empty: the fighter's are not known yet.
    v.no_items = false;
    if (host.has_items && host.item_list) {
        v.no_items = true;
        for (int p = 0; p < 4 && v.no_items; ++p)
            v.no_items = host.item_list(page_fighter(), p).empty();
    }
    // 12. The category tabs.
    o += "<div class=\"cu-cats\">";
    // Earned counts appear only while items_open is false and a record exists: 12 earned of 40
    // reads 12/40, otherwise just 40.
    const bool counted = !items_open(host) && record;
    for (int c = 0; c < n; ++c) {
        // With that model in use, only the moves tab can remain.
        if (in_use && c <= 5)
            continue;
        std::string classes = "cu-cat";
        if (c == category)
            classes += " on";
        std::string count;
        if (c <= 3) {
            if (!host.has_items) {
                classes += " none";
                count = "-";
            } else if (v.no_items) {
                // All four lists empty means not known yet, so a 0 would mislead.
                count = "\u2026";
            } else {
                const std::string all = std::to_string(host.item_list(page_fighter(), c).size());
                count = counted ? std::to_string(earned_count(host, c)) + "/" + all : all;
            }
        } else {
            count = c == 4 ? "4" : "2";
        }
        // Rows 0 and 1 are the costumes, so tabs start at 2. Category 6 lands on row 8, the last
        // one before the arrow at row 9.
        o += "<div " + row_attrs(2 + c, selected, classes) + "><div class=\"cu-catname\">" +
             esc_text(category_text(c)) + "</div><div class=\"cu-count\">" + count + "</div></div>";
    }
    o += "</div>";
    page_html_rest(v);
    // v.out is a member, which a plain return would copy; the move hands over its buffer.
    return std::move(v.out);
}

}  // namespace customise
