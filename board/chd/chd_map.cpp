// The compressed hunk map of CHD version 5: a Huffman-coded kind per hunk, then
// each hunk's fields, checked by a CRC-16 over the expanded entries.
#include "board/chd/chd_internal.h"
#include "board/chd/huffman.h"

namespace chd {
namespace {

// Expands the packed hunk map into one MapEntry per hunk. The bitstream holds the Huffman tree,
// then the kind symbols, then the fields, so decode_compressed_map walks the map twice while one
// BitReader carries the position through all three parts. The symbols here extend the MapKind
// values: two stand for runs, and the rest are shorthands that become kind_self or kind_parent
// before an entry is finished.
enum Symbol : int {
    sym_run_short = 7,
    sym_run_long = 8,
    sym_self_same = 9,
    sym_self_next = 10,
    sym_parent_self = 11,
    sym_parent_same = 12,
    sym_parent_next = 13,
};

}  // namespace

Error decode_compressed_map(const uint8_t* bytes, size_t size, const Header& h,
                            std::vector<MapEntry>& map) {
    if (size < 16) return Error::truncated;
    uint64_t map_bytes = get_be(bytes, 4);
    uint64_t cur = get_be(bytes + 4, 6);
    uint16_t want_crc = uint16_t(get_be(bytes + 10, 2));
    int length_bits = bytes[12], hunk_bits = bytes[13], parent_bits = bytes[14];
    // A length must fit the three bytes it gets in the checksummed record, and BitReader::read
    // returns at most 32 bits.
    if (length_bits > 24 || hunk_bits > 32 || parent_bits > 32) return Error::invalid_map;
    if (map_bytes > size - 16) return Error::truncated;

    // A long run covers at most 273 hunks with three symbols of a bit or more:
    // a hunk count far beyond what the bitstream can describe is a bad header.
    if (uint64_t(h.hunk_count) > (map_bytes + 16) * 8 * 100) return Error::invalid_map;

    BitReader br(bytes + 16, size_t(map_bytes));
    Huffman tree(16, 8);
    if (!tree.import_tree_rle(br)) return Error::invalid_map;

    // Pass 1 leaves each hunk's raw kind in its entry; pass 2 fills the fields.
    map.assign(h.hunk_count, MapEntry{});
    int last = 0;
    uint32_t run = 0;
    for (uint32_t i = 0; i < h.hunk_count; ++i) {
        if (run) {
            map[i].kind = uint8_t(last);
            --run;
            continue;
        }
        int s = tree.decode(br);
        if (s < 0) return Error::invalid_map;
        if (s == sym_run_short) {
            int n = tree.decode(br);
            if (n < 0) return Error::invalid_map;
            map[i].kind = uint8_t(last);
            // This hunk has already taken the repeated kind, so n = 0 covers three hunks: this one
            // and the two counted in run.
            run = 2 + uint32_t(n);
        } else if (s == sym_run_long) {
            // The declarators are evaluated left to right, so a is the high digit: a = 1, b = 2
            // gives a run of 36.
            int a = tree.decode(br), b = tree.decode(br);
            if (a < 0 || b < 0) return Error::invalid_map;
            map[i].kind = uint8_t(last);
            run = 2 + 16 + 16 * uint32_t(a) + uint32_t(b);
        } else {
            map[i].kind = uint8_t(s);
            last = s;
        }
    }

    uint16_t crc = 0xFFFF;
    uint64_t last_self = 0, last_parent = 0;
    const uint64_t units_per_hunk = h.unit_bytes ? h.hunk_bytes / h.unit_bytes : 0;
    for (uint32_t i = 0; i < h.hunk_count; ++i) {
        MapEntry& e = map[i];
        int k = e.kind;
        if (k <= kind_codec3) {
            e.kind = uint8_t(k);
            e.length = br.read(length_bits);
            e.crc = uint16_t(br.read(16));
            // Compressed and stored hunks lie back to back in hunk order, so cur alone gives their
            // offsets.
            e.offset = cur;
            cur += e.length;
        } else if (k == kind_stored) {
            e.kind = kind_stored;
            e.length = h.hunk_bytes;
            e.crc = uint16_t(br.read(16));
            e.offset = cur;
            cur += h.hunk_bytes;
        } else if (k == kind_self) {
            e.kind = kind_self;
            last_self = e.offset = br.read(hunk_bits);
        } else if (k == kind_parent) {
            e.kind = kind_parent;
            last_parent = e.offset = br.read(parent_bits);
        } else if (k == sym_self_same || k == sym_self_next) {
            if (k == sym_self_next) ++last_self;
            e.kind = kind_self;
            e.offset = last_self;
        } else if (k == sym_parent_self) {
            e.kind = kind_parent;
            // Parent offsets count units, not hunks: with 8 units to a hunk, hunk 5 refers to unit
            // 40.
            last_parent = e.offset = units_per_hunk * i;
        } else if (k == sym_parent_same || k == sym_parent_next) {
            if (k == sym_parent_next) last_parent += units_per_hunk;
            e.kind = kind_parent;
            e.offset = last_parent;
        } else {
            return Error::invalid_map;
        }
        // The CRC runs over this big-endian form: kind, 3 bytes of length, 6 of offset, 2 of CRC.
        // Shorthand kinds must be resolved first, and references contribute the zero length and
        // CRC their entries were created with.
        uint8_t r[12];
        r[0] = e.kind;
        for (int b = 0; b < 3; ++b) r[1 + b] = uint8_t(e.length >> (16 - 8 * b));
        for (int b = 0; b < 6; ++b) r[4 + b] = uint8_t(e.offset >> (40 - 8 * b));
        r[10] = uint8_t(e.crc >> 8);
        r[11] = uint8_t(e.crc);
        crc = crc16_update(crc, r, sizeof r);
    }
    if (crc != want_crc) return Error::map_crc;
    return Error::none;
}

}  // namespace chd
