#pragma once
// The colour of every look choice and the texel masks of the colour slots,
// the hair and the eyes, learned in the background by rendering a fighter on
// a hidden preview board of its own and comparing the renders; kept per game
// in a Book, handed to the look recolouring and saved in swatches.txt.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/safe_file.h"
#include "game/looks.h"

namespace naomi2 {
class Board;
}

namespace swatches {

// One decoded texture the preview's renderer recorded while capture was on;
// texels are width x height words, bytes R, G, B, A in memory order.
struct TexRecord {
    uint64_t hash = 0;  // source hash
    uint32_t tcw = 0;
    uint32_t tsp = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::shared_ptr<const std::vector<uint32_t>> texels;
};
// The records after a render, by source hash.
using Snapshot = std::unordered_map<uint64_t, TexRecord>;

struct Frame {
    std::vector<uint32_t> pixels;  // bytes R, G, B, A in memory order
    uint32_t width = 0;
    uint32_t height = 0;
};

// The worker's preview board as the passes use it. Every call may take the
// preview's own mutex; none takes the Book's.
class PreviewPort {
public:
    virtual ~PreviewPort() = default;
    // Loads the game at render scale 1; throws when no thread can be made.
    virtual void start(const std::string& game_path) = 0;
    virtual void set_shown(bool shown) = 0;  // not shown = paused: renders nothing
    virtual bool paused() = 0;
    virtual void set_capture(bool on) = 0;
    virtual void set_scale(int32_t scale) = 0;
    virtual void set_camera(float yaw, float distance, float height) = 0;
    virtual uint64_t set_look(int32_t fighter, int32_t costume, const naomi2::Vf4Look& look) = 0;
    // The frame of request `request` once it is captured and not empty.
    virtual bool ready_frame(uint64_t request, Frame& out) = 0;
    virtual bool failed() = 0;  // the game could not be loaded
    // The renderer's texture records: a copy, and emptying them.
    virtual std::vector<TexRecord> textures() = 0;
    virtual void clear_textures() = 0;
    // Pictures finished so far.
    virtual uint64_t pictures() = 0;
};
using PortMaker = std::function<std::unique_ptr<PreviewPort>()>;

// A steady clock in milliseconds and a sleep on it, so tests can run time.
struct Clock {
    std::function<int64_t()> now_ms;
    std::function<void(int64_t)> sleep_ms;
};
Clock steady_clock();

inline constexpr int kSlots = 4;
inline constexpr int kMaxChoices = 20;

// The masks that show only while an item is worn: 0 hair, 1 eyes.
struct UnderRecord {
    std::vector<naomi2::TexMask> lists[2];
};

struct Set {
    int slots[kSlots][kMaxChoices];
    int hair[3];
    int eyes[4];
    std::vector<naomi2::TexMask> masks[naomi2::kMaskSlots];  // 0 hair, 1 eyes, 2-5 slots 0-3
    std::map<int, UnderRecord> unders;                       // by item code
    bool provisional = false;
    Set();
};

class Book {
public:
    struct Under {
        int key = 0;   // fighter x 2 + costume
        int code = 0;  // slot x 256 + item
        bool operator==(const Under&) const = default;
    };

    std::string game_path;
    std::string file_path;
    int choices = 16;
    bool has_hair_eyes = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::map<int, Set> sets;
    std::deque<int> requests;
    std::deque<Under> item_requests;
    int wanted = -1;
    std::deque<int> background;
    std::deque<Under> background_items;
    bool keep_preview = false;
    int mode = 0;
    int current = -1;
    bool preempted = false;
    bool background_cancelled = false;
    bool stop = false;
    std::atomic<bool> busy{false};
    std::atomic<uint64_t> generation{0};
    std::unique_ptr<PreviewPort> preview;
    std::thread worker;

    // Seams: the preview board, the clock, the thread maker and the file's
    // save steps.
    PortMaker make_port;
    Clock clock = steady_clock();
    std::function<std::thread(std::function<void()>)> spawn;
    SaveFileOps save_ops;
    // A failed save of the file was logged; the next one that works lifts
    // it (worker thread only).
    bool save_failure_told = false;
    // The running job (worker thread only).
    int job_fighter = 0;
    int job_costume = 0;

    Book();
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    void run();
    // Starts the worker when there is none; the mutex is held. A thread that
    // cannot be made is logged and the Book goes on without one.
    void start_worker();
};

// The page's calls (main thread).
bool swatches_start(Book& book, int fighter, int costume, Set& out);
void swatches_queue_items(Book& book, int fighter, int costume, const naomi2::Vf4Look& look);
void swatches_queue_start(Book& book, const std::vector<int>& keys, const std::vector<Book::Under>& items);
void swatches_warm_up(Book& book);
// Into the game's base colours and mask lists; takes no lock of the Book.
void apply_swatch_set(int key, const Set& set);

// One job on the worker's preview (worker thread); true when every pass
// finished. `item_look` is null for a set job.
bool render_swatch_set(Book& book, int fighter, int costume, Set& out, const naomi2::Vf4Look* item_look);
// Renders a look and waits for its frame; false when given up.
bool await_render(Book& book, const naomi2::Vf4Look& look, Frame& out);
Snapshot snapshot_textures(Book& book);
// The one record of `search` absent from `absent` with the reference's size
// and format; null when there is none or more than one.
const TexRecord* find_unique_texture(const Snapshot& search, const Snapshot& absent, const TexRecord& ref);
// One texture of the variant-1 snapshot against the other snapshots; a mask
// found is appended to `list` unless it holds that texture already.
void compare_texture(const TexRecord& t, const Snapshot& variant1, const std::vector<const Snapshot*>& others,
                     std::vector<naomi2::TexMask>& list);

// The file. What the running game's version allows.
struct GameFacts {
    bool known = false;
    int choices = 16;
    bool hair_eyes = false;
};
GameFacts game_facts(const naomi2::Board& board);

struct FileLimits {
    uint64_t file_bytes = 64ull << 20;
    size_t list_masks = 64;
    uint64_t mask_bytes = 256ull << 20;
};

struct FileRequest {
    GameFacts facts;
    std::unique_ptr<Book>* owner = nullptr;
    std::string* made_for = nullptr;
    std::string game_path;
    std::string game_folder;
    uint64_t* last_seen = nullptr;
    PortMaker make_port;  // for the new Book
    FileLimits limits;
    // Seam: called once the game's tables are emptied for the new Book,
    // before the file is read.
    std::function<void()> cleared;
};
void read_swatch_file(FileRequest& request);
// The file's text of a Book's sets (provisional ones left out).
std::string swatch_file_text(const std::map<int, Set>& sets, int choices);
// Parses file text into sets; false when a version or choice count stopped it.
void parse_swatch_text(const std::string& text, int choices, std::map<int, Set>& sets, const FileLimits& limits = {});
// Writes the Book's sets to its file (worker thread), making the set's
// folder first when it is not there yet. True when the file holds them; a
// failure is logged once, until a save works again, and the next result
// tries again.
bool write_swatch_file(Book& book);

}  // namespace swatches
