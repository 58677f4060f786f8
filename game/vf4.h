#pragma once
// Game adaptation for Virtua Fighter 4: which of the five versions runs,
// where each keeps its state in system RAM, and the small read-only queries
// built on that. Every query tells the version again from the board's game
// image and medium: nothing is cached, because another game may be loaded
// into the same board. All offsets are byte offsets into system RAM.
#include <cstdint>
#include <string>
#include <vector>

namespace naomi2 {

class Board;

enum class Vf4Version : uint8_t { none, vf4cart, vf4, vf4evoct, vf4evo, vf4tuned };

// The serial word at image offset 0x134 ("BDM\0" and so on), 0 for an
// image shorter than 312 bytes.
uint32_t vf4_serial(const uint8_t* begin, const uint8_t* end);
inline constexpr uint32_t kSerialBdm = 0x004D4442;  // "BDM\0"
inline constexpr uint32_t kSerialBfb = 0x00424642;  // "BFB\0"
inline constexpr uint32_t kSerialBhx = 0x00584842;  // "BHX\0"

// The running version: the serial and the GD-ROM flag.
Vf4Version vf4_version(const Board& board);
const char* vf4_version_name(Vf4Version v);

struct Vf4CodePatch {
    uint32_t offset;
    uint16_t game;
    uint16_t patched;
};

struct Vf4PointerPatch {
    uint32_t offset;
    uint32_t game;
    uint32_t patched;
};

// The per-version offsets that the look, item and state code share.
struct Vf4Offsets {
    std::vector<Vf4CodePatch> look_code_patches = {};
    std::vector<Vf4PointerPatch> look_pointer_patches = {};
    uint32_t stub_offset = 0;     // must hold 0xE000000B before a look patch; 0 none
    uint32_t player_record = 0;   // player 1's state record; byte 3 low nibble = fighter
    uint32_t player_stride = 0;
    uint32_t presence_word = 0;
    uint32_t presence_mask = 0;   // 0: bit 2 of the byte at presence_word (+1 for player 2)
    uint32_t item_table = 0;
    uint32_t alt_item_header = 0;
    uint32_t alt_item_fighter = 0;
    uint32_t alt_item_switch = 0;
    uint32_t colour_word[2] = {};
    uint32_t colour_bits = 0;
    uint32_t item_word[2] = {};
    uint32_t hair_eyes_byte = 0;
    uint8_t count_in_entries = 0;
    uint32_t fighter_words = 0;
    uint32_t look_choice_word = 0;
    uint32_t item_header_stride = 0;
    uint32_t item_entry_size = 0;
    uint32_t item_base = 0;
    uint32_t item_bias = 0;
    uint32_t fighter_byte = 0;    // 0: byte 3 of the player state records
};

// The running version's record, or null.
const Vf4Offsets* vf4_version_table(const Board& board);
// The records by version (null for none); the same objects.
const Vf4Offsets* vf4_offsets_of(Vf4Version v);

// What a version's looks can hold.
struct Vf4LookFacts {
    bool twenty_colours = false;
    bool hair_and_eyes = false;
    bool vf1_model = false;
    bool change_moves = false;
};
Vf4LookFacts vf4_look_facts(Vf4Version v);

// The item numbers the game offers `fighter` (0-15) in `slot` (0-3).
void vf4_item_list(std::vector<uint8_t>& out, const Board& board, uint32_t fighter, uint32_t slot);

inline constexpr uint32_t kSceneFight = 9;
inline constexpr uint32_t kSceneMatchEnd = 15;
inline constexpr uint32_t kFighterDural = 13;

struct Vf4MatchState {
    uint32_t scene = 0;
    uint8_t p1_present = 0, p2_present = 0;
    uint32_t p1_fighter = 0, p2_fighter = 0;
    uint32_t p1_rounds = 0, p2_rounds = 0;
};

struct Vf4RoundState {
    uint32_t phase = 0;  // 0 none, 1 selecting, 2 in a match
    uint8_t match_start = 0;
    uint8_t p1_present = 0, p2_present = 0;
    int32_t p1_fighter = -1, p2_fighter = -1;
    bool operator==(const Vf4RoundState&) const = default;
};

bool vf4_read_match_state(const Board& board, Vf4MatchState& out);
uint32_t vf4_scene_number(const Board& board);
// Only the Evolution and Final Tuned versions have a state word.
bool vf4_read_round_state(const Board& board, Vf4RoundState& out);
// The select table (18 rows of 12 bytes) and the select cursor bytes.
bool vf4_player_records(const Board& board, uint32_t& select_table, uint32_t& select_cursor);
// The state word (12 bytes before the scene word), 0 when the version has none.
uint32_t vf4_state_word_offset(Vf4Version v);
uint32_t vf4_scene_word_offset(Vf4Version v);
bool vf4_fighter_position(const Board& board, int player, float& x, float& y, float& z);
bool vf4_gdrom_evo_or_tuned(const Board& board);
// 4 for Final Tuned, 2 for the Evolution GD-ROM, else 0.
int vf4_gdrom_class(const Board& board);
// The wave-RAM address that splits music from effects; 0 when unknown.
uint32_t vf4_music_address(const uint8_t* begin, const uint8_t* end);

struct Vf4Stage {
    uint64_t number;
    const char* code;
};
const std::vector<Vf4Stage>& vf4_stage_codes();

// ---- display aspect ----

inline constexpr uint32_t kAspect4x3 = 0x3FAAAAAB;
inline constexpr uint32_t kAspect16x10 = 0x3FCCCCCD;
inline constexpr uint32_t kAspect16x9 = 0x3FE38E39;
inline constexpr uint32_t kAspect64x27 = 0x4017B426;

// The front end's "fit" aspect (window width / height), written from the
// main thread; 16/9 at first.
float fit_aspect();
void set_fit_aspect(float value);
// The float bits of an aspect mode (0-4; others give 4:3).
uint32_t vf4_aspect_bits(int mode);
// The aspect mode of a `shape` text ("4:3" 0, "16:10" 1, "16:9" 2, "21:9" 3,
// "fit" 4); -1 for any other text.
int vf4_aspect_mode_of_shape(const std::string& shape);
// Writes the mode's ratio at the version's sites; true when every site
// was recognised and the new ratio is wider than 4:3.
bool vf4_set_aspect(Board& board, int mode);

// ---- writes into game memory ----

// Copies `length` bytes to RAM `offset` unless they already stand there,
// then sends the write notice for the 4-byte-aligned span. Returns the
// number of bytes written (0 when nothing changed or the span is outside RAM).
uint32_t vf4_poke(Board& board, uint32_t offset, const void* source, uint32_t length);

bool vf4_patch_code(Board& board);
void vf4_patch_word(Board& board, bool red_face);
void vf4_patch_pointers(Board& board, bool detail_low);
void vf4_patch_call(Board& board);
// Final Tuned's fixes, made by the card step while the base patches hold.
void vf4_tuned_fixes(Board& board);
// Dural on the character select; `cheat_dural` bit 0 player 1, bit 1 player 2.
void vf4_dural_select(Board& board, uint32_t cheat_dural);

// Infinite time and energy: the values they hold between fields.
class Vf4Holds {
public:
    // Holds the round timer while `on` (Evolution GD-ROM and Final Tuned).
    void time(Board& board, bool on);
    // Refills the energy of the players in `players` (bits 0, 1) 60 fields
    // after a hit (Final Tuned).
    void energy(Board& board, uint32_t players);
    int32_t saved_timer() const { return saved_timer_; }

private:
    int32_t saved_timer_ = -1;
    uint32_t saved_companion_ = 0;
    int32_t saved_energy_[2] = {};
    uint32_t counter_[2] = {};
};

// ---- arcade settings in backup memory ----

enum class Setting : int {
    difficulty = 0,
    energy_cpu = 1,
    energy_player = 2,
    rounds_cpu = 3,
    rounds_player = 4,
    time_limit = 5,
    stage_select = 6,
    continue_play = 7,
    versus_finish = 8,
};
inline constexpr int kSettingCount = 9;

struct SettingRange {
    int32_t min, max;
};
// The permitted range of each setting, in index order.
const SettingRange* game_setting_ranges();

struct GameSettings {
    int32_t value[kSettingCount] = {};
    int32_t& operator[](Setting s) { return value[static_cast<int>(s)]; }
    int32_t operator[](Setting s) const { return value[static_cast<int>(s)]; }
};

bool game_settings_read(const uint8_t* image_begin, const uint8_t* image_end, const uint8_t* backup,
                        GameSettings& out);
bool game_settings_write(const uint8_t* image_begin, const uint8_t* image_end, uint8_t* backup,
                         const GameSettings& values);
uint16_t backup_crc16(const uint8_t* data, int32_t length);
// The system block: the first 36 bytes of the board EEPROM in the order the
// game reads them (see system_block below). True when it wrote.
bool game_settings_defaults(uint8_t* system_block, const uint8_t* image_begin, const uint8_t* image_end,
                            bool home_style, int32_t cabinet_players);
// The system block of a board: the I/O board's EEPROM, which is what the
// game reads over the Maple bus and what eeprom.bin holds byte for byte.
// (Board::main_eeprom is only the power-on copy, in the file's exchanged
// order; it is never edited here.)
uint8_t* system_block(Board& board);
bool game_settings_defaults(Board& board, bool home_style, int32_t cabinet_players);
// Turns the card and network switches of a saved game off; true when it
// changed the block (the front end then logs kBackupFixedLine).
bool vf4_fix_backup_data(Board& board);
inline constexpr const char* kBackupFixedLine = "ombrel: card and network switches turned off in the save";

}  // namespace naomi2
