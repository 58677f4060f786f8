// Canonical Huffman codes as CHD builds them: longer codes take the smaller values.
#include "board/chd/huffman.h"

namespace chd {

// Turns code lengths into a lookup table and decodes symbols from it. Both import methods read the
// lengths from the bitstream and finish with build, which assigns the codes and fills table_;
// decode must not run before build has succeeded. Overflow is checked once after the lengths,
// since reads past the end just give zeros.
bool Huffman::import_tree_rle(BitReader& br) {
    // Field width follows the largest code length the tree allows.
    int field = max_bits_ >= 16 ? 5 : max_bits_ >= 8 ? 4 : 3;
    size_t n = 0;
    while (n < lengths_.size()) {
        uint32_t f = br.read(field);
        // 1 is the escape: fields 1 1 mean a single length of 1, while 1 5 2 means five lengths of
        // 5.
        if (f != 1) {
            lengths_[n++] = uint8_t(f);
            continue;
        }
        uint32_t g = br.read(field);
        if (g == 1) {
            lengths_[n++] = 1;
            continue;
        }
        uint32_t r = br.read(field) + 3;
        if (n + r > lengths_.size()) return false;
        for (uint32_t i = 0; i < r; ++i) lengths_[n++] = uint8_t(g);
    }
    return !br.overflow() && build();
}

bool Huffman::import_tree_huffman(BitReader& br) {
    Huffman small(24, 6);
    auto& sl = small.lengths();
    sl[0] = uint8_t(br.read(3));
    uint32_t start = br.read(3) + 1;
    uint32_t v = 0;
    for (uint32_t i = 1; i < 24; ++i) {
        if (i < start || v == 7) {
            sl[i] = 0;
        } else {
            v = br.read(3);
            sl[i] = v == 7 ? 0 : uint8_t(v);
        }
    }
    if (!small.build()) return false;

    // Bits of a long run count: the bit length of (symbols - 9).
    int extra = 0;
    for (uint32_t t = uint32_t(lengths_.size()) - 9; t; t >>= 1) ++extra;
    uint8_t last = 0;
    size_t n = 0;
    while (n < lengths_.size()) {
        int s = small.decode(br);
        if (s < 0) return false;
        if (s != 0) {
            last = uint8_t(s - 1);
            lengths_[n++] = last;
            continue;
        }
        uint32_t count = br.read(3) + 2;
        // With 256 symbols extra is 8, so a count can reach 7 + 2 + 255 = 264; the loop below
        // stops at the last symbol.
        if (count == 7 + 2) count += br.read(extra);
        for (uint32_t i = 0; i < count && n < lengths_.size(); ++i) lengths_[n++] = last;
    }
    return !br.overflow() && build();
}

bool Huffman::build() {
    uint32_t count[33] = {};
    for (uint8_t l : lengths_) {
        if (l > max_bits_) return false;
        ++count[l];
    }
    uint32_t first[33] = {};
    uint32_t c = 0;
    for (int l = 32; l > 0; --l) {
        // Codes are dealt from the longest length up: lengths 1, 2, 2 give 1, 00 and 01. An odd
        // total above length 1 would leave a code without a sibling.
        first[l] = c;
        if (l > 1 && (c + count[l]) & 1) return false;
        c = (c + count[l]) >> 1;
    }
    table_.assign(size_t(1) << max_bits_, 0);
    for (size_t s = 0; s < lengths_.size(); ++s) {
        int l = lengths_[s];
        if (l == 0) continue;
        uint32_t code = first[l]++;
        // Catches more codes than the length has room for, such as a third code of length 1.
        if (code >> l) return false;
        uint32_t shift = uint32_t(max_bits_ - l);
        // Every pattern that starts with the code maps to it: with max_bits_ = 8, code 01 fills
        // entries 64 to 127.
        uint32_t lo = code << shift, hi = (code + 1) << shift;
        for (uint32_t i = lo; i < hi; ++i) table_[i] = uint16_t(s << 5 | uint32_t(l));
    }
    return true;
}

int Huffman::decode(BitReader& br) const {
    uint16_t e = table_[br.peek(max_bits_)];
    if (e == 0) return -1;
    br.skip(e & 31);
    return e >> 5;
}

}  // namespace chd
