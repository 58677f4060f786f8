#pragma once
// The AICA sound chip: 64 voices, the 128-step effect DSP, three timers, two
// interrupt controllers, the DMA engine, the real-time clock and the ARM7
// that runs the sound driver. The chip is the ARM7's bus.
//
// Wiring (by the board, before init()): wave_ram (8 MB), wave_stamps and
// stamp_counter (the wave RAM's snapshot stamps), scheduler, irq and
// irq_pending (bit 1 of the system block's istext followed by
// update_interrupts). init() installs the clock (slot 4) and sample (slot 5)
// callbacks; reset() arms them. The front end sets sample_output and the
// two volumes; the game adaptation sets music_threshold.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/event_slots.h"
#include "base/zeroed_bytes.h"
#include "sound/arm7.h"

namespace naomi2 {

class Scheduler;
namespace aica {
struct Tables;
}

class Aica : public arm7::Bus {
public:
    static constexpr uint32_t REGISTER_BYTES = 0x8000;
    static constexpr uint32_t WAVE_BYTES = 0x800000;
    static constexpr int VOICE_COUNT = 64;
    static constexpr int CLOCK_SLOT = slot::kClock;
    static constexpr int SAMPLE_SLOT = slot::kSample;
    static constexpr int32_t SAMPLE_CYCLES = 4535;
    static constexpr int32_t CLOCK_CYCLES = 200000000;
    // Seconds from 1950-01-01 to 1970-01-01: the clock's epoch is 1950.
    static constexpr uint32_t CLOCK_EPOCH_1970 = 631152000;

    // Envelope states.
    static constexpr uint8_t EG_ATTACK = 0;
    static constexpr uint8_t EG_DECAY1 = 1;
    static constexpr uint8_t EG_DECAY2 = 2;
    static constexpr uint8_t EG_RELEASE = 3;
    static constexpr int32_t LEVEL_SILENT = 0x3FF0000;

    // Voice formats.
    static constexpr uint8_t FMT_PCM16 = 0;
    static constexpr uint8_t FMT_PCM8 = 1;
    static constexpr uint8_t FMT_ADPCM = 2;
    static constexpr uint8_t FMT_ADPCM_STREAM = 3;
    static constexpr uint8_t FMT_NOISE = 4;

    // One voice. The layout is the snapshot's byte image (168 bytes,
    // padding kept explicit and zero).
    struct Voice {
        uint8_t active = 0;
        uint8_t format = 0;
        uint8_t loop = 0;
        uint8_t loop_link = 0;
        uint32_t start = 0;      // bytes; bit 0 clear for 16-bit PCM
        uint32_t position = 0;   // sample index from start
        uint32_t fraction = 0;   // 10 bits
        uint32_t step = 0;       // 0x400 = one sample per output sample
        uint32_t loop_start = 0;
        uint32_t loop_end = 0;
        uint32_t loop_end4 = 0;  // (LEA + 3) & ~3, format 3's end
        uint8_t looped = 0;
        uint8_t pad0[3]{};
        int32_t sample = 0;
        int32_t next_sample = 0;
        int32_t adpcm_step = 0;
        int32_t saved_step = 0;
        int32_t saved_sample = 0;
        uint8_t saved = 0;
        uint8_t pad1[3]{};
        int32_t noise = 0;
        int32_t att_left = 0;   // 0.375 dB steps
        int32_t att_right = 0;
        int32_t att_send = 0;
        uint8_t send_slot = 0;  // ISEL
        uint8_t pad2[3]{};
        int32_t level = 0;      // bits 25-16 integer, 16-bit fraction; 0 loudest
        uint8_t eg_state = 0;
        uint8_t pad3[3]{};
        int32_t attack_rate = 0;
        int32_t decay1_rate = 0;
        int32_t decay2_rate = 0;
        int32_t release_rate = 0;
        int32_t decay_level = 0;  // DL << 5
        uint32_t cutoff = 0;      // FLV in bits 28-16, 16-bit fraction
        uint8_t feg_state = 0;
        uint8_t filter_on = 0;
        uint8_t pad4[2]{};
        int32_t feg_rates[4]{};
        int32_t q_coef = 0;
        int32_t y1 = 0;
        int32_t y2 = 0;
        int32_t residual = 0;
        int32_t lfo_count = 0;
        int32_t lfo_period = 0;
        uint8_t lfo_phase = 0;
        uint8_t am = 0;
        uint8_t am_shift = 0;
        uint8_t am_wave = 0;
        uint8_t pm_wave = 0;
        uint8_t pm_depth = 0;
        uint8_t pad5[2]{};
        int32_t pm_mult = 0;  // 1024 = 1.0
    };

    // One entry of the DSP's compiled step list (28 bytes, snapshot layout).
    struct DspStep {
        uint32_t flags = 0;
        int32_t coef = 0;
        uint32_t madrs = 0;
        uint8_t step = 0;         // first step of a run entry
        uint8_t run = 0;          // run length; 0 for an instruction entry
        uint8_t tra = 0;
        uint8_t twa = 0;
        uint8_t iwa = 0;
        uint8_t ewa = 0;
        uint8_t shift = 0;
        uint8_t shift_amount = 0;
        uint8_t saturate = 0;
        uint8_t input_kind = 0;   // 0 MEMS, 1 MIXS, 2 EXTS, 3 none
        uint8_t input_index = 0;
        uint8_t ysel = 0;
        uint8_t ysource = 0;      // 0 coef, 1 FRC_REG, 2 Y_REG >> 11, 3 (Y_REG >> 4) & 0xFFF
        uint8_t pad[3]{};
    };

    // Step-list entry flags.
    static constexpr uint32_t DSP_TWT = 1u << 0;
    static constexpr uint32_t DSP_IWT = 1u << 1;
    static constexpr uint32_t DSP_XSEL = 1u << 2;
    static constexpr uint32_t DSP_ZERO = 1u << 3;
    static constexpr uint32_t DSP_BSEL = 1u << 4;
    static constexpr uint32_t DSP_NEGB = 1u << 5;
    static constexpr uint32_t DSP_YRL = 1u << 6;
    static constexpr uint32_t DSP_FRCL = 1u << 7;
    static constexpr uint32_t DSP_MEM = 1u << 8;
    static constexpr uint32_t DSP_MRD = 1u << 9;
    static constexpr uint32_t DSP_MWT = 1u << 10;
    static constexpr uint32_t DSP_TABLE = 1u << 11;
    static constexpr uint32_t DSP_ADREB = 1u << 12;
    static constexpr uint32_t DSP_NXADR = 1u << 13;
    static constexpr uint32_t DSP_ADRL = 1u << 14;
    static constexpr uint32_t DSP_EWT = 1u << 15;
    static constexpr uint32_t DSP_ACC = 1u << 16;
    static constexpr uint32_t DSP_NEEDS_SHIFTED = 1u << 17;
    static constexpr uint32_t DSP_NEEDS_INPUTS = 1u << 18;
    static constexpr uint32_t DSP_FRC_ZERO = 1u << 19;

    // Variant bits: which working registers some entry loads.
    static constexpr uint32_t DSP_USES_FRC = 1u << 0;
    static constexpr uint32_t DSP_USES_Y = 1u << 1;
    static constexpr uint32_t DSP_USES_ADRS = 1u << 2;

    // The DSP's state (4,316 bytes, snapshot layout).
    struct Dsp {
        int32_t temp[128]{};
        int32_t mems[32]{};
        int32_t mixs[16]{};
        uint32_t ring_base = 0;   // bytes
        uint32_t ring_mask = 0;   // words
        uint32_t mdec_ct = 0;
        uint8_t empty = 0;
        uint8_t changed = 0;
        uint8_t pad[2]{};
        DspStep steps[128]{};
        uint32_t count = 0;
        uint32_t trailing = 0;
        uint32_t variant = 0;
    };

    struct Timer {
        int32_t countdown = 1;  // samples to the next tick
        int32_t period = 1;     // 2^prescale
    };

    // Host-side caches of values derived from voice fields, each checked
    // against its key before use (so a loaded state needs no rebuild).
    struct AttackDivider {
        uint32_t divisor = 0;  // 0 = empty
        uint32_t shift = 0;
        uint64_t magic = 0;    // floor(n / divisor) = (n x magic) >> shift for n < 2^48
    };
    // The filter coefficients' key: the cutoff's integer part (bits 28-16,
    // the only ones that shape the filter) and Q, one word so that a voice
    // checks it at once; 0 = empty (a filled key has bit 31 set).
    static uint64_t filter_key(uint32_t cutoff, int32_t q_coef) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(q_coef)) << 32) | (cutoff >> 16) | 0x80000000u;
    }

    // ---- members, in the chip's order ----
    arm7::Cpu arm;
    // Per-instruction observer for diagnostics; kept empty (the interpreter
    // has no hook for it yet).
    std::function<void(uint32_t pc, uint32_t insn)> observer;
    base::ZeroedBytes* wave_ram = nullptr;    // the board's 8 MB wave RAM
    uint32_t* wave_stamps = nullptr;             // one per 4 KB page, or null
    const uint32_t* stamp_counter = nullptr;     // the stamp a write records
    uint32_t music_threshold = 0;                // wave address; 0 = none
    int32_t music_left = 0;
    int32_t music_right = 0;
    Voice voices[VOICE_COUNT];
    uint64_t active_mask = 0;
    Dsp dsp;
    uint8_t* wave = nullptr;
    uint32_t wave_mask = WAVE_BYTES - 1;
    alignas(4) uint8_t regs[REGISTER_BYTES]{};
    uint32_t clock = 0;                          // seconds since 1950-01-01
    uint32_t clock_seed = CLOCK_EPOCH_1970;
    uint64_t sample_count = 0;
    int16_t last_left = 0;
    int16_t last_right = 0;
    std::vector<int16_t>* sample_output = nullptr;  // interleaved L, R; or null
    // Written by the front end's thread while the chip runs.
    std::atomic<int32_t> music_volume{256};
    std::atomic<int32_t> effects_volume{256};
    // The sound interrupt towards the SH-4: set istext bit 1 to the level
    // and update the system block's interrupts; and read that bit back.
    std::function<void(bool level)> irq;
    std::function<bool()> irq_pending;
    Scheduler* scheduler = nullptr;
    // Cost accounting for benchmarks: when `profile_clock` is set, each
    // sample event adds the clock's ticks spent in the ARM's slice, the
    // voices and the DSP (the rest of the event is not counted).
    struct Profile {
        uint64_t arm = 0, voices = 0, dsp = 0;
    };
    uint64_t (*profile_clock)() = nullptr;
    Profile profile;
    uint8_t video_mode = 0;   // register 0x2C00 bits 15-8 as the SH-4 sees it
    uint8_t arm_reset = 0;    // register 0x2C00 bit 0: 1 holds the ARM
    uint8_t clock_write_enable = 0;
    Timer timers[3];
    uint8_t irq_requested = 0;
    uint32_t irq_requested_level = 0;
    uint32_t irq_latched_level = 0;   // reads back at ARM 0x2D00
    uint32_t irq_ack_word = 0;        // reads back at ARM 0x2D04; always 0

    Aica();
    ~Aica() override;
    Aica(const Aica&) = delete;
    Aica& operator=(const Aica&) = delete;

    // Installs the clock and sample callbacks into the scheduler's slots.
    void init();
    // Board reset of the chip; arms the sample and clock events.
    void reset();

    // Register window (offset R = 0-0x7FFF), as the SH-4, the ARM and the
    // DMA write it.
    void write_register8(uint32_t r, uint32_t value);
    void write_register(uint32_t r, uint32_t value);
    // Reads as the SH-4 sees them, except 0x2C00 (the board decodes it):
    // status refresh for 0x2800-0x2817, DSP arrays for 0x4000-0x457F.
    uint32_t read_register8(uint32_t r);
    uint32_t read_register16(uint32_t r);
    // Voice-register side effects after a write of `size` bytes at offset o.
    void key_on_off(int voice, uint32_t o, int size);
    // Refreshes the status words before a read of 0x2800-0x2817.
    void read_status(uint32_t r, bool byte);
    // TEMP, MEMS and MIXS through the window (bit 1 clear).
    void write_dsp_array(uint32_t r, uint32_t value, int size);
    uint32_t read_dsp_array(uint32_t r) const;

    // The ARM reset register's two fields: a reset bit of 0 releases a held
    // ARM from its reset values, 1 holds it.
    void set_arm_reset(uint8_t mode_byte, uint8_t reset_bit);
    // The clock window (0x00710000 + offset): reads and writes of its
    // 16-bit halves under the write-enable protocol.
    uint32_t clock_read(uint32_t offset, int size) const;
    void clock_write(uint32_t offset, uint32_t value, int size);

    // Clock seed for the host's local wall-clock time.
    static uint32_t seed_rtc();

    // Scheduler callbacks; each returns the delay to its next firing.
    int sample_event();
    int clock_event();

    // One output sample without the ARM slice and timers (the voices, the
    // DSP and the output stage); sample_event runs it.
    void generate_sample();

    // Timers, interrupts and DMA.
    void run_timers();
    void update_arm_interrupt();
    void update_sh4_line();
    void arm_acknowledge();
    void run_dma();

    // Voices.
    void key_on(int voice);
    void key_off(int voice);
    void set_envelope_rates(int voice);
    void set_filter(int voice);
    void set_pitch(int voice);
    void set_lfo(int voice);
    void set_levels(int voice);
    void fetch_samples(Voice& v, uint32_t position, bool last);

    // Effect DSP.
    void dsp_rebuild();
    void dsp_run();

    // 16-bit register word of the image.
    uint32_t reg16(uint32_t r) const {
        return static_cast<uint32_t>(regs[r & 0x7FFE]) | (static_cast<uint32_t>(regs[(r & 0x7FFE) + 1]) << 8);
    }
    void set_reg16(uint32_t r, uint32_t v) {
        regs[r & 0x7FFE] = static_cast<uint8_t>(v);
        regs[(r & 0x7FFE) + 1] = static_cast<uint8_t>(v >> 8);
    }

    // arm7::Bus: wave memory below bit 23, the register window above.
    uint32_t fetch32(uint32_t address) override;
    uint32_t read8(uint32_t address) override;
    uint32_t read16(uint32_t address) override;
    uint32_t read32(uint32_t address) override;
    void write8(uint32_t address, uint32_t value) override;
    void write16(uint32_t address, uint32_t value) override;
    void write32(uint32_t address, uint32_t value) override;

private:
    void stamp_wave(uint32_t index) {
        if (wave_stamps && stamp_counter) wave_stamps[index >> 12] = *stamp_counter;
    }
    // Every sounding voice, adding to {left, right, music left, music right} and MIXS.
    void run_voices(int32_t sums[4]);
    // The output stage's inputs of a voice: its interpolated sample, and
    // the level factors of its left, right and effect send for the
    // envelope's attenuation h (taken before the step moved the envelope).
    void keep_input(const Voice& v, int n, int32_t sample, int32_t h);
    // One sample of a voice but its output, whose inputs it leaves in the
    // lanes for mix_voices, as a voice of this format (0-4) and filter
    // setting. v is voices[n] and the step reaches the record only through
    // v (restrict: the lanes and registers are not the record).
    void voice_step(Voice& __restrict v, int n, uint32_t format, bool filter);
    // The samples at a position for a voice of this format (decode_at's).
    void decode_as(Voice& v, uint32_t format, uint32_t position, bool last);
    // Every voice of `mask`, all of one format and filter setting.
    template <int Format, bool Filter>
    void run_voice_class(uint64_t mask);
    // Files voice n under its format and filter setting; run after every
    // change of either (they are derived from the registers, or loaded).
    void classify_voice(int n);
    // The output stage of every voice stepped this sample: filter and
    // levels, adding to sums and MIXS.
    void mix_voices(int32_t sums[4]);
    // The resonant low-pass filter's coefficients of voice n for a cutoff and Q.
    void filter_coefficients(int n, uint32_t cutoff, int32_t q_coef);
    void mix_voices_scalar(int32_t sums[4]);
#if defined(__x86_64__) || defined(__i386__)
    [[gnu::target("avx2")]] void mix_voices_avx2(int32_t sums[4]);
#endif
    template <int Format>
    void decode_at(Voice& v, uint32_t position, bool last);
    // The samples of a PCM or noise voice at a position before its loop
    // end, kept only with `take` (read either way).
    template <int Format>
    void read_samples_if(Voice& v, uint32_t position, bool take);
    // Voice n, v, stops (v is how the step names it).
    void stop_voice(Voice& v, int n);
    void key_on_off_all();
    void write_timer(int t);
    void write_pending(uint32_t r, uint32_t value, int size);
    uint32_t dma_register_value(uint32_t g);
    void write_wave32(uint32_t a, uint32_t v);
    void dsp_lower();
    template <bool Memory, bool Stamped>
    void dsp_run_ops();

    // The step list lowered for the per-sample run: every choice a step
    // makes once per program is a value here (an index, a mask, a bound),
    // so the run has branches only where a step touches memory. Derived by
    // dsp_rebuild, which every change of the list goes through.
    struct DspOp {
        int32_t coef;          // Y addend: the coefficient, or 0
        int32_t low, high;     // SHIFTED bounds: 24 bits, or none
        uint32_t address;      // MADRS + NXADR
        uint16_t adreb_mask;   // 0xFFF with ADREB, else 0
        uint8_t input;         // INPUTS slot (IRA, at most 0x32)
        uint8_t iwt_slot;      // MEMS slot IWT writes, or the spare one
        uint8_t read_slot;     // memory read IWT takes (step & 3)
        uint8_t mrd_slot;      // memory read MRD fills ((step & 3) ^ 2)
        uint8_t tra, twa;
        uint8_t shift_amount;  // SHIFTED = ACC << this before the bounds
        uint8_t y_slot;        // 0 coefficient, 1 FRC_REG, 2 Y_REG >> 11, 3 (Y_REG >> 4) & 0xFFF
        uint8_t xsel;          // X = INPUTS, else TEMP
        uint8_t bsel;          // B = ACC, else TEMP
        int8_t b_scale;        // B's factor: 1, -1 with NEGB, 0 with ZERO
        uint8_t pad0;
        uint8_t ewa;
        uint8_t flags;         // OP_* below
        uint8_t loads;         // LOAD_* below
        uint8_t frc_shift;     // FRC_REG = (SHIFTED >> frc_shift) & frc_mask
        uint8_t adrs_shift;    // ADRS_REG = SHIFTED or INPUTS >> adrs_shift
        uint8_t pad;
        int32_t frc_mask;
    };
    static constexpr uint8_t OP_TWT = 1, OP_MEM = 2, OP_MRD = 4, OP_MWT = 8, OP_TABLE = 16, OP_EWT = 32,
                             OP_LOADS = 64;
    static constexpr uint8_t LOAD_FRC = 1, LOAD_Y = 2, LOAD_ADRS = 4, LOAD_SHIFT3 = 8;
    DspOp dsp_ops_[128]{};
    uint32_t dsp_op_count_ = 0;
    // Native code for the lowered list (sound/dsp_jit.cpp), host-only like
    // it; none when generation failed or is switched off.
    struct DspNativeFree {
        void operator()(void* code) const;
    };
    std::unique_ptr<void, DspNativeFree> dsp_native_;
    void dsp_build_native();     // after each lowering; the code waits for the list to settle
    bool dsp_generate_native();
    bool dsp_run_native();       // false: not run (no code yet, or rewired since)

public:
    bool dsp_native_active() const;

    // A voice's record with its live filter state: what a snapshot holds.
    Voice voice_record(int n) const;
    // After the records were replaced whole (a loaded snapshot): the live
    // filter state is taken from them.
    void voice_records_loaded();
    // The output stage several voices at a time (hosts with AVX2), or one
    // by one; both give the same bits.
    bool vector_output() const { return vector_output_; }
    void set_vector_output(bool on);

private:

    // Host caches, checked against their keys before use.
    AttackDivider attack_dividers_[VOICE_COUNT];
    // The voices by class, min(format x 2 + filter_on, 9), and those with
    // filter_on: kept by classify_voice, so the sample does not sort them.
    uint64_t voice_classes_[10]{};
    uint64_t filter_voices_ = 0;
    // Bit n set exactly when voices[n].active is 0: a voice in the active
    // mask but not active (only a loaded state can hold one) is skipped.
    uint64_t inactive_voices_ = ~0ull;

    // The voices' output stage, one array per value so that several voices
    // run at once. The filter state here is the live one (the records'
    // copies are filled in by voice_record); the rest is this sample's
    // scratch or a cache checked against its key.
    struct VoiceLanes {
        alignas(32) int32_t y1[VOICE_COUNT]{};
        alignas(32) int32_t y2[VOICE_COUNT]{};
        alignas(32) int32_t residual[VOICE_COUNT]{};
        alignas(32) int32_t input[VOICE_COUNT]{};     // interpolated sample, then filtered
        alignas(32) int32_t level[3][VOICE_COUNT]{};  // left, right, send factors
        // The attenuation h the level factors are for; NO_LEVELS when the
        // static attenuations changed since.
        int32_t level_key[VOICE_COUNT]{};
        alignas(32) int32_t send[VOICE_COUNT]{};      // the effect send out
        // Filter coefficients for filter_key[n]; residual_mask is 0 with
        // exponent 0 (the carried fraction is dropped), else all ones.
        alignas(32) int64_t c1[VOICE_COUNT]{};
        alignas(32) int64_t c2[VOICE_COUNT]{};
        alignas(32) int64_t g[VOICE_COUNT]{};
        alignas(32) int64_t residual_mask[VOICE_COUNT]{};
        uint64_t filter_key[VOICE_COUNT]{};
        uint64_t stepped = 0, filtered = 0, music = 0;  // voice bits of this sample
    };
    static constexpr int32_t NO_LEVELS = INT32_MIN;
    VoiceLanes lanes_;
    bool vector_output_ = false;

    const aica::Tables* tables_ = nullptr;  // the process-wide tables
    bool in_dma_ = false;    // a DMA's own register writes never start another
    bool sh4_line_ = false;  // the line's level when irq_pending is not wired
};

static_assert(sizeof(Aica::Voice) == 168);
static_assert(offsetof(Aica::Voice, looped) == 32);
static_assert(offsetof(Aica::Voice, noise) == 60);
static_assert(offsetof(Aica::Voice, send_slot) == 76);
static_assert(offsetof(Aica::Voice, cutoff) == 108);
static_assert(offsetof(Aica::Voice, feg_rates) == 116);
static_assert(offsetof(Aica::Voice, lfo_phase) == 156);
static_assert(offsetof(Aica::Voice, pm_mult) == 164);
static_assert(sizeof(Aica::DspStep) == 28);
static_assert(sizeof(Aica::Dsp) == 4316);

}  // namespace naomi2
