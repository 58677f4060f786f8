#pragma once
// The user-visible texts by id, in the chosen language. English is built in;
// another language overrides texts one id at a time and falls back to English
// for every id it lacks. Main thread only.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tr {

constexpr int max_id = 1499;

// A text's id; 0 and ids without a text give "".
struct text {
    std::uint16_t id = 0;
    const char* c_str() const;
    std::string_view key() const;
};

// Ids other code names directly.
enum : std::uint16_t {
    TITLE_PAUSED = 1, TITLE_ONLINE_MATCH = 2, TITLE_WATCHING = 3,
    M_RESUME = 4, M_RESUME_HELP = 5, M_RESUME_MATCH_HELP = 6, M_QUIT = 7, M_QUIT_HELP = 8,
    BACK = 9, BACK_HELP = 10, UPD_OUT = 11, UPD_OUT_HELP = 12, UPD_GET = 13, ON = 14, OFF = 15,
    // The game menus' pages.
    P_DISPLAY = 16, M_DISPLAY_HELP = 17, P_SOUND = 18, M_SOUND_HELP = 19,
    N_PERCENT = 20, S_VOLUME = 21, S_VOLUME_HELP = 22, S_MUSIC = 23,
    S_MUSIC_HELP = 24, S_EFFECTS = 25, S_EFFECTS_HELP = 26, LIST_PAIR = 27,
    D_PICTURE = 28, D_SHAPE = 29, D_WINDOW_SIZE = 30, D_FULLSCREEN = 31,
    D_HUD = 32, D_SHOW_FPS = 33, D_QUALITY = 34, D_SCALE = 35,
    D_AA = 36, D_RENDERER = 37, D_SMOOTH_MOTION = 38, D_VSYNC = 39,
    D_FRAME_LIMIT = 40, D_SCREEN = 41, D_SCREEN_FILTER = 42, D_CRT_COLOURS = 43,
    D_BRIGHTNESS = 44, D_GAMMA = 45, D_SUM_FIT = 46, D_SUM_WINDOW = 47,
    D_SUM_WINDOW_N = 48, D_SHAPE_FIT = 49, D_SHAPE_HELP = 50, D_WINDOW_SIZE_HELP = 51,
    D_FULLSCREEN_HELP = 52, D_HUD_HELP = 53, D_SHOW_FPS_HELP = 54, D_FREE = 55,
    D_WINDOW_N = 56, D_WINDOW_N_IN_WINDOW = 57, N_X = 58, D_SUM_AA = 59,
    R3D_GPU = 60, R3D_CPU = 61, D_SCALE_HELP = 62, D_SCALE_LOWERED = 63,
    D_AA_HELP = 64, D_AA_NOW_CPU = 65, D_AA_NOW_SCALE = 66, D_AA_NOW_BUSY = 67,
    OFF_LOWER = 68, D_SMOOTH_MOTION_VF4_HELP = 69, D_SMOOTH_BUSY = 70, D_VSYNC_HELP = 71,
    D_FRAME_LIMIT_HELP = 72, D_FRAME_LIMIT_SCREEN = 73, D_SCREEN_FILTER_HELP = 74, D_CRT_COLOURS_HELP = 75,
    D_BRIGHTNESS_HELP = 76, D_GAMMA_HELP = 77, D_SCANLINES = 78, D_CRT = 79,
    CRT_SEGA = 80, CRT_SONY = 81, CRT_NTSC_JP = 82, CRT_NTSC_US = 83,
    CRT_PAL = 84, D_NOT_WITH_RENDERER = 85,
    D_LOWER_BUSY = 86, D_LOWER_BUSY_HELP = 87, D_UPSCALE = 88, D_UPSCALE_HELP = 89,
    D_UPSCALE_SHARP = 90, D_UPSCALE_SMOOTH = 91, D_LIGHTING = 92, D_LIGHTING_HELP = 93,
    D_LIGHTING_GPU = 94, D_LIGHTING_CPU = 95, D_DETAIL = 96, D_DETAIL_HELP = 97,
    D_DETAIL_LOW = 98, D_DETAIL_FULL = 99, D_HIGHLIGHTS = 100, D_HIGHLIGHTS_HELP = 101,
    D_HIGHLIGHTS_SOFT = 102, D_HIGHLIGHTS_ARCADE = 103, D_RENDERER_HELP = 104, D_R3D_FAILED = 105,
    AUTO_IS = 106,
    // The Game, Version and Arcade settings pages, and the free camera.
    P_GAME = 400, M_GAME_HELP = 401, M_ARCADE = 402, M_ARCADE_HELP = 403, P_ARCADE = 404, A_RESTART_NOTE = 405,
    A_NOT_YET = 406, A_DIFFICULTY = 407, A_DIFFICULTY_HELP = 408, A_VERY_EASY = 409, A_EASY = 410, A_NORMAL = 411,
    A_HARD = 412, A_VERY_HARD = 413, A_ROUNDS_CPU = 414, A_ROUNDS_CPU_HELP = 415, A_ROUNDS_VS = 416,
    A_ROUNDS_VS_HELP4 = 417, A_ENERGY_CPU = 418, A_ENERGY_CPU_HELP = 1390, A_ENERGY_VS = 420, A_ENERGY_VS_HELP = 421,
    A_TIME_LIMIT = 422, A_TIME_LIMIT_HELP = 423, N_SECONDS = 424, A_STAGE_PICK = 425, A_STAGE_PICK_HELP = 426,
    A_RANDOM = 427, A_SELECTIVE = 428, A_CONTINUE = 429, A_CONTINUE_HELP = 430, A_VS_FINISH = 431,
    A_VS_FINISH_HELP = 432, N_ONE_WIN = 433, N_WINS = 434, A_SERVICE = 435, A_SERVICE_HELP = 436, G_LANGUAGE = 437,
    G_LANGUAGE_HELP = 438, LANG_AUTO_IS = 439, G_PLAY_STYLE = 440, G_PLAY_STYLE_HELP = 441, G_ARCADE = 442,
    G_PC = 443, G_CABINET = 444, G_CABINET_HELP = 445, G_CABINET_1 = 446, G_CABINET_2 = 447, G_RED_FACE = 448,
    G_RED_FACE_HELP = 449, G_RESET = 450, G_RESET_HELP = 451, G_VERSION = 452, G_VERSION_HELP = 453,
    G_ADD_VERSION = 454, G_ADD_VERSION_HELP = 455, G_CHOOSING = 456, G_ZIP_FILTER = 457, G_ADDED = 458, G_LOG = 459,
    G_LOG_HELP = 460, G_UPDATES = 461, G_UPDATES_HELP = 462, G_PLAYING = 463, G_MISSING = 464,
    G_SWITCH_RESTART_HELP = 465, G_SWITCH_Q = 466, G_SWITCH_RESTART = 467, CANCEL = 468, G_STAY_IN = 469,
    D_FREECAM = 470, D_FREECAM_HELP = 471, D_FREECAM_NOT_ONLINE = 472, FREECAM_NOT_ONLINE = 473,
    // The Controls pages and the button set-up.
    P_CONTROLS = 300, M_CONTROLS_HELP = 301, M_CONTROLS_MATCH_HELP = 302, P_PLAYER_1 = 303,
    P_PLAYER_2 = 304, CTL_P1_HELP = 305, CTL_P2_HELP = 306, CTL_SWAP = 307,
    CTL_SWAP_HELP = 308, CTL_PAD = 309, CTL_PAD_HELP = 310, CTL_KEYBOARD = 311,
    CTL_KEYBOARD_HELP = 312, CTL_KEYBOARD2 = 313, CTL_KEYBOARD2_HELP = 314, CTL_PAD_BUTTONS = 315,
    CTL_PAD_BUTTONS_HELP = 316, CTL_PAD_BUTTONS2 = 317, CTL_PAD_BUTTONS2_HELP = 318, CTL_SETUP = 319,
    CTL_SETUP_HELP = 320, CTL_RESET = 321, CTL_RESET_HELP = 322, CTL_GAMEPAD = 323,
    CTL_NONE = 324, CTL_ANY_PAD_NONE = 325, CTL_ANY_PAD = 326, CTL_CHOSEN_PAD_GONE = 327,
    CTL_RESET_SAME_KIND = 328, CTL_RESET_FORGOTTEN = 329, CTL_UP = 330, CTL_DOWN = 331,
    CTL_LEFT = 332, CTL_RIGHT = 333, CTL_GUARD = 334, CTL_PUNCH = 335,
    CTL_KICK = 336, CTL_GUARD_PUNCH = 337, CTL_PUNCH_KICK = 338, CTL_GUARD_KICK = 339,
    CTL_ALL_THREE = 340, CTL_START = 341, CTL_COIN = 342, CTL_MENU = 343,
    P_P1_KEYBOARD = 344, P_P1_KEYBOARD2 = 345, P_P2_KEYBOARD = 346, P_P2_KEYBOARD2 = 347,
    P_P1_PAD = 348, P_P1_PAD2 = 349, P_P2_PAD = 350, P_P2_PAD2 = 351,
    CTL_COMBOS = 352, CTL_COMBOS_HELP = 353, CTL_KEY_HELP = 354, CTL_KEY_HELP_COIN = 355,
    CTL_KEY_HELP_MENU = 356, CTL_KEY_N = 357, PAD_LEFT_STICK = 358, PAD_RIGHT_STICK = 359,
    PAD_DPAD_UP = 360, PAD_DPAD_DOWN = 361, PAD_DPAD_LEFT = 362, PAD_DPAD_RIGHT = 363,
    PAD_TOUCHPAD = 364, CTL_PADB_HELP = 365, CTL_PADB_HELP_COIN = 366, CTL_PADB_HELP_MENU = 367,
    CTL_PRESS_KEY_P1 = 368, CTL_PRESS_KEY_P2 = 369, CTL_PRESS_PAD_P1 = 370, CTL_PRESS_PAD_P2 = 371,
    CTL_PRESS_PAD_VIEW_P1 = 372, CTL_PRESS_PAD_VIEW_P2 = 373, SETUP_NO_PAD = 374, SETUP_UNREADABLE = 375,
    SETUP_PRESS = 376, SETUP_MENU_STEP = 377, SETUP_DISCONNECTED = 378, SETUP_HELD = 379,
    SETUP_TIMEOUT = 380, SETUP_FAILED = 381, SETUP_STEAM = 382, SETUP_DONE = 383,
    SETUP_DONE_BOTH = 384,
    UPD_TOAST = 218,
    G_WHY_NOT_FOUND = 860, G_WHY_NOT_A_SET = 861, G_WHY_NO_BIOS = 862, G_WHY_NO_DISC = 863,
    DATA_COPIED = 1026, DATA_USER_SYSTEM = 1027, DATA_USER_LOCKED = 1028, DATA_USER_HIDDEN_COPY = 1029,
    DATA_USER_NO_ROOM = 1030, DATA_USER_COPY_FAILED = 1031,
    // Ranks, awards and their cards.
    UN_KYU = 780, UN_DAN = 781, UN_DAN_1 = 782, UN_TITLE_1 = 783, UN_TITLE_11 = 793,
    UN_BADGE_KYU = 794, UN_BADGE_DAN = 795, UN_BADGE_DAN_1 = 796, UN_CARD_RANK_UP = 797,
    UN_CARD_UNLOCKED = 798, UN_CARD_ITEM = 799, CU_VF1 = 800, CU_MOVES = 801, CU_OPTION_N = 802,
    CU_ITEM = 803, CU_HEAD = 804, CU_FACE = 805, CU_UPPER = 806, CU_LOWER = 807,
    G_NO_CARD = 808, G_LOOKS_P1 = 809, G_LOOKS_P2 = 810,
    P_CHEATS = 811, C_DURAL = 812, C_DURAL_VF4_HELP = 813, C_DURAL_BOTH = 814, C_INF_TIME = 815,
    C_INF_TIME_HELP = 816, C_INF_ENERGY = 817, C_INF_ENERGY_HELP = 818, C_ALL_ITEMS = 819,
    C_ALL_ITEMS_HELP = 820, M_CHEATS_VF4_HELP = 821, G_LOOKS_HELP = 822, G_ONLINE_PROFILE = 823,
    G_ONLINE_PROFILE_HELP = 824, G_ONLINE_PROFILE_P1 = 825, D_CARD_PANELS = 826, D_CARD_PANELS_HELP = 827,
    D_CARD_STYLE = 828, D_CARD_STYLE_HELP = 829, D_CARD_FOLLOW = 830, D_CARD_ARCADE = 831, D_CARD_DRAWN = 832,
    D_CARD_TEXT = 833, D_CARD_TEXT_HELP = 834, D_CARD_TEXT_JA = 835, D_CARD_TEXT_EN = 836,
    // The Progress page.
    M_PROGRESS = 110, M_PROGRESS_HELP = 111, CU_PROFILE = 112, PR_COMMENT = 113, PR_TEAM_NONE = 114,
    PR_NAME_COMMENT = 115, PR_COMMENT_SUB = 116, PR_TEAM = 117, PR_NAME_TEAM = 118, PR_TEAM_SUB = 119,
    PR_EMBLEM = 120, PR_TITLE = 121, PR_TITLE_HIGHEST = 122, PR_TK_COMBOS = 123, PR_TK_CHICKENS = 124,
    PR_TK_THROWS = 125, PR_TK_REVERSALS = 126, PR_TK_AGGRESSION = 127, PR_TK_GUARDING = 128, PR_TK_PUNISHES = 129,
    PR_RESET = 130, PR_PRESS_AGAIN = 131, PR_DELETE = 132, PR_COL_FIGHTER = 133, PR_COL_RANK = 134,
    PR_COL_ITEMS = 135, PR_COL_WON = 136, PR_COL_LOST = 137, PR_COL_UNLOCKS = 138,
    PR_EMBLEM_NONE = 1171, PR_EMBLEM_N = 1172,
    // The root page's Online row.
    P_ONLINE = 540, M_ONLINE_HELP = 605,
    UN_PANEL_RECORD = 1200,
};

using pairs = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// In the current language.
std::string str(text t);
const char* cstr(text t);
const char* english(text t);
// "{name}" replaced by its value; an unknown name stays as it is.
std::string format(text t, pairs args);
// The same on a given text; values go in as they are (no escaping).
std::string format_pairs(std::string_view given, pairs args);

// A text to be put in words later, in whatever language is current then:
// a text id (or -1 with a literal) with named arguments that are lines too.
struct line {
    int id = -1;
    std::string literal;
    std::vector<std::pair<std::string, line>> args;
    // Written out: clang cannot check the implicit ones of this recursive type.
    line() {}
    line(int i, std::string lit, std::vector<std::pair<std::string, line>> a)
        : id(i), literal(std::move(lit)), args(std::move(a)) {}
};
line make_line(text t, std::vector<std::pair<std::string, line>> args = {});
line make_line(std::string literal);
// In the given language (0 is English); an empty line gives "".
std::string render(const line& l, int language);

// The fourteen languages, English first.
struct language_info {
    const char* code;
    const char* name;  // in its own words
};
constexpr int language_count = 14;
extern const std::array<language_info, language_count> languages;
constexpr int lang_auto = -1;

// The language of a code ("ja", "zh-Hans"), or lang_auto for "auto" and anything unknown.
int parse_language(std::string_view code);
// From LC_ALL, LC_MESSAGES, LANG ("ja_JP.UTF-8"); English when none matches.
int system_language();
// VF_LANG, then the setting, then the system's.
int choose_language(std::string_view setting);
// The current language for str, cstr and format.
void apply_language(int language);
int current_language();
// A translation's text for one id; ids left out stay English.
void set_text(int language, text t, std::string value);

}  // namespace tr
