// The DIMM board's commands and network status. No network is behind it:
// commands get fixed replies and an interrupt, the start-up command writes
// the board's set-up into system RAM, and a once-a-second event answers the
// game's network checks with status texts.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/byte_order.h"
#include "board/media/media_board.h"
#include "board/media/serial_eeprom.h"

namespace naomi2 {

namespace {
// Plays the DIMM board's side of a register exchange with the game. execute_dimm_command() decodes
// `dimm_command`, overwrites the same registers with the reply and then raises the interrupt. The
// start-up command also fills the set-up area in RAM and arms the network event. From then on
// network_event() posts its own command in those registers and serves one request bit from RAM per
// run, holding back while an earlier interrupt is pending. All RAM access goes through the
// `read32` and `write32` callbacks, and without them the start-up command and the event do
// nothing.
constexpr uint32_t kBlockArea = 0x800000;  // command blocks: the top 8 MB
constexpr uint32_t kBlockBytes = 0x1000;
constexpr uint16_t kReplyBits = 0x04FF;

constexpr uint32_t kConfig = 0x0C01FC04;
constexpr uint32_t kRequests = 0x0C01FC08;
constexpr uint32_t kStatusWord = 0x0C01FC0C;
constexpr uint32_t kSerialCopy = 0x0C01FC40;
constexpr uint32_t kAddress = 0x0C01FC60;
constexpr uint32_t kDns = 0x0C01FC70;
constexpr uint32_t kTexts = 0x0C01FD00;

constexpr uint32_t kOwnAddress = 0x0101A8C0;  // 192.168.1.1 in memory order
constexpr uint32_t kNetmask = 0x00FFFFFF;     // 255.255.255.0
constexpr uint32_t kGateway = 0xFE01A8C0;     // 192.168.1.254
constexpr uint32_t kDnsAddress = 0x08080808;  // 8.8.8.8, never asked
constexpr uint32_t kStatusIdle = 0x03170264;
constexpr uint32_t kStatusDimmChecked = 0x0317A264;
constexpr uint32_t kStatusUnknown = 0x03170100;

// Sub-commands of a group 1 block that answer with their argument.
constexpr uint32_t kAnsweredSubcommands = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7) |
                                          (1u << 8) | (1u << 9) | (1u << 10) | (1u << 12) | (1u << 13) |
                                          (1u << 14) | (1u << 15) | (1u << 16) | (1u << 17) | (1u << 22) |
                                          (1u << 23);

bool dimm_log_enabled() {
    static std::once_flag once;
    static bool enabled = false;
    // The environment is read once, so setting the variable later has no effect. Its presence is
    // what counts, not its value.
    std::call_once(once, [] { enabled = std::getenv("VF4DIMMLOG") != nullptr; });
    return enabled;
}

uint32_t le32(const std::vector<uint8_t>& v, uint64_t at) {
    // `at` has 64 bits so that adding 4 to an offset near 4 GB cannot wrap and pass the test.
    // Reads past the image give 0.
    if (at + 4 > v.size()) return 0;
    return load_le32(v.data() + at);
}
}  // namespace

void MediaBoard::write_ram_text(uint32_t address, const char* text) {
    if (!read32 || !write32) return;
    bool ended = false;
    for (uint32_t at = address; !ended; at += 4) {
        // Each word is read first so that the bytes after the terminator keep their contents.
        // "DIMM0 - GOOD" fills three words and changes only the low byte of the fourth.
        uint32_t word = read32(at);
        for (int k = 0; k < 4 && !ended; ++k) {
            uint8_t c = static_cast<uint8_t>(*text);
            word = (word & ~(0xFFu << (8 * k))) | (static_cast<uint32_t>(c) << (8 * k));
            if (c == 0) ended = true;
            else ++text;
        }
        write32(at, word);
    }
}

void MediaBoard::execute_dimm_command() {
    const uint32_t group = (dimm_command >> 13) & 3;
    // Computed in 32 bits as the board does; a small image puts it far off.
    const uint32_t block = static_cast<uint32_t>(rom.size()) - kBlockArea + (dimm_command & 0xFFu) * kBlockBytes;
    if (dimm_log_enabled()) {
        uint32_t w[6] = {};
        if (group == 1)
            for (int i = 0; i < 6; ++i) w[i] = le32(rom, static_cast<uint64_t>(block) + 4 * i);
        std::fprintf(stderr, "DIMM cmd %04x off %04x par %04x%04x | %x %x %x %x %x %x\n", dimm_command,
                     dimm_offset, dimm_param_high, dimm_param_low, w[0], w[1], w[2], w[3], w[4], w[5]);
    }
    switch (group) {
    case 1: {
        uint32_t result = 0;
        // For an image under 8 MB, `block` has wrapped: 4 MB gives 0xFFC00000. The 64-bit sum
        // makes this test reject it, and the result stays 0. The 8 bytes are the sub-command and
        // its argument.
        if (static_cast<uint64_t>(block) + 8 <= rom.size()) {
            uint32_t sub = le32(rom, block);
            // The limit of 23 keeps the shift within the 32-bit mask. Sub-command 3 returns its
            // argument, while 5 has no bit set and returns 0.
            if (sub <= 23 && (kAnsweredSubcommands >> sub) & 1) result = le32(rom, static_cast<uint64_t>(block) + 4);
        }
        // This must stay an addition: bit 10 of kReplyBits lies inside the 0x7E00 mask and can
        // carry. Command 0x2600 becomes 0x2AFF, where an OR would give 0x26FF.
        dimm_command = static_cast<uint16_t>((dimm_command & 0x7E00) + kReplyBits);
        // Only the low 16 bits of the argument fit in the reply.
        dimm_offset = static_cast<uint16_t>(result);
        dimm_param_low = dimm_param_high = 0xFFFF;
        raise(true);
        return;
    }
    case 2:
    case 3:
        dimm_command = static_cast<uint16_t>((dimm_command & 0x7E00) + kReplyBits);
        dimm_offset = 0;
        dimm_param_low = dimm_param_high = 0xFFFF;
        raise(true);
        return;
    default:
        break;
    }
    // Group 0: only the start-up command (bits 9-12 all set) answers.
    if ((dimm_command & 0x1E00) != 0x1E00 || !write32) return;
    const uint32_t size = static_cast<uint32_t>(rom.size());
    const uint32_t kind = size >= 0x20000000u ? 0x70030000u : size >= 0x10000000u ? 0x70020000u : 0x70010000u;
    // The low part is the size less 16 MB, in megabytes: a 512 MB image gives 0x1F0, so the word
    // is 0x700301F0.
    write32(kConfig, kind | ((size - 0x1000000u) >> 20));
    write32(kStatusWord, kStatusIdle);
    write32(0x0C01FC10, 0);
    write32(0x0C01FC14, 1);
    write32(0x0C01FC20, 0x00078000);
    write32(0x0C01FC24, 0x003E000A);
    write32(0x0C01FC28, 0x0018077F);
    write32(0x0C01FC2C, 0x00010014);
    // Bytes 52-67 of the EEPROM image are copied as four words. Without an EEPROM these words of
    // RAM are left as they were.
    if (eeprom) {
        for (uint32_t i = 0; i < 4; ++i) {
            const uint8_t* p = eeprom->image + 52 + 4 * i;
            write32(kSerialCopy + 4 * i, load_le32(p));
        }
    }
    write32(0x0C01FC18, 0x00010002);
    write32(kAddress, kOwnAddress);
    write32(0x0C01FC64, kNetmask);
    write32(0x0C01FC68, kGateway);
    write32(0x0C01FC6C, kGateway);
    write32(kDns, kDnsAddress);
    // Both ends are included, so nine words are cleared.
    for (uint32_t a = 0x0C01FC74; a <= 0x0C01FC94; a += 4) write32(a, 0);
    dimm_command = 0x8600;
    dimm_offset = 0;
    dimm_param_low = 0;
    dimm_param_high = 0x0C00;
    raise(true);
    // Armed last, so the set-up area is complete before the first network event can look at it.
    if (arm_network_event) arm_network_event(kNetworkPeriod);
}

int MediaBoard::network_event(int, int) {
    if (!read32 || !write32) return 0;
    // A game that leaves the last reply unanswered gets no new one.
    if (irq_pending && irq_pending()) return kNetworkPeriod;
    dimm_command = 0x8C01;
    dimm_offset = 0xFC08;
    dimm_param_low = dimm_param_high = 0;
    raise(true);

    const uint32_t flags = read32(kRequests);
    // The lowest known bit wins and the others wait for a later run: flags of 0x41 leave 0x40
    // here, and the next run that gets this far serves bit 6.
    if (flags & (1u << 0)) {
        write32(kRequests, flags & ~1u);
        // The texts must be written in rising order. This one has 16 characters, so its terminator
        // lands on the first byte of the next slot and is then overwritten by the next text.
        write_ram_text(kTexts, "CHECKING DIMM BD");
        write_ram_text(kTexts + 0x10, "DIMM0 - GOOD");
        write_ram_text(kTexts + 0x20, "DIMM1 - GOOD");
        write_ram_text(kTexts + 0x30, "--- COMPLETED---");
        write32(kStatusWord, kStatusDimmChecked);
    } else if (flags & (1u << 6)) {
        // Bit 0 is already clear in this branch, so the mask really removes just bit 6; the later
        // branches repeat the lower bits in the same way.
        write32(kRequests, flags & ~((1u << 0) | (1u << 6)));
        write32(kAddress, kOwnAddress);
        write32(kStatusWord, kStatusIdle);
    } else if (flags & (1u << 10)) {
        write32(kRequests, flags & ~((1u << 0) | (1u << 6) | (1u << 10)));
        write32(kDns, kDnsAddress);
        write32(kStatusWord, kStatusIdle);
    } else if (flags & (1u << 16)) {
        write32(kRequests, flags & ~((1u << 0) | (1u << 6) | (1u << 10) | (1u << 16)));
        write32(kStatusWord, kStatusIdle);
    } else if (flags & (1u << 17)) {
        write32(kRequests, flags & ~((1u << 0) | (1u << 6) | (1u << 10) | (1u << 16) | (1u << 17)));
        write_ram_text(kTexts, "CHECKING NETWORK");
        write_ram_text(kTexts + 0x10, "NO NETWORK");
        write_ram_text(kTexts + 0x20, "--- COMPLETED---");
        write32(kStatusWord, kStatusIdle);
    } else if (flags != 0) {
        // Reached only when no known bit is set, so clearing the whole word loses no request that
        // another branch would serve.
        write32(kRequests, 0);
        write32(kStatusWord, kStatusUnknown);
    }
    return kNetworkPeriod;
}

}  // namespace naomi2
