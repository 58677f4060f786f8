// The swatch worker: one thread per Book that picks the most urgent job,
// renders it on its own preview and stores, applies and saves the result.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "ui/cards/swatches.h"

namespace swatches {
namespace {

// Turns queued keys and item codes into finished sets on a worker thread, and holds the page calls
// that fill the queues. Those calls change the queues under the Book's mutex and wake run(), where
// pick() chooses the most urgent job. Rendering goes on with the mutex released; await_render
// takes it briefly at each poll to see whether to stop or yield. A finished job is merged into
// `sets`, applied and saved, while an interrupted one is queued again or dropped. `wanted`,
// `current` and `mode` decide which job gives way.
constexpr int64_t kRenderDeadlineMs = 40000;
constexpr size_t kMaxItemRequests = 8;

bool complete(const Book& b, int key) {
    auto it = b.sets.find(key);
    return it != b.sets.end() && !it->second.provisional;
}

// An entry counts even when its lists are empty, so an item that uncovered no mask is not rendered
// again.
bool has_under(const Book& b, const Book::Under& u) {
    auto it = b.sets.find(u.key);
    return it != b.sets.end() && it->second.unders.count(u.code);
}

template <class Q, class V>
bool take_out(Q& q, const V& v) {
    auto it = std::find(q.begin(), q.end(), v);
    if (it == q.end()) return false;
    q.erase(it);
    return true;
}

// With `any` false there is nothing to render, just a preview to make.
struct Job {
    bool any = false;
    bool item = false;
    Book::Under u;
};

// With the lock held.
Job pick(Book& b) {
    // Urgency runs from the wanted set through the wanted item, requested sets, requested items
    // and background items to background sets. `mode` keeps the result for should_yield: 0 for the
    // wanted key, 1 for another request, 2 for background work.
    auto wanted_item = std::find_if(b.item_requests.begin(), b.item_requests.end(), [&](const Book::Under& u) {
        return u.key == b.wanted && complete(b, u.key);
    });
    if (std::find(b.requests.begin(), b.requests.end(), b.wanted) != b.requests.end() && !complete(b, b.wanted)) {
        take_out(b.requests, b.wanted);
        b.mode = 0;
        return {true, false, {b.wanted, 0}};
    }
    if (wanted_item != b.item_requests.end()) {
        const Book::Under u = *wanted_item;
        b.item_requests.erase(wanted_item);
        b.mode = 0;
        return {true, true, u};
    }
    if (!b.requests.empty()) {
        const int key = b.requests.front();
        b.requests.pop_front();
        b.mode = key == b.wanted ? 0 : 1;
        return {true, false, {key, 0}};
    }
    for (auto* q : {&b.item_requests, &b.background_items}) {
        if (q->empty()) continue;
        const Book::Under u = q->front();
        b.mode = q == &b.background_items ? 2 : (u.key == b.wanted ? 0 : 1);
        // An item builds on its finished set, so an incomplete set is rendered first while the
        // item stays queued. With key 7, code 259 and no set 7, this gives the job {7, 0}; once
        // that set is complete, a later pick gives {7, 259}.
        if (complete(b, u.key)) {
            q->pop_front();
            return {true, true, u};
        }
        return {true, false, {u.key, 0}};
    }
    if (!b.background.empty()) {
        const int key = b.background.front();
        b.background.pop_front();
        b.mode = 2;
        return {true, false, {key, 0}};
    }
    return {};
}

bool has_work(const Book& b) {
    return !b.requests.empty() || !b.item_requests.empty() || !b.background.empty() ||
           !b.background_items.empty() || (b.keep_preview && !b.preview);
}

bool should_yield(const Book& b) {
    // The page is no longer shown: no job goes on, so nothing grows while
    // it is away.
    if (b.page_gone) return true;
    // A requested job for the wanted key runs on. Other requested jobs yield to the wanted key
    // alone, and background jobs to any request.
    if ((b.mode == 0 || b.mode == 1) && b.wanted == b.current) return false;
    if (b.wanted >= 0 && !complete(b, b.wanted) &&
        std::find(b.requests.begin(), b.requests.end(), b.wanted) != b.requests.end())
        return true;
    if (std::any_of(b.item_requests.begin(), b.item_requests.end(),
                    [&](const Book::Under& u) { return u.key == b.wanted; }))
        return true;
    return b.mode == 2 && (b.background_cancelled || !b.requests.empty() || !b.item_requests.empty());
}

void copy_set(const Set& from, Set& to) { to = from; }

}  // namespace

Set::Set() {
    for (auto& s : slots) std::fill(std::begin(s), std::end(s), -1);
    std::fill(std::begin(hair), std::end(hair), -1);
    std::fill(std::begin(eyes), std::end(eyes), -1);
}

Clock steady_clock() {
    return {[] {
                return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
            },
            [](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
}

Book::Book() : spawn([](std::function<void()> body) { return std::thread(std::move(body)); }) {}

Book::~Book() {
    {
        // Setting the flag under the mutex keeps the worker from missing the wake between testing
        // its condition and falling asleep.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    // The mutex is free here because the worker needs it to see `stop`. The preview goes after the
    // join, since the worker uses it until then.
    if (worker.joinable()) worker.join();
    preview.reset();
}

void Book::start_worker() {
    if (worker.joinable() || stop) return;
    try {
        worker = spawn([this] { run(); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "swatches: no worker (%s)\n", e.what());
    }
}

bool await_render(Book& book, const naomi2::Vf4Look& look, Frame& out) {
    PreviewPort& p = *book.preview;
    const uint64_t request = p.set_look(book.job_fighter, book.job_costume, look);
    const int64_t deadline = book.clock.now_ms() + kRenderDeadlineMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(book.mutex);
            if (book.stop) return false;
            if (should_yield(book)) {
                // Tells run() that the job was interrupted and may be queued again. A stop, a
                // failed load or a timeout leaves it false.
                book.preempted = true;
                return false;
            }
        }
        if (p.ready_frame(request, out)) return true;
        if (p.failed() || book.clock.now_ms() >= deadline) return false;
        book.clock.sleep_ms(5);
    }
}

void Book::run() {
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex);
        if (preview && !preview->paused()) preview->set_shown(false);
        wake.wait(lock, [&] { return stop || has_work(*this); });
        if (stop) return;
        const Job job = pick(*this);
        if (job.any) {
            preempted = false;
            // The key stays here after the job ends, which is why swatches_start tests `busy` as
            // well.
            current = job.u.key;
        } else {
            current = -1;
        }
        // A job can be queued a second time, for instance just before `busy` is set; the copy is
        // dropped here once the first is done.
        if (job.any && (job.item ? has_under(*this, job.u) : complete(*this, job.u.key))) continue;
        Set out;
        if (job.item) {
            const Set& s = sets[job.u.key];
            for (int i = 0; i < naomi2::kMaskSlots; ++i) out.masks[i] = s.masks[i];
        }
        lock.unlock();

        if (!preview) {
            std::unique_ptr<PreviewPort> made = make_port ? make_port() : nullptr;
            if (!made) {
                std::fprintf(stderr, "swatches: no preview board\n");
                std::lock_guard<std::mutex> relock(mutex);
                // Queues and keep_preview go together: anything left would keep has_work true and
                // spin this loop.
                requests.clear(), item_requests.clear(), background.clear(), background_items.clear();
                keep_preview = false;
                continue;
            }
            made->set_scale(1);
            try {
                made->start(game_path);
            } catch (const std::exception& e) {
                // The board is kept even so; with `preview` set, keep_preview no longer counts as
                // work.
                std::fprintf(stderr, "swatches: no preview board (%s)\n", e.what());
            }
            made->set_camera(70.f, 2.8f, 0.f);
            if (!job.any) made->set_look(0, 0, naomi2::Vf4Look{});
            std::lock_guard<std::mutex> relock(mutex);
            preview = std::move(made);
        }
        if (!job.any) continue;

        const int64_t began = clock.now_ms();
        preview->set_shown(true);
        busy = true;
        job_fighter = job.u.key / 2;
        job_costume = job.u.key % 2;
        naomi2::Vf4Look item_look{};
        // Code 259 puts item 3 into items[1], and code 5 puts item 5 into items[0].
        if (job.item) item_look.items[job.u.code / 256] = uint8_t(job.u.code % 256);
        const bool ok = render_swatch_set(*this, job_fighter, job_costume, out, job.item ? &item_look : nullptr);
        busy = false;

        if (!ok) {
            std::lock_guard<std::mutex> relock(mutex);
            if (preempted) {
                // Interrupted requests go to the back of their queue, background jobs to the
                // front. page_gone is set only along with background_cancelled, so a job cut short
                // by the page leaving is dropped.
                if (mode != 2 && !page_gone) {
                    if (job.item) item_requests.push_back(job.u);
                    else requests.push_back(job.u.key);
                } else if (!background_cancelled) {
                    if (job.item) background_items.push_front(job.u);
                    else background.push_front(job.u.key);
                }
            } else {
                auto same_key = [&](const Under& u) { return u.key == job.u.key; };
                // pick() asks for an incomplete set as long as an item of it is queued, so leaving
                // these in would start the failed set over and over.
                std::erase_if(item_requests, same_key);
                std::erase_if(background_items, same_key);
            }
            continue;
        }

        char what[48] = "";
        if (job.item)
            std::snprintf(what, sizeof what, " (item %d on the %s)", job.u.code % 256,
                          job.u.code < 256 ? "head" : "face");
        std::fprintf(stderr, "swatches: fighter %d costume %d%s made in %.1f s\n", job_fighter, job_costume, what,
                     double(clock.now_ms() - began) / 1000.0);
        {
            std::lock_guard<std::mutex> relock(mutex);
            if (stop) return;
            Set& s = sets[job.u.key];
            if (!job.item) {
                copy_set(out, s);
                s.provisional = false;
            } else {
                // Made even if no mask follows, which marks the item as done for has_under.
                UnderRecord& under = s.unders[job.u.code];
                for (int i = 0; i < 2; ++i)
                    for (naomi2::TexMask& m : out.masks[i]) {
                        const bool own = std::any_of(s.masks[i].begin(), s.masks[i].end(),
                                                     [&](const naomi2::TexMask& o) { return o.hash == m.hash; });
                        // `out` began with the set's own masks, so only extra ones are stored:
                        // with A and B in the set and A, B and C in `out`, the item keeps C.
                        if (!own) under.lists[i].push_back(std::move(m));
                    }
                // An item job's `out` lacks the slot colours and the masks of other items, so the
                // whole set is copied back for the apply below.
                copy_set(s, out);
            }
        }
        apply_swatch_set(job.u.key, out);
        write_swatch_file(*this);
        generation.fetch_add(1);
    }
}

// True means `out` was filled, possibly from a provisional set with slot colours but no hair or
// eyes yet; false leaves it untouched.
bool swatches_start(Book& book, int fighter, int costume, Set& out) {
    const int key = fighter * 2 + (costume & 1);
    std::unique_lock<std::mutex> lock(book.mutex);
    book.wanted = key;
    book.page_gone = false;
    auto it = book.sets.find(key);
    if (it != book.sets.end() && !it->second.provisional) {
        out = it->second;
        return true;
    }
    if (!(book.busy && book.current == key)) {
        // Taking the key out first moves a waiting request to the front instead of queueing it
        // twice.
        take_out(book.requests, key);
        book.requests.push_front(key);
        book.start_worker();
    }
    bool copied = false;
    if (it != book.sets.end()) out = it->second, copied = true;
    lock.unlock();
    book.wake.notify_all();
    return copied;
}

void swatches_queue_items(Book& book, int fighter, int costume, const naomi2::Vf4Look& look) {
    if (!look.hair_rgb && !look.eye_rgb) return;
    const int key = fighter * 2 + (costume & 1);
    std::unique_lock<std::mutex> lock(book.mutex);
    if (!book.has_hair_eyes) return;
    book.page_gone = false;
    bool queued = false;
    // Items 5 and 3 become codes 5 and 256 + 3 = 259; code 0 means nothing is worn there.
    const int codes[2] = {look.items[0] ? int(look.items[0]) : 0, look.items[1] ? 256 + int(look.items[1]) : 0};
    for (const int code : codes) {
        if (!code) continue;
        const Book::Under u{key, code};
        if (has_under(book, u)) continue;
        take_out(book.item_requests, u);
        // The newest goes to the front, so the limit below drops the oldest from the back.
        book.item_requests.push_front(u);
        queued = true;
    }
    while (book.item_requests.size() > kMaxItemRequests) book.item_requests.pop_back();
    if (queued) book.start_worker();
    lock.unlock();
    if (queued) book.wake.notify_all();
}

void swatches_queue_start(Book& book, const std::vector<int>& keys, const std::vector<Book::Under>& items) {
    std::unique_lock<std::mutex> lock(book.mutex);
    book.background.assign(keys.begin(), keys.end());
    book.background_items.clear();
    if (book.has_hair_eyes) book.background_items.assign(items.begin(), items.end());
    // Judged by the arguments, not the queues: items passed for a game without hair and eyes leave
    // the queue empty but do not cancel.
    book.background_cancelled = keys.empty() && items.empty();
    // Cancelled: the page is not shown, and what it asked for goes too; it
    // asks again when it shows.
    book.page_gone = book.background_cancelled;
    if (book.page_gone) {
        book.requests.clear();
        book.item_requests.clear();
    }
    const bool work = !book.background.empty() || !book.background_items.empty();
    if (work && !book.worker.joinable()) book.start_worker();
    lock.unlock();
    book.wake.notify_all();
}

void swatches_warm_up(Book& book) {
    std::unique_lock<std::mutex> lock(book.mutex);
    // Repeated calls do nothing until run() clears the flag because no board could be made; a
    // later call then tries again.
    if (book.keep_preview) return;
    book.keep_preview = true;
    book.start_worker();
    lock.unlock();
    book.wake.notify_all();
}

void apply_swatch_set(int key, const Set& set) {
    const int fighter = key / 2, costume = key % 2;
    // Key -1 gives costume -1, but -2 gives costume 0, so the key is tested too.
    if (fighter >= naomi2::kLookFighters || costume < 0 || key < 0) return;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int c = set.slots[slot][0];
        naomi2::set_swatch_colour(uint32_t(fighter), uint32_t(costume), uint32_t(slot), c < 0 ? -1 : c & 0xFFFFFF);
    }
    auto record = [](const naomi2::TexMask& m) { return naomi2::TexMaskRecord{m.hash, m.width, m.height, m.mask}; };
    for (int list = 0; list < naomi2::kMaskSlots; ++list) {
        std::vector<naomi2::TexMaskRecord> made;
        for (const auto& m : set.masks[list]) made.push_back(record(m));
        // For hair and eyes, masks uncovered by items join the set's own. The hash test keeps a
        // texture found under two items from being listed twice.
        if (list < 2)
            for (const auto& [code, under] : set.unders)
                for (const auto& m : under.lists[list])
                    if (std::none_of(made.begin(), made.end(), [&](const auto& r) { return r.hash == m.hash; }))
                        made.push_back(record(m));
        naomi2::make_tex_masks(uint32_t(fighter), uint32_t(costume), uint32_t(list), std::move(made));
    }
}

}  // namespace swatches
