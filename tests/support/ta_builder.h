#pragma once
// Builders of tile-accelerator input for tests: TA parameters as the game
// sends them through the store queues or the geometry window, geometry
// packets, and region arrays in texture RAM.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qvtest {

using TaPacket = std::array<uint8_t, 32>;

enum class TaList : uint32_t { opaque = 0, opaque_modifier = 1, translucent = 2,
                               translucent_modifier = 3, punch_through = 4 };
enum class TaColour : uint32_t { packed = 0, floating = 1, intensity1 = 2, intensity2 = 3 };

struct PolygonMode {
    TaColour colour = TaColour::packed;
    bool textured = false;
    bool offset = false;
    bool two_volumes = false;
    bool uv16 = false;
};

// Parameter control word of a polygon header.
uint32_t polygon_control(TaList list, const PolygonMode& mode);
// Sizes the TA gives a polygon header and its vertices.
uint32_t polygon_header_size(const PolygonMode& mode);
uint32_t polygon_vertex_size(const PolygonMode& mode);

// A TA parameter stream, built in order. Filler bytes after word 0 are a
// deterministic pattern so that copies can be compared byte for byte.
class TaStream {
public:
    TaStream& polygon(TaList list, const PolygonMode& mode = {});
    // A vertex sized for the last polygon header (or sprite / volume).
    TaStream& vertex(bool end_of_strip = false);
    // A strip of n vertices, the last with end of strip.
    TaStream& strip(int n);
    TaStream& sprite(TaList list, bool textured = false);
    TaStream& modifier_volume(TaList list);
    TaStream& end_of_list();
    TaStream& user_clip();
    TaStream& raw(uint32_t word0, uint32_t size);
    // Word i of the last parameter (i < 16 for a 64-byte one); word 0 is
    // its parameter control word.
    TaStream& set(uint32_t i, uint32_t value);
    TaStream& setf(uint32_t i, float value);
    // Or-s bits into the last parameter's control word.
    TaStream& pcw_bits(uint32_t bits);
    // A vertex with position and the words that follow (word 4 on).
    TaStream& vertex_at(float x, float y, float z, std::initializer_list<uint32_t> rest = {},
                        bool end_of_strip = false);
    // A 64-byte sprite vertex: corners A, B, C with z, D's x and y, and the
    // 16-bit texture coordinates of A, B and C.
    TaStream& sprite_vertex(const float a[3], const float b[3], const float c[3], float dx, float dy,
                            uint32_t uv_a = 0, uint32_t uv_b = 0, uint32_t uv_c = 0);
    // A 64-byte modifier-volume triangle.
    TaStream& volume_triangle(const float corners[9]);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<TaPacket> packets() const;
    size_t size() const { return bytes_.size(); }

private:
    void put(uint32_t word0, uint32_t size);
    std::vector<uint8_t> bytes_;
    size_t last_ = 0;  // offset of the last parameter
    uint32_t vertex_size_ = 32;
};

// Geometry packets (word 0 bit 27 set, command in bits 8-11).
TaPacket geometry_packet(uint32_t command, std::array<uint32_t, 7> words = {});
TaPacket end_of_list_packet(uint32_t list_mask, uint32_t word1 = 0);
TaPacket call_packet(uint32_t offset, uint32_t length);
TaPacket jump_packet(uint32_t offset, uint32_t length);
TaPacket transfer_packet(uint32_t source, uint32_t destination, uint32_t length);

// Appends packets / streams as raw bytes (for area-10 RAM lists).
void append(std::vector<uint8_t>& out, const TaPacket& p);
void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes);

// One region-array entry; pointers are 32-bit-path texture addresses, or
// kEmpty.
struct RegionEntry {
    static constexpr uint32_t kEmpty = 0x80000000u;
    uint32_t tile_x = 0, tile_y = 0;
    bool last = false;
    bool wide = false;  // control bit 29: 24-byte entry
    uint32_t opaque = kEmpty, opaque_modifier = kEmpty, translucent = kEmpty,
             translucent_modifier = kEmpty, punch_through = kEmpty;
};

// Writes entries from the 32-bit-path address `base` on, 20 bytes each (24
// when `wide_entries`).
void write_region_array(uint8_t* texture_ram, uint32_t base, const std::vector<RegionEntry>& entries,
                        bool wide_entries);
// 32-bit access through the 32-bit texture path.
uint32_t read_texture32(const uint8_t* texture_ram, uint32_t address);
void write_texture32(uint8_t* texture_ram, uint32_t address, uint32_t value);

// Decoded geometry record.
struct GeometryRecord {
    uint8_t kind;
    std::vector<uint8_t> bytes;
};
// Splits a geometry-record byte vector; stops at the first malformed record.
std::vector<GeometryRecord> split_records(const std::vector<uint8_t>& geometry);
// Appends one record (kind, little-endian length, bytes) as the frame
// capture writes them.
void append_record(std::vector<uint8_t>& geometry, uint8_t kind, const std::vector<uint8_t>& bytes);

uint32_t float_bits(float f);

}  // namespace qvtest
