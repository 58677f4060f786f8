// Builders of tile-accelerator input for tests.
#include "tests/support/ta_builder.h"

#include <cstring>

namespace qvtest {

namespace {

// Copies the four bytes in host order, so the packets come out little-endian on a little-endian
// host; memcpy also lets p be unaligned.
void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Maps a 32-bit-path address to its byte offset in texture RAM: bits 2-21 move up one place, bit
// 22 becomes bit 2, bit 23 stays and bits 0-1 are dropped. Neighbouring words thus land 8 bytes
// apart (address 4 gives 8), and 0x400000 gives 4, filling the gap between them.
uint32_t texture_index(uint32_t a) {
    return (a & 0x800000) | ((a & 0x3FFFFC) << 1) | ((a >> 20) & 4);
}

}  // namespace

// The parameter type 4 sits in bits 29-31 and the list from bit 24. A textured, packed-colour
// polygon in the translucent list gives 0x82000008.
uint32_t polygon_control(TaList list, const PolygonMode& m) {
    return (4u << 29) | (uint32_t(list) << 24) | (uint32_t(m.two_volumes) << 6) |
           (uint32_t(m.colour) << 4) | (uint32_t(m.textured) << 3) | (uint32_t(m.offset) << 2) |
           uint32_t(m.uv16);
}

// Only intensity1 can need the 64-byte form, with two volumes or with a textured offset colour;
// intensity2 stays at 32.
uint32_t polygon_header_size(const PolygonMode& m) {
    bool i1 = m.colour == TaColour::intensity1;
    return ((m.two_volumes && i1) || (m.textured && m.offset && i1)) ? 64 : 32;
}

// Untextured vertices are 32 bytes whatever the colour or volume mode.
uint32_t polygon_vertex_size(const PolygonMode& m) {
    bool floating = m.colour == TaColour::floating;
    return ((m.textured && floating) || (m.textured && m.two_volumes)) ? 64 : 32;
}

// Every builder method adds its parameter through here, and last_ then lets set() and pcw_bits()
// patch it. The filler depends on the absolute offset in the stream, so byte 4 of the first
// parameter is 4 * 13 + 5 = 57, and the same parameter added later holds other bytes. size must be
// at least 4 to hold word 0.
void TaStream::put(uint32_t word0, uint32_t size) {
    size_t at = bytes_.size();
    last_ = at;
    bytes_.resize(at + size);
    for (uint32_t i = 4; i < size; ++i) bytes_[at + i] = uint8_t((at + i) * 13 + 5);
    // The second half of a 64-byte parameter must not look like a geometry
    // packet (bit 27), which the geometry road would take it for.
    for (uint32_t i = 32; i < size; i += 32) bytes_[at + i + 3] &= 0xF7;
    put32(&bytes_[at], word0);
}

// Remembers the vertex size, since vertex() has no other way to know which header it follows.
TaStream& TaStream::polygon(TaList list, const PolygonMode& mode) {
    put(polygon_control(list, mode), polygon_header_size(mode));
    vertex_size_ = polygon_vertex_size(mode);
    return *this;
}

TaStream& TaStream::vertex(bool end_of_strip) {
    put((7u << 29) | (uint32_t(end_of_strip) << 28), vertex_size_);
    return *this;
}

// With n of 0 or less nothing is added, so no vertex carries the end-of-strip bit.
TaStream& TaStream::strip(int n) {
    for (int i = 0; i < n; ++i) vertex(i == n - 1);
    return *this;
}

TaStream& TaStream::sprite(TaList list, bool textured) {
    put((5u << 29) | (uint32_t(list) << 24) | (uint32_t(textured) << 3), 32);
    vertex_size_ = 64;
    return *this;
}

TaStream& TaStream::modifier_volume(TaList list) {
    put((4u << 29) | (uint32_t(list) << 24), 32);
    vertex_size_ = 64;
    return *this;
}

TaStream& TaStream::end_of_list() {
    put(0, 32);
    return *this;
}

TaStream& TaStream::user_clip() {
    put(1u << 29, 32);
    return *this;
}

TaStream& TaStream::raw(uint32_t word0, uint32_t size) {
    put(word0, size);
    return *this;
}

// Words past the end of the stream are silently dropped: after a lone 32-byte parameter, i = 8
// would need 36 bytes and changes nothing.
TaStream& TaStream::set(uint32_t i, uint32_t value) {
    if (last_ + 4 * i + 4 <= bytes_.size()) put32(&bytes_[last_ + 4 * i], value);
    return *this;
}

TaStream& TaStream::setf(uint32_t i, float value) { return set(i, float_bits(value)); }

// Reads the control word back first, so a parameter must already have been added.
TaStream& TaStream::pcw_bits(uint32_t bits) {
    uint32_t w;
    std::memcpy(&w, &bytes_[last_], 4);
    return set(0, w | bits);
}

// Values in rest start at word 4, so a 32-byte vertex takes four of them and set() drops the
// others. Words not given keep their filler.
TaStream& TaStream::vertex_at(float x, float y, float z, std::initializer_list<uint32_t> rest, bool end_of_strip) {
    vertex(end_of_strip);
    setf(1, x).setf(2, y).setf(3, z);
    uint32_t i = 4;
    for (uint32_t w : rest) set(i++, w);
    return *this;
}

// Always 64 bytes, whatever header came before. The corners take words 1-9 and D's x and y words
// 10-11.
TaStream& TaStream::sprite_vertex(const float a[3], const float b[3], const float c[3], float dx, float dy,
                                  uint32_t uv_a, uint32_t uv_b, uint32_t uv_c) {
    put((7u << 29), 64);
    for (uint32_t k = 0; k < 3; ++k) {
        setf(1 + k, a[k]);
        setf(4 + k, b[k]);
        setf(7 + k, c[k]);
    }
    setf(10, dx).setf(11, dy).set(12, 0).set(13, uv_a).set(14, uv_b).set(15, uv_c);
    return *this;
}

// Words 10-15 keep the filler pattern.
TaStream& TaStream::volume_triangle(const float corners[9]) {
    put((7u << 29), 64);
    for (uint32_t k = 0; k < 9; ++k) setf(1 + k, corners[k]);
    return *this;
}

// Cuts the stream into 32-byte packets, so a 64-byte parameter becomes two; a tail shorter than 32
// bytes, possible after raw(), is left out.
std::vector<TaPacket> TaStream::packets() const {
    std::vector<TaPacket> out(bytes_.size() / 32);
    for (size_t i = 0; i < out.size(); ++i) std::memcpy(out[i].data(), &bytes_[i * 32], 32);
    return out;
}

// words[0] becomes packet word 1, and so on. Command 14 gives a word 0 of 0x08000E00.
TaPacket geometry_packet(uint32_t command, std::array<uint32_t, 7> words) {
    TaPacket p{};
    put32(p.data(), (1u << 27) | ((command & 0xF) << 8));
    for (int i = 0; i < 7; ++i) put32(p.data() + 4 * (i + 1), words[size_t(i)]);
    return p;
}

TaPacket end_of_list_packet(uint32_t list_mask, uint32_t word1) {
    return geometry_packet(14, {word1, 0, list_mask, 0, 0, 0, 0});
}

TaPacket call_packet(uint32_t offset, uint32_t length) {
    return geometry_packet(8, {0, 0, 0, offset, 0, length, 0});
}

// Shares command 15 with transfer_packet: the result equals a transfer with destination 0.
TaPacket jump_packet(uint32_t offset, uint32_t length) {
    return geometry_packet(15, {offset, 0, length, 0, 0, 0, 0});
}

TaPacket transfer_packet(uint32_t source, uint32_t destination, uint32_t length) {
    return geometry_packet(15, {source, destination, length, 0, 0, 0, 0});
}

void append(std::vector<uint8_t>& out, const TaPacket& p) { out.insert(out.end(), p.begin(), p.end()); }

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void write_region_array(uint8_t* texture_ram, uint32_t base, const std::vector<RegionEntry>& entries,
                        bool wide_entries) {
    // The stride holds for the whole array, while e.wide only sets bit 29 of its own entry. At 20
    // bytes the loop below writes five words and leaves punch_through out.
    uint32_t stride = wide_entries ? 24 : 20;
    for (size_t i = 0; i < entries.size(); ++i) {
        const RegionEntry& e = entries[i];
        uint32_t a = base + uint32_t(i) * stride;
        // Tile (3, 2) marked last gives 0x80000000 + 0x200 + 0xC = 0x8000020C.
        uint32_t control = (uint32_t(e.last) << 31) | (uint32_t(e.wide) << 29) |
                           ((e.tile_y & 0x3F) << 8) | ((e.tile_x & 0x3F) << 2);
        uint32_t words[6] = {control, e.opaque, e.opaque_modifier, e.translucent,
                             e.translucent_modifier, e.punch_through};
        for (uint32_t w = 0; w < stride / 4; ++w) write_texture32(texture_ram, a + 4 * w, words[w]);
    }
}

uint32_t read_texture32(const uint8_t* texture_ram, uint32_t address) {
    uint32_t v;
    std::memcpy(&v, texture_ram + texture_index(address), 4);
    return v;
}

void write_texture32(uint8_t* texture_ram, uint32_t address, uint32_t value) {
    put32(texture_ram + texture_index(address), value);
}

std::vector<GeometryRecord> split_records(const std::vector<uint8_t>& g) {
    std::vector<GeometryRecord> out;
    size_t at = 0;
    // at never passes g.size(), because a record is taken only when it fits, so this unsigned
    // subtraction cannot wrap. One to four leftover bytes end the split quietly.
    while (g.size() - at >= 5) {
        uint32_t n;
        std::memcpy(&n, &g[at + 1], 4);
        if (g.size() - at - 5 < n) break;
        out.push_back({g[at], std::vector<uint8_t>(g.begin() + long(at + 5), g.begin() + long(at + 5 + n))});
        at += 5 + n;
    }
    return out;
}

void append_record(std::vector<uint8_t>& g, uint8_t kind, const std::vector<uint8_t>& bytes) {
    g.push_back(kind);
    uint8_t n[4];
    put32(n, uint32_t(bytes.size()));
    g.insert(g.end(), n, n + 4);
    g.insert(g.end(), bytes.begin(), bytes.end());
}

uint32_t float_bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

}  // namespace qvtest
