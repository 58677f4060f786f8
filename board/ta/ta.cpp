// Tile-accelerator unit: list sets, render start and the register window.
// The FIFO and geometry parsers are in ta_parse.cpp and ta_fifo.cpp.
#include "board/ta/ta.h"

#include "base/byte_order.h"
#include "cpu/scheduler.h"

#include <algorithm>
#include <cstring>

namespace naomi2 {

// Groups the list data a game builds by object-list base and, while capture is on, hands one frame
// to the sink when a render start finds its lists. pvr_write leads list-init and list-continue
// writes to open_list, which picks a set and has tag_blocks write its key into texture RAM;
// start_render follows the region array back to those keys and moves the matching sets into the
// frame. Scheduler callbacks signal completion later. They capture this object's address in init,
// so the unit must not be moved afterwards.
void Ta::init() {
    fill_fifo_table(fifo_table);
    if (scheduler) {
        scheduler->slots[kRenderDoneSlot].callback = [this](int i, int l) {
            return render_done_event(i, l);
        };
        scheduler->slots[kTransferDoneSlot].callback = [this](int i, int l) {
            return transfer_done_event(i, l);
        };
    }
    reset();
}

void Ta::reset() {
    list_sets.clear();
    current = -1;
    // Restarting the counter works only because the sets and their stamps are gone; an old, larger
    // stamp would give a huge unsigned age.
    frame_counter = 1;
    continue_count = 0;
    geometry_status = 0;
    staging.fill(0);
    reset_parser();
}

void Ta::reset_parser() {
    fifo_state = 0;
    fifo_list_type = 7;
    half_pending = 0;
    vertex_kind = 0;
    parser_list_type = -1;
}

uint32_t Ta::reg(uint32_t offset) const {
    return pvr_regs ? load_le32(pvr_regs + (offset & (kPvrRegsSize - 4))) : 0;
}

void Ta::set_reg(uint32_t offset, uint32_t value) {
    if (pvr_regs) store_le32(pvr_regs + (offset & (kPvrRegsSize - 4)), value);
}

// Missing RAM or an out-of-range address reads as 0. In a region entry that looks like a used
// pointer, since bit 31 marks an empty one.
uint32_t Ta::vram32(uint32_t address) const {
    uint32_t off = texture_offset(address);
    if (!texture_ram || off + 4 > texture_ram_size) return 0;
    return load_le32(texture_ram + off);
}

void Ta::raise(int bit) {
    if (raise_interrupt) raise_interrupt(bit);
}

void Ta::arm(int slot, int32_t delay) {
    if (scheduler) scheduler->arm(slot, delay);
}

int Ta::render_done_event(int, int) {
    raise(2);
    raise(1);
    raise(0);
    return 0;
}

int Ta::transfer_done_event(int, int) {
    geometry_status |= 1;
    return 0;
}

bool Ta::pvr_write(uint32_t offset, uint32_t value) {
    switch (offset & 0x7FFF) {
    case SOFTRESET:
        if (value & 1) fifo_state = 0;
        return true;
    case STARTRENDER:
        start_render();
        return true;
    case TA_LIST_INIT:
        if (value & 0x80000000u) {
            open_list(false);
            set_reg(TA_NEXT_OPB, reg(TA_NEXT_OPB_INIT));
            set_reg(TA_ITP_CURRENT, reg(TA_ISP_BASE));
        }
        return true;
    case TA_LIST_CONT:
        open_list(true);
        return false;
    default:
        return false;
    }
}

std::vector<uint8_t> Ta::take_pooled() {
    if (pool.empty()) return {};
    std::vector<uint8_t> v = std::move(pool.back());
    pool.pop_back();
    v.clear();
    return v;
}

// Clearing keeps the capacity, so a pooled buffer can be filled again with fewer allocations; once
// the pool holds kPoolLimit buffers, no more are added.
void Ta::give_pooled(std::vector<uint8_t>& v) {
    v.clear();
    if (pool.size() < kPoolLimit) pool.push_back(std::move(v));
    v = {};
}

void Ta::open_list(bool cont) {
    // A set is chosen in this order: one with the same key, one that has passed the recycling age,
    // the one opened longest ago if the table is full, or a new one. tag_blocks relies on the
    // updated count to find the pass's region entry.
    continue_count = cont ? continue_count + 1 : 0;
    uint32_t key = reg(TA_OL_BASE);

    int32_t taken = -1;
    int32_t old = -1;
    for (size_t i = 0; i < list_sets.size(); ++i) {
        if (list_sets[i].key == key) {
            taken = int32_t(i);
            break;
        }
        // Unsigned subtraction keeps the age right across a counter wrap. At frame 100, a set
        // stamped 39 is 61 old and can be reused.
        if (uint32_t(frame_counter - list_sets[i].stamp) >= kMaxRecycleAge) old = int32_t(i);
    }
    if (taken < 0 && old < 0 && list_sets.size() >= kMaxListSets) {
        uint32_t oldest = 0;
        for (size_t i = 0; i < list_sets.size(); ++i) {
            uint32_t age = frame_counter - list_sets[i].stamp;
            if (old < 0 || age > oldest) {
                old = int32_t(i);
                oldest = age;
            }
        }
    }
    if (taken < 0) {
        if (old >= 0) {
            taken = old;
            list_sets[size_t(taken)].key = key;
        } else {
            ListSet s;
            s.key = key;
            s.fifo = take_pooled();
            s.geometry = take_pooled();
            list_sets.push_back(std::move(s));
            taken = int32_t(list_sets.size() - 1);
        }
    }
    ListSet& set = list_sets[size_t(taken)];
    set.stamp = frame_counter;
    current = taken;
    if (!cont) {
        set.fifo.clear();
        set.geometry.clear();
    }
    tag_blocks();
    reset_parser();
}

// The first used region-array entry: an entry whose list pointers are all
// empty is passed over. The stride follows that entry's control bit 29.
uint32_t Ta::first_region_entry(uint32_t& stride) const {
    // An entry is a control word followed by four or five list pointers, so 20 or 24 bytes. With
    // 20-byte entries at 0x1000, an all-empty first entry moves the result to 0x1014.
    uint32_t r = reg(REGION_BASE);
    uint32_t s = (reg(FPU_PARAM_CFG) & (1u << 21)) ? 24 : 20;
    uint32_t pointers = s == 24 ? 5 : 4;
    bool all_empty = true;
    for (uint32_t w = 1; w <= pointers; ++w)
        if (!(vram32(r + w * 4) & 0x80000000u)) all_empty = false;
    if (all_empty) r += s;
    stride = (vram32(r) & (1u << 29)) ? 24 : s;
    return r;
}

// Marks the first object-list block of every tile with the list set's key,
// so that STARTRENDER can find which set each region-array pass draws.
void Ta::tag_blocks() {
    uint32_t stride;
    uint32_t r = first_region_entry(stride);
    uint32_t opaque = vram32(r + uint32_t(continue_count) * stride + 4);

    uint32_t alloc = reg(TA_ALLOC_CTRL);
    uint32_t block[5];
    for (int t = 0; t < 5; ++t) {
        // Codes 1, 2 and 3 give blocks of 32, 64 and 128 bytes; 0 means the list has none.
        uint32_t n = (alloc >> (4 * t)) & 3;
        block[t] = n ? (16u << n) : 0;
    }
    uint32_t clip = reg(TA_GLOB_TILE_CLIP);
    // The fields hold the last tile number, hence the + 1: 0x000E0013 gives 20 x 15, or 300 tiles.
    uint32_t x = (clip & 0x3F) + 1;
    uint32_t y = ((clip >> 16) & 0xF) + 1;
    uint32_t tiles = x * y;

    // The choice must agree with start_render, which tries pointer words 1, 3 and 5; those belong
    // to lists 0, 2 and 4.
    int list = -1;
    if (block[0] && !(opaque & 0x80000000u))
        list = 0;
    else if (block[2])
        list = 2;
    else if (block[4])
        list = 4;
    if (list < 0) return;
    uint32_t base = 0;
    for (int t = 0; t < list; ++t) base += tiles * block[t];

    for (uint32_t k = 0; k < tiles; ++k) {
        uint32_t key = reg(TA_OL_BASE);
        uint32_t off = texture_offset(key + base + k * block[list]);
        if (!texture_ram || off + 4 > texture_ram_size) continue;
        store_le32(texture_ram + off, key);
        if (stamp_texture) stamp_texture(off, 4);
    }
}

// Swapping avoids a copy when dst is empty, and src then carries dst's old capacity to the pool.
void Ta::move_into(std::vector<uint8_t>& dst, std::vector<uint8_t>& src) {
    if (dst.empty())
        dst.swap(src);
    else
        dst.insert(dst.end(), src.begin(), src.end());
    give_pooled(src);
}

bool Ta::take_list(uint32_t tag) {
    auto it = std::find_if(list_sets.begin(), list_sets.end(),
                           [tag](const ListSet& s) { return s.key == tag; });
    if (it == list_sets.end()) return false;
    move_into(frame.fifo, it->fifo);
    move_into(frame.geometry, it->geometry);
    int32_t index = int32_t(it - list_sets.begin());
    list_sets.erase(it);
    // current is an index, so it shifts with the erase: 3 becomes 2 when set 1 is taken.
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
    return true;
}

void Ta::start_render() {
    uint32_t stride;
    uint32_t r = first_region_entry(stride);
    uint32_t first_control = vram32(r);

    uint32_t tags[10];
    int count = 0;
    // Each turn reads one pass over the same tile. The walk stops when control bits 2-13 change,
    // at an entry without a usable list pointer, or after an entry with control bit 31 set; the
    // limit of ten matches the size of tags.
    for (int e = 0; e < 10; ++e) {
        uint32_t entry = r + uint32_t(e) * stride;
        uint32_t control = vram32(entry);
        if ((control & 0x3FFC) != (first_control & 0x3FFC)) break;
        uint32_t words[3] = {1, 3, 5};
        int n = stride == 24 ? 3 : 2;
        uint32_t pointer = 0x80000000u;
        for (int i = 0; i < n; ++i) {
            uint32_t p = vram32(entry + words[i] * 4);
            if (!(p & 0x80000000u)) {
                pointer = p;
                break;
            }
        }
        if (pointer & 0x80000000u) break;
        tags[count++] = vram32(pointer);
        if (control & 0x80000000u) break;
    }

    frame.fifo.clear();
    frame.geometry.clear();
    bool found = false;
    for (int i = 0; i < count; ++i) {
        // A set leaves list_sets when taken, so a tag repeated by a later pass finds nothing. Only
        // the first pass decides whether the render counts.
        bool ok = take_list(tags[i]);
        if (i == 0) found = ok;
    }
    if (found) {
        arm(kRenderDoneSlot, kRenderDelay);
        if (capture == 1 && frame_sink) {
            if (pvr_regs) std::memcpy(frame.regs.data(), pvr_regs, kPvrRegsSize);
            frame_sink(frame);
        }
        // Set ages are counted in successful renders, so a STARTRENDER that finds no first set
        // ages nothing.
        ++frame_counter;
    } else {
        arm(kRenderDoneSlot, kNoRenderDelay);
    }
}

uint32_t Ta::register_read(uint32_t address, uint32_t word_a, uint32_t word_b) const {
    switch (address & 0xFF) {
    case 0x00: return 0xE1AD0000u;
    case 0x04: return 16;
    case 0x08: return 0;
    case 0x0C: return 1;
    case 0x10: return word_a;
    case 0x14: return 0x2029;
    case 0x1C: return 0x87320961u;
    case 0x30: return word_b;
    case 0x74: return geometry_status;
    default: return 0;
    }
}

void Ta::register_write(uint32_t address, uint32_t value, uint32_t& word_a, uint32_t& word_b) {
    switch (address & 0xFF) {
    case 0x08:
        if (value == 0) geometry_status = 0;
        break;
    case 0x10: word_a = value; break;
    case 0x30: word_b = value; break;
    // Writing 1 clears a bit: status 0x11 written with 0x01 becomes 0x10.
    case 0x74: geometry_status &= ~value; break;
    default: break;
    }
}

}  // namespace naomi2
