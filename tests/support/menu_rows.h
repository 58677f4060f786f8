#pragma once
// A page's rows by label, for the menus' table tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/menu.h"

namespace qv {

inline ui::menu_item& row(ui::menu_page& p, const std::string& label) {
    for (ui::menu_item& it : p.rows)
        if (it.label == label)
            return it;
    ADD_FAILURE() << "no row " << label;
    return p.rows.front();
}

inline std::vector<std::string> labels(const ui::menu_page& p) {
    std::vector<std::string> out;
    for (const ui::menu_item& it : p.rows)
        out.push_back(it.label);
    return out;
}

}  // namespace qv
