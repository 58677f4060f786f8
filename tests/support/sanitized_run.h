#pragma once
// Under the leak checker the Vulkan drivers are kept out of the front end's
// runs in this process: the loader unloads Mesa's software drivers before
// the check, and their own leaks then cannot be told from ours.
#include <cstdlib>

namespace qv {
#ifdef QV_SANITIZED_RUN
inline const bool vulkan_drivers_hidden = [] {
    setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
    setenv("VK_DRIVER_FILES", "/nonexistent/icd.json", 1);
    return true;
}();
#endif
}  // namespace qv
