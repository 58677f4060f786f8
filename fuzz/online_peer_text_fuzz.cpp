// Arbitrary bytes as a typed join address and as a peer's refusal text:
// the parser reads nothing past the text and keeps its port in range, the
// mismatch line is a known id or the text itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/online.h"
#include "online/online_texts.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of its own size, so a read past the end shows under the sanitizer.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string host;
    std::int32_t port = 0, why = 0;
    if (parse_join_address(std::string_view(text.data(), text.size()), host, port, why)) {
        check(port >= 1 && port <= 65535);
        check(!host.empty() && host.size() <= text.size());
    } else {
        check(why == online_text::ADDR_NO_BRACKET || why == online_text::ADDR_TYPE_FIRST ||
              why == online_text::ADDR_BAD_PORT);
    }
    (void)is_private_ipv4(text);
    const size_t cut = size ? data[0] % (size + 1) : 0;
    const tr::line l = Online::mismatch_line(text.substr(cut), text.substr(0, cut));
    check(l.id == -1 ? l.literal == text.substr(cut)
                     : (l.id == online_text::APART_STAGE_THEIRS || l.id == online_text::APART_STAGE_MINE));
    return 0;
}
