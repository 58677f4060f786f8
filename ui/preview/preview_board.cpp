// The real hidden board: loading, the field hook, the recompiler, and the
// renderer that draws each captured frame for the preview's sink.
#include "ui/preview/preview_board.h"

#include "base/byte_order.h"
#include "board/board.h"
#include "board/media/game_loading.h"
#include "board/romset/romset.h"
#include "cpu/rec/rec.h"
#include "game/looks.h"
#include "game/vf4.h"
#include "render/renderer.h"
#include "render/texture/texture_cache.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace vf4preview {

namespace {

constexpr uint32_t kFrameBufferWrite = 0x60;  // FB_W_SOF1 in the PVR block

// Joins a board, its recompiler and a renderer behind the Machine interface. A field runs the
// board until its hook fires; frames captured on the way reach the sink, which may draw them from
// inside the call. The board's callbacks hold a plain pointer to this object, so it must not move
// once installed.
class BoardMachine final : public Machine {
public:
    std::unique_ptr<naomi2::Board> board;
    std::unique_ptr<sh4rec::Rec> rec;
    // Made again when the player's 3D renderer changes.
    std::unique_ptr<naomi2::rend::Renderer> renderer = std::make_unique<naomi2::rend::Renderer>();
    uint8_t raster = 0;  // the choice the renderer was made for
    std::function<void(uint64_t)> picture_done;
    std::function<void()> sink;
    const naomi2::Ta::Frame* frame = nullptr;  // only while the sink runs
    int32_t shape = 0;
    uint8_t field_done = 0;

    // The renderer finishes its pending work while the board's memory still exists. The
    // processor's raw pointer is cleared because rec, declared after board, is destroyed before
    // it.
    ~BoardMachine() override {
        renderer->finish_rtt();
        if (board)
            board->cpu.rec = nullptr;
    }

    // The renderer's settings that stay across a new raster.
    void set_up(naomi2::rend::Renderer& r, int32_t scale, uint8_t choice) {
        // Choice 0 keeps drawing off the GPU, 1 allows it, and 2 also sets graphics_card_only. The
        // shape must be set before this call, which copies it into the aspect.
        r.scale = scale;
        r.aspect = shape;
        r.gpu_allowed = choice != 0 ? 1 : 0;
        r.prefer_sdl_gpu = 1;
        r.graphics_card_only = choice == 2 ? 1 : 0;
        r.raster_threads = 1;
        r.hide_hud = 1;
        r.defer_rtt = 1;
        r.use_hook = 1;
        // A new renderer has no hook of its own, so the machine's stored copy is put in. An unset
        // one is skipped, since calling an empty std::function throws.
        if (picture_done)
            r.picture_done = [hook = picture_done](unsigned long long key) { hook(key); };
        raster = choice;
    }

    void install() {
        // Patching from the hook repeats the work at each call, so it also comes back after a
        // reset or a loaded snapshot has replaced memory.
        board->field_hook = [this] {
            naomi2::Board& b = *board;
            naomi2::vf4_patch_code(b);
            naomi2::vf4_fix_backup_data(b);
            naomi2::vf4_patch_call(b);
            renderer->game_wide = naomi2::vf4_set_aspect(b, shape) ? 1 : 0;
            field_done = 1;
        };
        board->ta.capture = 1;
        board->ta.frame_sink = [this](const naomi2::Ta::Frame& f) {
            // The frame is lent for this callback only. Clearing the pointer afterwards makes a
            // later draw return an empty result instead of reading a dead frame.
            frame = &f;
            if (sink)
                sink();
            frame = nullptr;
        };
    }

    void run_field(uint32_t p1, uint32_t p2) override {
        board->maple.inputs[0] = p1;
        board->maple.inputs[1] = p2;
        field_done = 0;
        // run() may return before the field is over, so it is started again until the field hook
        // sets the flag. Without install() this loop would not end.
        while (!field_done) {
            board->cpu.running = 1;
            board->cpu.run();
        }
    }
    void set_frame_sink(std::function<void()> s) override { sink = std::move(s); }
    void set_picture_done(std::function<void(uint64_t key)> hook) override {
        // Kept here as well as in the renderer, so that a renderer made later by raster_choice
        // gets it too.
        picture_done = std::move(hook);
        renderer->picture_done = [hook = picture_done](unsigned long long key) { hook(key); };
    }
    void reset() override { board->reset(); }
    void save(std::vector<uint8_t>& snapshot) override { board->save_state(snapshot); }
    bool load(const std::vector<uint8_t>& snapshot) override {
        return board->load_state(snapshot.data(), snapshot.size());
    }
    uint32_t scene() override { return naomi2::vf4_scene_number(*board); }
    std::span<const uint8_t> ram() override { return board->system_ram; }
    size_t sound_size() override { return board->wave_ram.size(); }
    size_t texture_size() override { return board->texture_ram.size(); }
    const uint8_t* texture() override { return board->texture_ram.data(); }
    size_t area10_size() override { return board->area10_ram.size(); }
    const uint8_t* area10() override { return board->area10_ram.data(); }
    // Through the game's poke: its write notice is what stamps the page for
    // the next snapshot saved into the same vector.
    void poke(uint32_t offset, const void* bytes, uint32_t length) override {
        naomi2::vf4_poke(*board, offset, bytes, length);
    }
    void write_texture(uint32_t offset, const uint8_t* bytes, uint32_t length) override {
        board->write_texture_ram(offset, bytes, length);
    }
    void write_area10(uint32_t offset, const uint8_t* bytes, uint32_t length) override {
        naomi2::Board& b = *board;
        // A zero length would make offset + length - 1 wrap at offset 0. The sum is widened first:
        // in 32 bits, offset 0xFFFFFFFF with length 2 would wrap to 1 and pass.
        if (length == 0 || size_t{offset} + length > b.area10_ram.size())
            return;
        std::memcpy(b.area10_ram.data() + offset, bytes, length);
        const uint32_t page = naomi2::Board::kPageBytes;
        // The copy goes straight into memory, so the touched pages are stamped by hand for the
        // next snapshot. The last page comes from the last byte written: with 4096-byte pages,
        // offset 4090 and length 10 would stamp pages 0 and 1.
        for (uint32_t p = offset / page; p <= (offset + length - 1) / page; ++p)
            b.area10_ram_stamps[p] = b.snapshot_stamp;
    }
    void apply_looks(const naomi2::Vf4Look (&looks)[16]) override {
        naomi2::vf4_apply_look(*board, looks, nullptr, false);
    }
    std::vector<uint8_t> item_list(int fighter, int place) override {
        std::vector<uint8_t> out;
        // Checked before the casts, which would turn -1 into a huge index.
        if (fighter >= 0 && place >= 0)
            naomi2::vf4_item_list(out, *board, uint32_t(fighter), uint32_t(place));
        return out;
    }
    bool position(int player, Vec3& out) override {
        return naomi2::vf4_fighter_position(*board, player, out.x, out.y, out.z);
    }
    float custom_ratio() override { return naomi2::fit_aspect(); }
    bool frame_to_texture() override {
        // Bit 24 of the write address marks a frame drawn into texture memory, not to the screen.
        // Outside the sink there is no frame and the answer is false.
        return frame && (naomi2::load_le32(frame->regs.data() + kFrameBufferWrite) & 0x1000000u) != 0;
    }
    // Works only while the sink runs. When in_flight is set, the picture comes later through the
    // picture_done hook, under this key.
    Drawn draw(float fraction, uint64_t key, std::vector<uint32_t>& pixels) override {
        Drawn d;
        if (!frame)
            return d;
        naomi2::rend::Renderer& r = *renderer;
        r.blend = fraction;
        r.picture_key = key;
        r.recolour_set = board->recolour;
        r.draw_picture(frame, board->texture_ram.data(), 0);
        d.to_texture = r.is_rtt != 0;
        d.in_flight = r.delivered_by_hook != 0;
        d.width = r.width;
        d.height = r.height;
        d.build_ms = r.stats.prepare_ms;
        d.gpu_ms = r.stats.gpu_ms;
        if (!d.to_texture) {
            // Swaps buffers instead of copying: the caller gets the picture, and the renderer
            // takes the caller's old buffer, resized to fit. A texture frame leaves the caller's
            // pixels alone.
            pixels.swap(r.pixels);
            r.pixels.resize(pixels.size());
        }
        return d;
    }
    void hide(bool on, const CameraView& v) override {
        renderer->cut_shadows = {on ? uint8_t{1} : uint8_t{0}, v.other_x, v.other_z, v.radius, v.shown_x, v.shown_z};
    }
    void view_options(int32_t scale_request, uint8_t texture_option) override {
        // Zero or less means keep the present scale.
        if (scale_request > 0 && scale_request != renderer->scale)
            renderer->scale = scale_request;
        renderer->keep_shared_textures = texture_option;
    }
    void raster_choice(uint8_t choice) override {
        if (choice == raster)
            return;
        // The old raster finishes its work first; the new one starts with
        // empty caches, as the main picture's does.
        renderer->finish_rtt();
        auto made = std::make_unique<naomi2::rend::Renderer>();
        // Scale, shadow cut and texture option are carried over from the old renderer, which must
        // therefore live until the assignment at the end.
        set_up(*made, renderer->scale, choice);
        made->cut_shadows = renderer->cut_shadows;
        made->keep_shared_textures = renderer->keep_shared_textures;
        // set_up turns deferred drawing and the hook on, so a machine already switched to
        // synchronous drawing has to be switched back here.
        if (!renderer->defer_rtt) {
            made->defer_rtt = 0;
            made->use_hook = 0;
        }
        renderer = std::move(made);
    }
    std::vector<KeptTexture> kept_textures() override {
        std::vector<KeptTexture> out;
        for (naomi2::rend::SharedTexture& t : renderer->shared_textures())
            out.push_back({t.content_hash, t.tcw, t.tsp, t.width, t.height, std::move(t.texels)});
        return out;
    }
    void forget_kept_textures() override { renderer->clear_shared_textures(); }
    void draw_synchronously() override {
        renderer->defer_rtt = 0;
        renderer->use_hook = 0;
    }
    // Shares the steady clock with sleep_until, so times from here can be passed there, and
    // changes to the wall clock do not disturb them.
    int64_t now_ns() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleep_until(int64_t ns) override {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
    }
};

// Reads three bytes at 0x134, which is 308. A shorter image gives an empty serial, which matches
// no row of the version table.
std::string serial_of(const std::vector<uint8_t>& rom) {
    if (rom.size() < 312)
        return {};
    return std::string(reinterpret_cast<const char*>(rom.data() + 0x134), 3);
}

}  // namespace

// Drops the folders and the last four characters, taken to be the extension: "roms/game.zip" gives
// "game". A name under four characters stays whole.
std::string set_name_of(const std::string& zip) {
    const size_t slash = zip.find_last_of("/\\");
    std::string name = slash == std::string::npos ? zip : zip.substr(slash + 1);
    if (name.size() >= 4)
        name.resize(name.size() - 4);
    return name;
}

// Loads the BIOS, then the game, and checks the version before the recompiler is made. On failure
// it returns null with the reason in error, and the half-built machine is freed.
std::unique_ptr<Machine> make_board_machine(const std::string& zip, const BoardSettings& settings,
                                            Version& version, std::string& error) {
    BiosImages bios;
    if (!naomi2::load_bios_and_eeproms(bios, zip)) {
        error = bios.error;
        return nullptr;
    }
    auto m = std::make_unique<BoardMachine>();
    m->board = std::make_unique<naomi2::Board>(bios.bios, bios.serial_eeprom, bios.main_eeprom);
    naomi2::Board& b = *m->board;
    if (!naomi2::load_game_roms(b.media, zip)) {
        error = b.media.error;
        return nullptr;
    }
    // The choice depends on the game's ROM, so it comes after loading, and before the reset so
    // that the board starts with the chosen image.
    if (naomi2::choose_bios_member(bios, b.media.rom))
        b.bios = bios.bios;
    b.reset();
    uint32_t select_table = 0, select_index = 0;
    if (!naomi2::vf4_version_table(b) || !naomi2::vf4_player_records(b, select_table, select_index) ||
        !preview_version(serial_of(b.media.rom), b.media.gdrom != 0, version)) {
        error = "no preview for this version";
        return nullptr;
    }
    // Written only now because preview_version assigns the whole record and would overwrite them.
    version.select_table = select_table;
    version.select_index = select_index;
    // The preview always recompiles, with Evolution's seeds for a set name
    // it does not know.
    const sh4rec::Config* config = sh4rec::config_for_set(set_name_of(zip));
    if (!config)
        config = sh4rec::vf4evoct_config();
    m->rec = std::make_unique<sh4rec::Rec>(*config);
    // The four bytes at 0x420 end at 1060; a smaller image keeps the recompiler's own entry point.
    if (b.media.rom.size() >= 1060)
        m->rec->set_entry_point(naomi2::load_le32(b.media.rom.data() + 0x420));
    // A borrowed pointer: the machine owns the recompiler and clears this in its destructor.
    b.cpu.rec = m->rec.get();
    m->shape = settings.shape;
    m->set_up(*m->renderer, settings.scale,
              settings.use_gpu == 0 ? uint8_t{0} : settings.graphics_card_only ? uint8_t{2} : uint8_t{1});
    m->install();
    return m;
}

MachineMaker board_machine_maker(const BoardSettings& settings) {
    // Captures the settings by value, so the maker can run later, on the preview's thread, after
    // the caller's copy is gone.
    return [settings](const std::string& zip, Version& version, std::string& error) {
        return make_board_machine(zip, settings, version, error);
    };
}

}  // namespace vf4preview
