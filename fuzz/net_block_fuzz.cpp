// Boot blocks from a peer: the reader accepts only whole blocks whose
// texts lie inside them. The input is spread over a full-size block so
// that the tail is reached.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/vf4/boot_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // First byte: whether to prefix a plain block; the rest is the tail or the whole.
    std::vector<uint8_t> block;
    if (data[0] & 1) {
        block.assign(vf4net::kBlockBytes, 0);
        std::memcpy(block.data(), "VF4B", 4);
    }
    block.insert(block.end(), data + 1, data + size);
    const auto r = vf4net::read_boot_block(block.data(), block.size());
    if (r) {
        if (block.size() < vf4net::kBlockBytes) std::abort();
        if (r->texts[0].size() + r->texts[1].size() + (r->has_tail ? 5 : 0) > block.size() - vf4net::kBlockBytes)
            std::abort();
    }
    std::vector<uint8_t> copy = block;
    vf4net::apply_flags(std::string(reinterpret_cast<const char*>(data), size), copy, data[0] & 2, data[0] >> 4);
    if (copy.size() != block.size()) std::abort();
    return 0;
}
