#pragma once
// The bit reader and canonical Huffman decoder of CHD maps and the huff codec.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace chd {

// Most significant bit first; reads past the end give zeros and set overflow().
class BitReader {
public:
    BitReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

    uint32_t read(int bits) {
        uint32_t v = peek(bits);
        pos_ += uint64_t(bits);
        return v;
    }
    uint32_t peek(int bits) const {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i) v = v << 1 | bit(pos_ + uint64_t(i));
        return v;
    }
    void skip(int bits) { pos_ += uint64_t(bits); }
    bool overflow() const { return pos_ > uint64_t(n_) * 8; }
    // Bytes touched so far, rounding a partial byte up.
    size_t bytes_used() const { return size_t((pos_ + 7) / 8); }

private:
    uint32_t bit(uint64_t at) const {
        if (at >= uint64_t(n_) * 8) return 0;
        return p_[at >> 3] >> (7 - (at & 7)) & 1;
    }
    const uint8_t* p_;
    size_t n_;
    uint64_t pos_ = 0;
};

class Huffman {
public:
    Huffman(int symbols, int max_bits) : max_bits_(max_bits), lengths_(size_t(symbols), 0) {}

    std::vector<uint8_t>& lengths() { return lengths_; }

    // Map tree: code lengths run-length coded in 4-bit fields.
    bool import_tree_rle(BitReader& br);
    // The huff codec's tree: lengths coded with a small Huffman tree of their own.
    bool import_tree_huffman(BitReader& br);
    // Canonical codes from lengths(); false when the lengths make no valid tree.
    bool build();
    // One symbol, or -1 for a bit pattern no code owns.
    int decode(BitReader& br) const;

private:
    int max_bits_;
    std::vector<uint8_t> lengths_;
    std::vector<uint16_t> table_;  // per max_bits_ pattern: symbol << 5 | length, 0 = none
};

}  // namespace chd
