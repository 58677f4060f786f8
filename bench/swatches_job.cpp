// set_job_s: one set job of fighter 3 on the preview's stand-in set,
// through the worker's port and a real hidden board drawing on the CPU.
#include <chrono>
#include <filesystem>
#include <thread>

#include "game/looks.h"
#include "ui/cards/swatches.h"
#include "ui/preview/preview_board.h"
#include "ui/preview/swatch_port.h"

double bench_set_job_s(const std::string& roms) {
    const std::string zip = roms + "/vf4evoct.zip";
    if (!std::filesystem::exists(zip)) return -1;
    naomi2::init_look_tables();
    swatches::Book book;
    book.game_path = zip;
    book.choices = 16;
    book.has_hair_eyes = true;
    book.make_port =
        vf4preview::swatch_port_maker(vf4preview::board_machine_maker({.scale = 1, .shape = 0, .use_gpu = 0}));
    const auto t0 = std::chrono::steady_clock::now();
    swatches::Set set;
    swatches::swatches_start(book, 3, 0, set);
    // Neither queued nor rendering for a second on end: dropped (a job just
    // picked renders within milliseconds).
    for (int idle = 0;;) {
        {
            std::lock_guard<std::mutex> lock(book.mutex);
            auto it = book.sets.find(6);
            if (it != book.sets.end() && !it->second.provisional) break;
            idle = book.requests.empty() && !book.busy ? idle + 1 : 0;
        }
        if (idle >= 50) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
