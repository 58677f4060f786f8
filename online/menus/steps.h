#pragma once
// The progress strip of the online screens: a dot and a label per step,
// joined by connector lines.
#include <string>
#include <vector>

namespace online_menu {

struct Step {
    std::string label;  // in the current language, not yet escaped
    int state = 0;      // one of the values below
};

inline constexpr int step_pending = 0;
inline constexpr int step_now = 1;
inline constexpr int step_done = 2;
inline constexpr int step_bad = 3;

// The strip's markup; a connector before a step is "done" when the step
// before it is.
std::string steps_html(const std::vector<Step>& steps);

}  // namespace online_menu
