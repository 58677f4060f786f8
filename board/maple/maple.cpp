// Maple DMA: the command list walk, the answer queue and its completion.
#include "board/maple/maple.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "board/system/holly.h"
#include "cpu/scheduler.h"

namespace naomi2 {
namespace {

constexpr uint32_t SB_MDSTAR = 0x0404;
constexpr uint32_t SB_MDTSEL = 0x0410;
constexpr uint32_t SB_MDEN = 0x0414;
constexpr uint32_t SB_MDST = 0x0418;
constexpr uint32_t SB_MSYS = 0x0480;
constexpr uint32_t SB_MSHTCL = 0x0488;
constexpr uint32_t SB_MDAPRO = 0x048C;
constexpr uint32_t SB_MMSEL = 0x04E8;

constexpr uint32_t kIstnrmMapleEnd = 1u << 12;
constexpr uint32_t kIsterrMapleCommand = 1u << 9;

// Transfer cost: answers move at 92.5 kB/s of bus time, requests cost 800
// cycles a byte; one DMA never waits more than a second.
constexpr uint64_t kCyclesPerSecond = 200000000;
constexpr uint64_t kAnswerBytesPerSecond = 92500;
constexpr uint64_t kRequestCyclesPerByte = 800;

void reverse_words(uint8_t* p, size_t bytes) {
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}

}  // namespace

uint32_t& Maple::reg(uint32_t offset) { return holly->registers[offset].value; }

void Maple::init(Holly* h, Scheduler* s) {
    holly = h;
    scheduler = s;

    // SB_MDST: a 1 starts the DMA when it is enabled; a 0 does nothing.
    auto& mdst = holly->registers[SB_MDST];
    mdst.readable = true;
    mdst.writable = true;
    mdst.on_write = [this](uint32_t, uint32_t value) {
        if ((value & 1) && (reg(SB_MDEN) & 1)) {
            reg(SB_MDST) = 1;
            run_dma();
        }
    };
    // SB_MDEN: stores bit 0; a running DMA goes on.
    auto& mden = holly->registers[SB_MDEN];
    mden.readable = true;
    mden.writable = true;
    mden.on_write = [this](uint32_t, uint32_t value) { reg(SB_MDEN) = value & 1; };
    auto& shtcl = holly->registers[SB_MSHTCL];
    shtcl.readable = true;
    shtcl.writable = true;
    shtcl.on_write = [this](uint32_t, uint32_t value) {
        if (value & 1) vblank_latch = false;
    };
    // SB_MDAPRO takes only writes carrying its key in the high half.
    auto& mdapro = holly->registers[SB_MDAPRO];
    mdapro.readable = false;
    mdapro.writable = true;
    mdapro.on_write = [this](uint32_t, uint32_t value) {
        if ((value >> 16) == 0x6155) reg(SB_MDAPRO) = value & 0x7F7F;
    };

    scheduler->slots[kEventSlot].callback = [this](int, int) {
        complete_dma();
        return 0;
    };
}

void Maple::run_dma() {
    uint32_t address = reg(SB_MDSTAR);
    bool reversed = reg(SB_MMSEL) == 0;
    uint64_t request_cost = 0;
    uint64_t answer_cost = 0;
    // A list that never sets its last bit would walk forever; a real list
    // can hold at most one descriptor per word of RAM, so stop there.
    for (uint32_t walked = 0; walked < (32u << 20) / 4; ++walked) {
        uint32_t instruction = read_word(address);
        uint32_t receive = read_word(address + 4) & 0x1FFFFFE0;
        bool last = instruction >> 31;
        uint32_t port = (instruction >> 16) & 3;
        uint32_t pattern = (instruction >> 8) & 7;
        uint32_t words = instruction & 0xFF;
        if (pattern != 0) {
            if (pattern == 2 && port != 3) request_cost += 1;
            if (pattern == 3) request_cost += 1;
            address += 4;
            if (last) break;
            continue;
        }
        // Real lists hold a few descriptors per port; a longer one ends
        // where the queue is full.
        if (responses.size() >= kMaxResponses) break;
        if (!host_pointer(receive, 1)) receive = 0;
        uint32_t frame_bytes = 4 + 4 * words;
        const uint8_t* frame = host_pointer(address + 8, frame_bytes);
        if (!frame) {
            // The DMA stops here. The answers still waiting (this DMA's and
            // an earlier one's) are thrown away, and nothing else happens: an
            // earlier DMA's completion stays armed and still ends it.
            reg(SB_MDST) = 0;
            responses.clear();
            return;
        }
        // The copy is padded so that handlers that look a little past a
        // short frame (command 0x80's checksum) read zeros.
        std::vector<uint8_t> copy(std::max<size_t>(frame_bytes, 32), 0);
        std::memcpy(copy.data(), frame, frame_bytes);
        if (reversed) reverse_words(copy.data(), frame_bytes);
        uint32_t header = load_le32(copy.data());

        reply.clear();
        frame_data = copy.data() + 4;
        frame_length = 4 * words;
        if (port == 3)
            append_word(0xFFFFFFFF);
        else if (port == 0)
            port_a_command(header, words);
        else
            card_command(int(port) - 1, header, words);
        frame_data = nullptr;
        frame_length = 0;

        // An empty port answers at once: it costs nothing.
        if (port != 3) {
            request_cost += frame_bytes + 3;
            answer_cost += reply.size() + 3;
        }
        if (reversed) reverse_words(reply.data(), reply.size());
        reply.resize(reply.size() & ~size_t(3));
        responses.emplace_back(receive, std::move(reply));
        reply.clear();

        address += 12 + 4 * words;
        if (last) break;
    }
    uint64_t delay = answer_cost * kCyclesPerSecond / kAnswerBytesPerSecond +
                     request_cost * kRequestCyclesPerByte;
    delay = std::min(delay, kCyclesPerSecond);
    scheduler->arm(kEventSlot, int32_t(delay));
}

void Maple::complete_dma() {
    if (reg(SB_MDEN) & 1) {
        for (auto& [destination, answer] : responses) {
            if (destination == 0) {
                holly->isterr |= kIsterrMapleCommand;
                holly->update_interrupts();
                continue;
            }
            uint32_t length = uint32_t(answer.size());
            uint8_t* target = host_pointer(destination, length);
            if (!target) continue;
            std::memcpy(target, answer.data(), length);
            dma_written(destination, length);
        }
        reg(SB_MDST) = 0;
        holly->istnrm |= kIstnrmMapleEnd;
        holly->update_interrupts();
    } else {
        reg(SB_MDST) = 0;
    }
    responses.clear();
}

void Maple::vblank_out() {
    if (!(reg(SB_MDEN) & 1)) return;
    if (reg(SB_MDTSEL) != 1) {
        vblank_latch = false;
        return;
    }
    if (vblank_latch) return;
    reg(SB_MDST) = 1;
    run_dma();
    if (reg(SB_MSYS) & (1u << 12)) vblank_latch = true;
}

}  // namespace naomi2
