// An identity text from a peer (up to 1,000 bytes): decoding never fails
// and keeps every field within its limits; share codes that decode
// encode back to a code that decodes to the same look.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "net/vf4/adapter.h"
#include "net/vf4/identity.h"
#include "net/vf4/look_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000) size = 1000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vf4net::DecodedIdentity d;
    vf4net::decode_identity(text, d, size % 2 == 0);
    if (d.name.size() > 48 || d.card.record.card_name.size() > 20 || d.card.record.team_name.size() > 20 ||
        d.card.titles.comment.size() > 24 || d.card.record.emblem < 0 || d.card.record.emblem > 174)
        std::abort();
    for (const auto& r : d.records)
        if (r.rank < 0 || r.rank > 30 || r.wins > 999999 || r.losses > 999999) std::abort();
    const int code = vf4net::card_text_code(text);
    if (code < -1 || code > 35) std::abort();
    int f = -1;
    naomi2::Vf4Look l;
    if (vf4net::look_code_decode(text, f, l)) {
        int g = -1;
        naomi2::Vf4Look m;
        if (!vf4net::look_code_decode(vf4net::look_code_encode(f, l), g, m) || g != f ||
            std::memcmp(l.items, m.items, 4) != 0)
            std::abort();
    }
    // What decodes encodes again without passing the session's limit.
    const std::string again = vf4net::identity_text(d.name, d.looks, d.records, d.screen_shape, &d.card, true, 3);
    if (again.size() > vf4net::kLongIdentity) std::abort();
    // Both sides' looks and cards from the text, as begin and the hello take it.
    static vf4net::Adapter adapter;
    adapter.apply_looks(std::string(text), std::string(text.substr(size / 2)), size % 3 == 0);
    if (adapter.side_cards[0].current_fighter < 0 || adapter.side_cards[0].current_fighter > 15) std::abort();
    return 0;
}
