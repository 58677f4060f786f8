// The preview board: a hidden second board that drives the game to a fight
// with the chosen fighter in a look, on a thread of its own, and films it.
#pragma once

#include "game/looks.h"
#include "ui/preview/preview_machine.h"
#include "ui/preview/preview_pictures.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vf4preview {

class Preview {
public:
    struct Impl;
    using Picture = vf4preview::Picture;

    int32_t scale = 2;
    int32_t shape = 0;
    uint8_t use_gpu = 1;
    std::unique_ptr<Impl> impl;
    std::atomic<int32_t> state{0};

    Preview();
    ~Preview();
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    // Starts the thread on the game's zip; throws std::system_error
    // "thread constructor failed" when no thread can be made.
    void start(const std::string& zip, MachineMaker make);
    uint64_t set_look(int32_t fighter, int32_t costume, const naomi2::Vf4Look& look);
    void set_stage(int32_t stage);
    void set_shown(bool idle);

    // Owner-side reads, each under the mutex.
    std::string error();
    std::vector<uint8_t> item_list(int fighter, int place);
    // The ready picture of request `request`; false while there is none.
    bool ready_picture(uint64_t request, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
    // The due picture (when one is queued) into the shown one; false when none.
    bool take_due_picture(int64_t now_ns);
    // A copy of the shown picture; false while there is none.
    bool shown_picture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
    uint64_t taken();
};

}  // namespace vf4preview
