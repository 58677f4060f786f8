// What the sanitizers are told to leave out of Mesa's software Vulkan
// driver, and only of it (allocations and accesses of our own never have
// the driver's frames on their stacks):
// - leaks: it keeps the code it compiles for a fragment shader's texel
//   fetches after the shader is gone (seen with lavapipe: 320 bytes and its
//   compiled module per picture drawn);
// - races: its worker threads hand work over through atomics the thread
//   checker cannot see (reports with nothing but driver frames).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvulkan_lvp.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n";
}

extern "C" const char* __tsan_default_suppressions() {
    return "race:libvulkan_lvp.so\n"
           "race:libgallium\n"
           "race:libLLVM\n"
           "called_from_lib:libvulkan_lvp.so\n";
}
