// Mesa's software Vulkan driver keeps the code it compiles for a fragment
// shader's texel fetches after the shader is gone (seen with lavapipe:
// 320 bytes and its compiled module per picture drawn). Those blocks are
// the driver's, allocated from inside it; the leak checker is told to
// leave only them out. Allocations of our own never pass through it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvulkan_lvp.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n";
}
