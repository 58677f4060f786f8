#pragma once
// What the two halves of the customise page's markup share within a draw.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/customise/host.h"

namespace customise {

struct View {
    Host& host;
    int selected = -1;
    bool pad = false;
    bool no_items = false;  // item models, but the fighter's lists are all empty
    std::string out;
};

// The panel, the information block and the footer; closes the frame.
void page_html_rest(View& v);
// Escaped, in the current language.
std::string esc_text(uint16_t id);
std::string row_attrs(int row, int selected, std::string_view classes);
std::string stage_name(int32_t stage);  // escaped; "Stage" for a number without one
uint16_t category_text(int32_t cat);
const char* page_fighter_name();
// One colour chip row into v.out; the swatches are `count` colours or -1.
void chip_row(View& v, const std::string& label, int base, int count, bool wide, const int* swatches, bool ready,
              int own_index);
// The Colors or Hair & eyes chip rows; the swatches-ready flag after them.
bool colour_panels(View& v);

}  // namespace customise
