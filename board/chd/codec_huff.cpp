// The huff codec: every byte of the hunk Huffman coded with a tree stored in front.
#include "board/chd/codecs.h"
#include "board/chd/huffman.h"

namespace chd {

bool huff_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t out) {
    BitReader br(src, n);
    Huffman tree(256, 16);
    if (!tree.import_tree_huffman(br)) return false;
    for (size_t i = 0; i < out; ++i) {
        int s = tree.decode(br);
        if (s < 0) return false;
        dst[i] = uint8_t(s);
    }
    return !br.overflow();
}

}  // namespace chd
