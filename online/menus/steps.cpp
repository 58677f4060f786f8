/*
 * Builds the strip in one pass, each step's state indexing two parallel tables of markup.
 */
#include "online/menus/steps.h"

#include "ui/doc/doc.h"

namespace online_menu {

namespace {

const char* const step_class[4] = {"", " now", " done", " bad"};
const char* const step_dot[4] = {"", "<div class=\"pip\"></div>", "<img src=\"check.bmp\"/>", "\xC3\x97"};

}  // namespace

std::string steps_html(const std::vector<Step>& steps) {
    std::string out = "<div class=\"steps\">";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int s = steps[i].state;
        // Both tables hold four entries, so a step with any other state is dropped, connector
        // included.
        if (s < 0 || s > 3)
            continue;
        // The line takes its look from the earlier step: states 2, 1 give a done line.
        if (i > 0)
            out += steps[i - 1].state == step_done ? "<div class=\"ln done\"></div>" : "<div class=\"ln\"></div>";
        // Only the label is escaped, as the table entries are markup themselves.
        out += std::string("<div class=\"st") + step_class[s] + "\"><div class=\"dot\">" + step_dot[s] +
               "</div><div class=\"lbl\">" + ui::html_escape(steps[i].label) + "</div></div>";
    }
    return out + "</div>";
}

}  // namespace online_menu
