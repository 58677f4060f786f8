// The geometry road: the area-9 command window, geometry packets, calls and
// jumps into area-10 RAM, transfers into texture RAM and the recording of
// all of it as geometry records.
#include "board/ta/ta.h"

#include "base/byte_order.h"
#include "cpu/scheduler.h"

#include <algorithm>
#include <cstring>

namespace naomi2 {

namespace {

// Parses the geometry stream that arrives eight words at a time through window_write. parse_buffer
// walks it in pieces, with bit 27 of the first word deciding whether ta_run measures a run of TA
// parameters or geometry_packet handles a command. Calls and jumps lead into area-10 RAM, while
// record appends what was met to the capture. The list type, vertex kind and pending half live in
// the unit, so they carry over from one packet to the next. A ParseError unwinds to window_write,
// which turns it into status bits.
constexpr uint32_t kGeometryBit = 1u << 27;
constexpr uint32_t kEndOfStrip = 1u << 28;

uint32_t word(const uint8_t* p, int i) { return load_le32(p + 4 * i); }

// Vertex bytes of a command-7 packet, by its word 6.
uint32_t command7_vertex_size(uint32_t w6) {
    switch (w6) {
    case 2: return 16;
    case 10:
    case 66: return 24;
    case 74: return 32;
    case 14:
    case 266: return 40;
    default: return 0;
    }
}

}  // namespace

void Ta::window_write(uint32_t index, uint32_t value) {
    staging[index & 7] = value;
    // Only word 7 starts the parse, so it has to be written last; staging is not cleared, and
    // words left unwritten keep their earlier values.
    if ((index & 7) != 7) return;
    uint8_t packet[32];
    std::memcpy(packet, staging.data(), sizeof packet);
    try {
        parse(packet, sizeof packet);
    } catch (const ParseError&) {
        geometry_status |= 0x12;
        return;
    }
    // While a transfer still waits on its slot, bit 1 is not set here.
    if (!scheduler || !scheduler->armed(kTransferDoneSlot)) geometry_status |= 2;
}

void Ta::parse(const uint8_t* bytes, uint32_t length) {
    // One budget covers the packet and whatever its calls and jumps reach, so a list that loops
    // runs out and throws.
    parse_budget_ = parse_byte_limit;
    parse_buffer(bytes, length);
}

// Calls and jumps parse their target in place and then go on after their
// own packet, so the parser keeps a stack of the buffers it is inside: an
// explicit one, so a deep or looping list costs no host stack.
void Ta::parse_buffer(const uint8_t* bytes, uint32_t length) {
    struct Work {
        const uint8_t* p;
        uint32_t left;
        const uint8_t* call_packet;  // a call's packet, for its end record; null otherwise
        uint32_t resume;             // bytes of the parent's packet taken once this one ends
    };
    Work stack[kMaxCallDepth + 1];
    int top = 0;
    stack[0] = {bytes, length, nullptr, 0};
    auto take = [this](Work& w, uint32_t n) {
        if (parse_budget_ < n) throw ParseError("ta: geometry stream too long");
        parse_budget_ -= n;
        w.p += n;
        w.left -= n;
    };
    for (;;) {
        Work& w = stack[top];
        if (w.left < 32) {
            if (top == 0) return;
            const Work done = w;
            --top;
            if (done.call_packet) record(kCallEnd, done.call_packet, 0);
            take(stack[top], done.resume);
            continue;
        }
        // A geometry packet may sit between the halves of a 64-byte
        // parameter (calls that split a list), so bit 27 is tested first.
        if (!(word(w.p, 0) & kGeometryBit)) {
            const uint32_t n = ta_run(w.p, w.left);
            record(kTaRun, w.p, n);
            take(w, n);
            continue;
        }
        Nested nested;
        const uint8_t* packet = w.p;
        const uint32_t n = geometry_packet(w.p, w.left, nested);
        if (!nested.call && !nested.jump) {
            take(w, n);
            continue;
        }
        if (nested.length == 0) {
            // Outside area-10 RAM: nothing to parse.
            if (nested.call) record(kCallEnd, packet, 0);
            take(w, n);
            continue;
        }
        if (nested.jump && w.left - n < 32) {
            // Nothing follows the jump here: its target takes this buffer's
            // place, so chains of jumps run in constant depth.
            take(w, n);
            // call_packet and resume stay as they are, so a call whose body ends in a jump still
            // gets its end record and returns to the right place in its parent.
            w.p = nested.bytes;
            w.left = nested.length;
            continue;
        }
        if (top == kMaxCallDepth) throw ParseError("ta: calls nested too deeply");
        stack[++top] = {nested.bytes, nested.length, nested.call ? packet : nullptr, n};
    }
}

// Returns how much of the packet to take and leaves following a call or jump to parse_buffer,
// through nested. Calls, jumps and transfers return early and skip the common record at the end.
uint32_t Ta::geometry_packet(const uint8_t* p, uint32_t left, Nested& nested) {
    uint32_t command = (word(p, 0) >> 8) & 0xF;
    uint64_t n = 32;
    switch (command) {
    case 0:
    case 3: break;
    case 4:
        if (word(p, 1) == 15 && word(p, 2) == 127) n = 160;
        break;
    case 5: n = 64; break;
    // Counted in 64 bits so a huge word 7 cannot wrap. Word 6 = 10 with word 7 = 3 gives 32 + 3 *
    // 24 = 104 bytes; an unlisted word 6 leaves the bare 32.
    case 7: n = 32 + uint64_t(word(p, 7)) * command7_vertex_size(word(p, 6)); break;
    case 8: {
        record(kCallBegin, p, 32);
        uint32_t offset = word(p, 4) & 0x1FFFFF8;
        nested.call = true;
        if (area10_ram && offset < area10_ram_size) {
            nested.bytes = area10_ram + offset;
            nested.length = std::min(word(p, 6), area10_ram_size - offset);
        }
        return 32;
    }
    case 14:
        end_of_list_command(p);
        break;
    case 15: {
        uint32_t source = word(p, 1);
        // Bits 31 and 29 both clear mean a jump: 0x0C001000 goes to offset 0x1000, while
        // 0x2C001000 is a transfer from the same offset.
        if (!(source & 0x80000000u) && !(source & 0x20000000u)) {
            uint32_t offset = source & 0x1FFFFFF;
            nested.jump = true;
            if (area10_ram && offset < area10_ram_size) {
                nested.bytes = area10_ram + offset;
                nested.length = std::min(word(p, 3), area10_ram_size - offset);
            }
            return 32;
        }
        transfer(source, word(p, 2), word(p, 3));
        return 32;
    }
    default:
        throw ParseError("ta: unknown geometry command");
    }
    // A packet longer than its buffer is cut to what is left: through the 32-byte window, command
    // 5 takes 32 bytes, not 64.
    uint32_t taken = uint32_t(std::min<uint64_t>(n, left));
    record(kGeometryPacket, p, taken);
    return taken;
}

void Ta::end_of_list_command(const uint8_t* p) {
    uint32_t w1 = word(p, 1);
    uint32_t w3 = word(p, 3);
    if (w1 == 0xFFFFFFFFu || w3 == 0) return;
    int bit;
    switch (w3) {
    case 0x80: bit = kListEndBit[0]; break;
    case 0x100: bit = kListEndBit[1]; break;
    case 0x200: bit = kListEndBit[2]; break;
    case 0x400: bit = kListEndBit[3]; break;
    case 0x200000: bit = kListEndBit[4]; break;
    default: throw ParseError("ta: bad end-of-list mask");
    }
    raise(bit);
    set_reg(TA_ITP_CURRENT, reg(TA_ITP_CURRENT) + 32);
}

void Ta::transfer(uint32_t source, uint32_t destination, uint32_t length) {
    if (length > kMaxTransfer) throw ParseError("ta: transfer too long");
    const uint8_t* memory;
    uint32_t size;
    uint32_t address;
    if (source & 0x80000000u) {
        address = source_address ? source_address() : 0;
        memory = system_ram;
        size = system_ram_size;
    } else {
        address = source;
        memory = area10_ram;
        size = area10_ram_size;
    }
    uint32_t from = address & 0x1FFFFFF;
    uint32_t to = destination & 0xFFFFFF;
    uint32_t count = 0;
    // Out-of-range starts copy nothing, and a block crossing the end of either memory is cut: with
    // 16 MiB of texture RAM, 64 bytes to 0xFFFFF0 copy at most 16.
    if (memory && texture_ram && from < size && to < texture_ram_size)
        count = std::min({length, texture_ram_size - to, size - from});
    if (count) {
        std::memmove(texture_ram + to, memory + from, count);
        if (stamp_texture) stamp_texture(to, count);
    }
    // Armed even when nothing was copied; window_write then sees the slot busy.
    arm(kTransferDoneSlot, kTransferDelay);
}

// Returns the length of the run of TA parameters at p, never more than left. It ends before a
// geometry packet or when under 32 bytes remain; a 64-byte parameter cut by the buffer's end sets
// half_pending for the next call.
uint32_t Ta::ta_run(const uint8_t* p, uint32_t left) {
    // These 32 bytes are the second half of a parameter; its data could look like any type, so it
    // is not examined.
    if (half_pending) {
        half_pending = 0;
        return 32;
    }
    uint32_t off = 0;
    while (left - off >= 32) {
        uint32_t w = word(p + off, 0);
        if (off && (w & kGeometryBit)) break;
        switch (w >> 29) {
        case 0:
            if (parser_list_type != -1) {
                vertex_kind = 0;
                parser_list_type = -1;
            }
            off += 32;
            break;
        case 1:
        case 2: off += 32; break;
        case 3:
        case 6: throw ParseError("ta: invalid parameter type");
        case 4: {
            // The first header after a list end fixes the list type, and later headers keep it
            // until the next type 0 parameter. List types 5 to 7 are skipped without opening a
            // list.
            if (parser_list_type == -1) {
                int32_t list = int32_t((w >> 24) & 7);
                if (list > 4) {
                    off += 32;
                    break;
                }
                parser_list_type = list;
            }
            if (parser_list_type & 1) {
                vertex_kind = 3;
                off += 32;
                break;
            }
            bool textured = (w >> 3) & 1;
            bool offset = (w >> 2) & 1;
            bool two_volumes = (w >> 6) & 1;
            bool uv16 = w & 1;
            uint32_t colour = (w >> 4) & 3;
            if (two_volumes && colour == 1) {
                off += 32;
                break;
            }
            int type;
            bool intensity = colour >= 2;
            if (!textured)
                type = two_volumes ? (intensity ? 10 : 9) : (colour == 0 ? 0 : colour == 1 ? 1 : 2);
            else if (two_volumes)
                type = (intensity ? 13 : 11) + uv16;
            else
                type = (colour == 0 ? 3 : colour == 1 ? 5 : 7) + uv16;
            // Only this split uses type. A header with low bits 0x19 (textured, colour 1, uv16)
            // gives type 6 and so 64-byte vertices.
            vertex_kind = (type == 5 || type == 6 || type >= 11) ? 2 : 1;
            uint32_t header =
                ((two_volumes && colour == 2) || (textured && offset && colour == 2)) ? 64 : 32;
            // vertex_kind is set already, so only the second half of the header is left for the
            // next call to skip.
            if (left - off < header) {
                half_pending = 1;
                return off + 32;
            }
            off += header;
            break;
        }
        case 5:
            if (parser_list_type == -1) {
                int32_t list = int32_t((w >> 24) & 7);
                if (list > 4) {
                    off += 32;
                    break;
                }
                parser_list_type = list;
            }
            vertex_kind = 4;
            off += 32;
            break;
        case 7:
            if (vertex_kind == 1 || vertex_kind == 2) {
                uint32_t size = vertex_kind == 1 ? 32 : 64;
                bool first = true;
                // Walks one strip: after the first vertex the type bits are no longer read, only
                // bit 27 and the end-of-strip bit.
                while (left - off >= 32) {
                    uint32_t v = word(p + off, 0);
                    if (!first && (v & kGeometryBit)) return off;
                    first = false;
                    // With 64-byte vertices and 96 bytes left, the first is taken whole and the
                    // second leaves its last 32 bytes to the next call.
                    if (left - off < size) {
                        half_pending = 1;
                        return left;
                    }
                    off += size;
                    if (v & kEndOfStrip) break;
                }
            } else if (vertex_kind == 3 || vertex_kind == 4) {
                if (left - off < 64) {
                    half_pending = 1;
                    return left;
                }
                off += 64;
            } else {
                off += 32;
            }
            break;
        }
    }
    return off;
}

void Ta::record(uint8_t kind, const uint8_t* bytes, uint32_t length) {
    if (capture != 1) return;
    auto at = reinterpret_cast<uintptr_t>(bytes);
    auto base = reinterpret_cast<uintptr_t>(area10_ram);
    // Compares by subtraction so that nothing overflows; the kFromWindow mark goes to bytes that
    // do not lie wholly in area-10 RAM.
    bool inside = area10_ram && at >= base && at - base <= area10_ram_size &&
                  length <= area10_ram_size - (at - base);
    if (!inside) kind |= kFromWindow;
    std::vector<uint8_t>& out = current >= 0 && size_t(current) < list_sets.size()
                                    ? list_sets[size_t(current)].geometry
                                    : frame.geometry;
    // The length goes low byte first: 0x120 is stored as 20 01 00 00. A zero length, as in call
    // ends, writes the head alone.
    uint8_t head[5] = {kind, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                       uint8_t(length >> 24)};
    out.insert(out.end(), head, head + 5);
    if (length) out.insert(out.end(), bytes, bytes + length);
}

}  // namespace naomi2
