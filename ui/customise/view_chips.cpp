// The customise page's shared view pieces: key hints, look names, the test
// of the worn choice, earned counts and the colour chip rows.
#include <algorithm>
#include <cstdio>

#include "ui/customise/page.h"
#include "ui/customise/page_texts.h"
#include "ui/customise/view.h"
#include "ui/doc/doc.h"
#include "ui/tr.h"

namespace customise {

// Builds small pieces of markup and answers what is worn or earned, for the rest of the page's
// view to put together. colour_panels asks the host for swatches and has chip_row append one row
// per colour part, or one each for hair and eyes, to View::out. Each chip's cell number must agree
// with put_choice and put_on_cell, because that number is what an edit receives. The worn mark
// comes from is_current_choice, which reads the stored look through current_look.
std::string key_hint(const std::string& key, uint16_t text) {
    return "<div class=\"hint\"><div class=\"key\">" + ui::html_escape(key) + "</div><div>" + esc_text(text) +
           "</div></div>";
}

// The result is not escaped, so callers must do that before using it as markup. An unnamed slot 2
// is shown with the number 3.
std::string look_display_name(const Host& host, int32_t slot) {
    const looks::Profile& p = host.looks->profiles[static_cast<size_t>(profile & 3)];
    const std::string& name = p.slots[static_cast<size_t>(page_fighter())][static_cast<size_t>(slot % 6)].name;
    if (!name.empty())
        return name;
    return tr::format(tr::text{text_id::CU_LOOK_N}, {{"n", std::to_string(slot + 1)}});
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

int earned_count(const Host& host, int32_t place) {
    if (!host.has_items || !host.item_list)
        return 0;
    const unlocks::Fighter* r = page_record(host);
    if (!r)
        return 0;
    int n = 0;
    for (unsigned char item : host.item_list(page_fighter(), place))
        n += unlocks::has_item(*r, item) ? 1 : 0;
    return n;
}

// Cell 0 is answered before the item list is needed, so "none" can be marked without item models.
// A worn item that is missing from the list marks no cell.
bool is_current_choice(const Host& host, int32_t cat, int32_t index) {
    const naomi2::Vf4Look l = current_look(host);
    if (cat >= 0 && cat <= 3) {
        if (index == 0)
            return l.items[cat] == 0;
        if (!host.has_items || !host.item_list)
            return false;
        const std::vector<unsigned char> list = host.item_list(page_fighter(), cat);
        return index <= static_cast<int32_t>(list.size()) && l.items[cat] == list[static_cast<size_t>(index - 1)];
    }
    if (cat == 4) {
        const int32_t part = (index / 21) & 3, c = index % 21;
        if (c == host.colour_count)
            return l.own_rgb[part] != 0;
        return l.own_rgb[part] == 0 && l.colours[part] == c;
    }
    if (cat == 6)
        return ((l.moves >> ((index / 2) & 7)) & 1) == (index % 2);
    // 20 and 3 are tested ahead of the ranges; otherwise 20 would be read as eye choice 4 and 3 as
    // hair choice 3.
    if (index == 20)
        return l.eye_rgb != 0;
    if (index == 3)
        return l.hair_rgb != 0;
    if (index > 15)
        return l.eye_rgb == 0 && l.eyes == index - 16;
    return l.hair_rgb == 0 && l.hair == index;
}

namespace {

std::string swatch_div(uint32_t rgb) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "<div class=\"cu-swatch\" style=\"background-color: #%06X;\"></div>",
                  rgb & 0xFFFFFFu);
    return buf;
}

}  // namespace

void chip_row(View& v, const std::string& label, int base, int count, bool wide, const int* swatches, bool ready,
              int own_index) {
    // Until the swatches are ready nothing is known about the row, so it is not called unused.
    // Once ready, a row whose swatches are all -1 is.
    bool used = !ready;
    for (int i = 0; i < count && !used; ++i)
        used = swatches[i] >= 0;
    std::string& o = v.out;
    o += "<div class=\"cu-chiprow";
    if (wide)
        o += " wide";
    if (count >= 17)
        o += " many";
    if (!used)
        o += " unused";
    o += "\"><div class=\"cu-chiplabel\"><div class=\"cu-chipname\">" + ui::html_escape(label) + "</div>";
    if (!used)
        o += "<div class=\"cu-unused\">" + esc_text(text_id::CU_NO_EFFECT) + "</div>";
    o += "</div><div class=\"cu-chips\">";
    for (int i = 0; i < count; ++i) {
        const bool sw = ready && swatches[i] >= 0;
        std::string classes = "cu-chip";
        if (is_current_choice(v.host, category, base + i))
            classes += " on";
        if (sw)
            classes += " sw";
        o += "<div " + row_attrs(kFirstCell + base + i, v.selected, classes) + ">";
        if (sw)
            o += swatch_div(static_cast<uint32_t>(swatches[i]));
        if (i == 0)
            o += "<div class=\"cu-chipnum cu-asmade\">\u2013</div></div>";
        else
            o += "<div class=\"cu-chipnum\">" + std::to_string(i) + "</div></div>";
    }
    if (own_index >= 0) {
        const naomi2::Vf4Look l = current_look(v.host);
        // own_index 0 to 3 is a colour part, 4 the eyes and 5 the hair. The chip's cell is base +
        // count, which gives 3 for hair and 20 for eyes, the cells put_on_cell looks for.
        const uint32_t own = own_index <= 3 ? l.own_rgb[own_index] : own_index == 4 ? l.eye_rgb : l.hair_rgb;
        std::string classes = "cu-chip cu-custom";
        if (is_current_choice(v.host, category, base + count))
            classes += " on";
        if (own != 0)
            classes += " sw";
        o += "<div " + row_attrs(kFirstCell + base + count, v.selected, classes) + ">";
        if (own != 0)
            o += swatch_div(own);
        o += "<div class=\"cu-chipnum\">#</div></div>";
    }
    o += "</div></div>";
}

bool colour_panels(View& v) {
    Host& host = v.host;
    swatches::Set set;
    // Everything starts at -1, "no swatch", so entries the host leaves alone are not drawn as
    // colours.
    for (auto& part : set.slots)
        for (int& c : part)
            c = -1;
    for (int& c : set.hair)
        c = -1;
    for (int& c : set.eyes)
        c = -1;
    set.provisional = false;
    const bool answer = host.swatches ? host.swatches(page_fighter(), costume, set) : false;
    const int n = std::clamp(host.colour_count, 0, swatches::kMaxChoices);
    if (category == 4) {
        for (int part = 0; part < 4; ++part)
            chip_row(v, tr::format(tr::text{text_id::CU_COLOUR}, {{"n", std::to_string(part + 1)}}), 21 * part, n,
                     false, set.slots[part], answer, host.has_rgb ? part : -1);
        return answer;
    }
    // Hair and eyes wait for a final answer, while the colour parts above already use a
    // provisional one.
    const bool ready = answer && !set.provisional;
    chip_row(v, tr::str(tr::text{text_id::CU_HAIR_COLOR}), 0, 3, true, set.hair, ready,
             host.has_hair_eye_rgb ? 5 : -1);
    chip_row(v, tr::str(tr::text{text_id::CU_EYE_COLOR}), 16, 4, true, set.eyes, ready,
             host.has_hair_eye_rgb ? 4 : -1);
    return ready;
}

}  // namespace customise
