// Every page a player can reach, drawn over the game in a real X window: an
// Xvfb server of the test's own, the front end's window on it with a
// plain white, a mid-grey and a game picture, and the online overlay's
// pieces that can be up with each page. At 640x480, 1138x480 (21:9),
// 1280x720, 1920x1080, 1919x1060, 1000x600 and full screen on the bare
// server (no window manager), with keys and with a pad, each text lies
// inside the window, uncut and over no other text, and reads at a contrast
// of at least 4.5:1 against the pixels the server shows under it; no
// overlay piece lies over the open page; the selected row stands out; the
// page's panel (and each piece standing in the middle) is centred, and the
// VS banner's flags stand beside their names. QV_X11_SHOTS=<folder> keeps a
// PNG of each look.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/session.h"
#include "net/watch/viewer.h"
#include "online/menus/match_rows.h"
#include "online/menus/online_page.h"
#include "plat/png_file.h"
#include "tests/app/frontend/x11_look.h"
#include "tests/app/frontend/x11_stage.h"
#include "tests/support/pause_front.h"
#include "tests/ui/customise/page_fake.h"
#include "ui/cards/swatches.h"
#include "ui/customise/page.h"
#include "ui/doc/doc_images.h"
#include "ui/menus/game_menus.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "ui/tr.h"

namespace {

namespace fs = std::filesystem;
using namespace x11test;

// Name, size and mode of a run. run_shape also passes the name to Stage, where it becomes the
// folder that open() empties, so two tests must not share a name. It also heads the fault texts
// and the PNG names.
struct Shape {
    const char* name;
    int w, h;
    // When set, w and h are not read: shape() then expects the X server's own size.
    bool full;
    // Every row selected in turn on the first picture (else the first
    // selection only, where another shape lays out the same or near it).
    bool every_row = true;
};

// The game's picture: white, mid-grey and a frame of the tests' set.
struct Scene {
    // Goes into the fault texts and the PNG file names, next to the shape's name.
    std::string name;
    frontend::Picture picture;
};

// Owns the X server, SDL, the window and the menu for one shape. The calls go in the order open(),
// shape(), scene(), then a look() for each state of the menu. Faults are gathered as text, not
// asserted on the spot, so one bad page does not stop the run.
class Stage {
public:
    // Sets the folders and the server's size but starts nothing. 1920x1080 is what full screen
    // will measure, and shape() waits for the window to lie whole on that screen, so a larger
    // shape would time out.
    explicit Stage(const std::string& name)
        : dir_(fs::path(QV_BINARY_DIR) / "tests" / "menus-x11" / name), xs_(dir_ / "x", 1920, 1080) {}
    // The order matters: the pause front goes while the menu it was built on still lives, the
    // texture before the window whose renderer made it, and the window before SDL_Quit. The X
    // server is a member, so it ends after this body and outlives them.
    ~Stage() {
        pf_.reset();
        if (picture_tex_)
            SDL_DestroyTexture(picture_tex_);
        window_.reset();
        // Skipped when open() failed before or in SDL_Init.
        if (sdl_)
            SDL_Quit();
    }

    // Stops at the first step that fails, returns false and puts the reason in why. The other
    // methods count on it having succeeded.
    bool open(std::string& why) {
        // Emptied first, so that nothing saved by an earlier run changes what the pages show in
        // this one.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        if (!xs_.start(why))
            return false;
        // Has to come before SDL_Init, which picks its video driver and display from these
        // variables. The number is known once the server has started.
        setenv("DISPLAY", (":" + std::to_string(xs_.display())).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("OMBREL_NO_TOASTS", "1", 1);
        unsetenv("VF_LANG");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            why = std::string("SDL: ") + SDL_GetError();
            return false;
        }
        sdl_ = true;
        // reach() finds rows by the labels written in this test, so the language has to be the
        // same whatever the machine's settings are.
        tr::apply_language(0);
        s_.window_scale = 0;  // Free: sized as a player drags it
        s_.update_check = 0;
        window_ = std::make_unique<frontend::Window>();
        if (!window_->open(s_, why))
            return false;
        // The build's assets: the shipped ones and the flag sheet it packs.
        if (!menu_.init(std::string(QV_BINARY_DIR) + "/assets")) {
            why = "the menus' documents";
            return false;
        }
        // The callback keeps this Stage's address, so a Stage must stay where it was built. It is
        // what puts the menu into the window that look() reads back.
        window_->overlay = [this](SDL_Renderer* r, int w, int h, const SDL_FRect&, bool) { menu_.draw(r, w, h); };
        pf_ = std::make_unique<qv::PauseFront>(menu_, (dir_ / "data").string());
        return true;
    }

    ui::game_menu& menu() { return menu_; }
    // Valid only after open() has succeeded; before that pf_ is null.
    qv::PauseFront& front() { return *pf_; }

    // The window at a player's size, or full screen as the Display page sets it.
    bool shape(const Shape& sh, std::string& why) {
        // Asks for the size and then waits until the server reports it. False means that the size
        // did not come within the wait, and why holds the last sizes seen.
        if (sh.full) {
            s_.fullscreen = true;
            window_->apply_window_mode(s_);
        } else {
            // Full screen is left first, since a full-screen window takes its size from the
            // display and not from SDL_SetWindowSize.
            if (s_.fullscreen) {
                s_.fullscreen = false;
                window_->apply_window_mode(s_);
            }
            // The position that follows centres the window: 1138x480 on the 1920x1080 server goes
            // to (391, 300), and 1919x1060 to (0, 10), as the halves are whole numbers.
            SDL_SetWindowSize(window_->sdl(), sh.w, sh.h);
            // On the screen whole, as a player places it.
            SDL_SetWindowPosition(window_->sdl(), (xs_.width() - sh.w) / 2, (xs_.height() - sh.h) / 2);
        }
        const int w = sh.full ? xs_.width() : sh.w, h = sh.full ? xs_.height() : sh.h;
        // The server and SDL both at the size, events taken in.
        WindowPlace at;
        int ow = 0, oh = 0;
        // X answers a resize later, by events, so this polls up to 500 times with 10 ms between,
        // about five seconds. The inner loop throws the events away; SDL needs them pumped to
        // learn of the new size.
        for (int i = 0; i < 500; ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            SDL_GetRendererOutputSize(SDL_GetRenderer(window_->sdl()), &ow, &oh);
            // Both views must agree: look() takes positions from the drawn size and pixels from
            // the server, and a window partly off the screen would have no pixels there to read.
            if (window_place(window_->sdl(), at) && at.w == w && at.h == h && ow == w && oh == h &&
                at.x >= 0 && at.y >= 0 && at.x + at.w <= xs_.width() && at.y + at.h <= xs_.height())
                return true;
            SDL_Delay(10);
        }
        why = "the window is " + std::to_string(at.w) + "x" + std::to_string(at.h) + " at " + std::to_string(at.x) +
              "," + std::to_string(at.y) + " on the X server and " +
              std::to_string(ow) + "x" + std::to_string(oh) + " to SDL's renderer, not " + std::to_string(w) + "x" +
              std::to_string(h);
        return false;
    }

    // Keeps the address of sc, which must therefore live as long as the looks that use it; in
    // run_shape the vector of scenes does. The old texture is dropped here, and draw_scene() makes
    // the new one when it is first needed.
    void scene(const Scene& sc) {
        scene_ = &sc;
        if (picture_tex_)
            SDL_DestroyTexture(picture_tex_);
        picture_tex_ = nullptr;
        // present() takes the picture over, so it gets a copy and the scene stays whole for
        // draw_scene().
        auto p = std::make_unique<frontend::Picture>(sc.picture);
        p->content = 0;
        window_->present(std::move(p), s_);
    }
    // The scene's picture over the whole output, as the customise host
    // draws its preview.
    void draw_scene(SDL_Renderer* r) {
        if (!scene_)
            return;
        // Made here because this is where a renderer is at hand, then kept until the next scene()
        // call, so repeated draws upload nothing.
        if (!picture_tex_) {
            const frontend::Picture& p = scene_->picture;
            // In this format the lowest byte of a pixel's 32-bit value is red, and rows follow
            // each other without padding, which gives the pitch of width times 4 below.
            picture_tex_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, int(p.width),
                                             int(p.height));
            SDL_UpdateTexture(picture_tex_, nullptr, p.pixels.data(), int(p.width) * 4);
        }
        // With no rectangles given SDL stretches the whole picture over the whole output, whatever
        // its shape.
        SDL_RenderCopy(r, picture_tex_, nullptr, nullptr);
    }

    // Draws what shows now and judges it; the faults are kept with where
    // they were seen.
    void look(const std::string& what) {
        // No new picture is passed: scene() has handed over the one in use, and this call draws
        // the menu's present state.
        window_->present(nullptr, s_);
        // Waits for the server to have taken the drawing in; without it the pixels read below
        // could be those of the look before.
        x_sync(window_->sdl());
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(window_->sdl()), &w, &h);
        WindowPlace at;
        window_place(window_->sdl(), at);
        Layers l;
        // With the menu closed there is no page, and just the overlay is recorded and judged. Page
        // and overlay go into separate lists so that an overlay piece lying over the page can be
        // told from the page's own text.
        if (ui::document* page = menu_.page_doc()) {
            page->record(l.page, w, h);
            // The panel's box is taken for pages on the menu's panel; pages with a screen of their
            // own leave it empty.
            if (page == menu_.menu_doc())
                l.panel = page->element_box("panel");
        }
        ui::document& over = *menu_.overlay_doc();
        over.record(l.overlay, w, h);
        // A piece counts as standing in the middle when it is shown and lacks the class "under".
        // Its box is then passed on with its name, to be checked for being centred.
        for (const char* id : {"vsbanner", "waiting", "prompt"})
            if (over.has_class(id, "show") && !over.has_class(id, "under"))
                if (const auto b = over.element_box(id))
                    l.middle.emplace_back(id, *b);
        Judged j;
        // With two different sizes a text's position would point at the wrong pixels, so this one
        // fault is noted in place of judging the look.
        if (at.w != w || at.h != h)
            j.faults.push_back("the window is " + std::to_string(at.w) + "x" + std::to_string(at.h) +
                               " on the X server while " + std::to_string(w) + "x" + std::to_string(h) + " is drawn");
        else
            judge(l, w, h, xs_, at, j);
        ++looks_;
        // Reads like "640x480, white, pause > Display". run_shape cuts a fault at its first ": "
        // to get the page back, so neither the names nor what may contain a colon followed by a
        // space.
        const std::string where = shape_name + ", " + (scene_ ? scene_->name : "") + ", " + what;
        for (const std::string& f : j.faults)
            faults_.push_back(where + ": " + f);
        if (const char* shots = std::getenv("QV_X11_SHOTS"))
            shot(fs::path(shots) / (shape_name + "-" + (scene_ ? scene_->name : "") + "-" + file_name(what) + ".png"),
                 at);
    }

    // The mean colour the server shows over an element of the open page, as
    // the last look drew it.
    std::optional<std::array<double, 3>> shown_mean(const std::string& id) {
        // Gives nothing when there is no open page, when the element is missing or has an empty
        // box, or when the box lies wholly outside the window. Callers must take that as "cannot
        // tell", not as a colour.
        ui::document* page = menu_.page_doc();
        WindowPlace at;
        if (!page || !window_place(window_->sdl(), at))
            return std::nullopt;
        const auto b = page->element_box(id);
        if (!b || b->w <= 0 || b->h <= 0)
            return std::nullopt;
        std::array<double, 3> m{0, 0, 0};
        int n = 0;
        for (int y = b->y; y < b->y + b->h; ++y)
            for (int x = b->x; x < b->x + b->w; ++x) {
                // The box is relative to the window and may reach past its edge. Pixels outside
                // are neither added nor counted, so the mean is over the part that shows.
                if (x < 0 || y < 0 || x >= at.w || y >= at.h)
                    continue;
                std::uint8_t c[3];
                xs_.pixel(at.x + x, at.y + y, c);
                for (int k = 0; k < 3; ++k)
                    m[std::size_t(k)] += c[k];
                ++n;
            }
        if (n == 0)
            return std::nullopt;
        for (double& v : m)
            v /= n;
        return m;
    }
    // For faults found by comparing two looks, which judge() cannot see in one. The text has the
    // same form as look()'s, so both group under the same page in run_shape.
    void fault(const std::string& what, const std::string& f) {
        faults_.push_back(shape_name + ", " + (scene_ ? scene_->name : "") + ", " + what + ": " + f);
    }

    // Set by run_shape before the first look, and changed again for the way back from full screen.
    std::string shape_name;
    const std::vector<std::string>& faults() const { return faults_; }
    int looks() const { return looks_; }

private:
    // Keeps ASCII letters and digits and turns other bytes into underscores: "pause > Display"
    // becomes "pause___Display". The cast is needed because isalnum is undefined for the negative
    // values a char of a UTF-8 text can have.
    static std::string file_name(const std::string& s) {
        std::string out;
        for (char c : s)
            out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return out.substr(0, 80);
    }
    void shot(const fs::path& path, const WindowPlace& at) {
        fs::create_directories(path.parent_path());
        std::vector<std::uint32_t> px(std::size_t(at.w) * std::size_t(at.h));
        for (int y = 0; y < at.h; ++y)
            for (int x = 0; x < at.w; ++x) {
                std::uint8_t c[3] = {0, 0, 0};
                // Pixels past the server's right or bottom edge are not asked for and stay black.
                if (at.x + x < xs_.width() && at.y + y < xs_.height())
                    xs_.pixel(at.x + x, at.y + y, c);
                // Packs the three bytes with c[0] lowest and full alpha on top: 255, 128, 0
                // becomes 0xFF0080FF.
                px[std::size_t(y) * std::size_t(at.w) + std::size_t(x)] =
                    0xFF000000u | std::uint32_t(c[2]) << 16 | std::uint32_t(c[1]) << 8 | c[0];
            }
        std::string error;
        write_png(path.string(), px.data(), std::uint32_t(at.w), std::uint32_t(at.h), error);
    }

    fs::path dir_;
    XServer xs_;
    bool sdl_ = false;
    Settings s_;
    std::unique_ptr<frontend::Window> window_;
    ui::game_menu menu_;
    std::unique_ptr<qv::PauseFront> pf_;
    // Not owned; points into the caller's list of scenes.
    const Scene* scene_ = nullptr;
    // Belongs to the window's renderer. Null after each scene() call until draw_scene() runs.
    SDL_Texture* picture_tex_ = nullptr;
    std::vector<std::string> faults_;
    int looks_ = 0;
};

// The order counts: run_shape selects every row on the first scene alone. If no frame can be read
// the list has two entries, and run_shape stops there with a message naming the folder.
std::vector<Scene> scenes() {
    std::vector<Scene> out;
    out.push_back({"white", plain_picture(255, 255, 255)});
    out.push_back({"grey", plain_picture(128, 128, 128)});
    // The last picture the demo set drew.
    std::string last;
    // A directory is listed in no set order, so the greatest path by text comparison is kept; that
    // makes the choice the same on each run.
    for (const auto& e : fs::directory_iterator(QV_SET_FRAMES))
        if (e.path().extension() == ".png" && e.path().string() > last)
            last = e.path().string();
    ui::picture frame;
    if (ui::read_png_picture(last, frame) && frame.w > 0) {
        frontend::Picture p;
        p.width = std::uint32_t(frame.w);
        p.height = std::uint32_t(frame.h);
        p.pixels.resize(std::size_t(frame.w) * std::size_t(frame.h));
        std::memcpy(p.pixels.data(), frame.px.data(), p.pixels.size() * 4);
        out.push_back({"game", std::move(p)});
    }
    return out;
}

// ---- The pages ----

// The row labelled so on the pause menu's panel, from its markup.
int panel_row(ui::game_menu& menu, const std::string& label) {
    // Finds the label's span in the page's markup, then searches backwards for the nearest row id
    // and reads the number after it. The 6 is the length of the text searched for, and atoi stops
    // at the closing quote, so an id of "r3" gives 3. The label is escaped first, because the
    // markup holds it escaped.
    const std::string& m = menu.menu_doc()->markup();
    const std::size_t at = m.find("<span class=\"label\">" + ui::html_escape(label) + "</span>");
    // -1 means that no row has the label; callers check it to report a page that cannot be
    // reached.
    if (at == std::string::npos)
        return -1;
    const std::size_t id = m.rfind(" id=\"r", at);
    return id == std::string::npos ? -1 : std::atoi(m.c_str() + id + 6);
}

// Hands the event straight to the menu, not through SDL's queue, so it is handled before this
// returns. There is no key-up after it.
void key(ui::game_menu& menu, SDL_Keycode k, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = sc;
    menu.handle_event(e);
}

// Enter on rows by their labels, from the pause menu's root page.
bool reach(Stage& st, const std::vector<std::string>& labels) {
    // Closing first makes each path start from the root, whatever page the last look left open. An
    // empty list of labels therefore gives the root page itself.
    ui::game_menu& menu = st.menu();
    menu.close();
    ui::open_pause_menu(st.front().in);
    for (const std::string& l : labels) {
        const int row = panel_row(menu, l);
        if (row < 0)
            return false;
        menu.select(row);
        const std::size_t depth = menu.stack_count();
        key(menu, SDLK_RETURN);
        // Enter must have made the stack of pages deeper. A row that only changes a value, or that
        // is disabled, counts as not reached.
        if (menu.stack_count() <= depth)
            return false;
    }
    return true;
}

// ---- The overlay's pieces that can be up with a page ----

enum Pieces { kNone, kMatch, kMatchStart, kWatch, kWatchStart, kConnecting, kPress, kWaitingFor };

// Indexed by the enum's value, so this list and Pieces must keep the same order. kNone adds
// nothing to the page's name.
const char* pieces_name(Pieces p) {
    static const char* const names[] = {"",
                                        " + match stats",
                                        " + VS banner",
                                        " + watch stats and MATCH OVER",
                                        " + VS banner and STARTING",
                                        " + net line and STARTING",
                                        " + match stats and PRESS",
                                        " + match stats and WAITING FOR"};
    return names[p];
}

// Takes the former pieces down before it puts up the new ones, so sets do not add up. kNone does
// just the clearing and serves as the reset. Names are ten W's or M's, wide letters that make the
// texts long.
void show_pieces(ui::game_menu& menu, Pieces p) {
    menu.set_net_line("");
    menu.show_waiting_card("", "", "");
    menu.show_prompt("", "", "");
    menu.set_vs_banner_end(0);
    ui::vs_banner b;
    b.left_label = "PLAYER 1 \xC2\xB7 HOST";
    b.left_name = "WWWWWWWWWW";
    b.left_flag = "jp";
    b.right_label = "PLAYER 2";
    b.right_name = "MMMMMMMMMM";
    b.right_flag = "br";
    // A reference to stats shared with the menu: they are reset, filled in by the cases that show
    // them, and then announced with set_net_stats().
    ui::NetStats& n = ui::net_stats();
    ui::reset_net_stats();
    switch (p) {
    case kNone:
        break;
    case kMatch:
        n.name = "WWWWWWWWWW";
        n.quality = 2;
        n.ping_ms = 188;
        n.delay = 4;
        n.rollback = 12;
        n.relayed = true;
        n.interrupted = true;
        n.details = true;
        n.jitter_ms = 23;
        n.rollback_avg = 3.5;
        n.ahead = -4.5;
        n.step_ms = 12.5;
        n.watchers = 12;
        n.next_name = "MMMMMMMMMM";
        n.behind = 2;
        menu.set_net_stats();
        break;
    case kMatchStart:
        b.line = "Connected through the relay \xC2\xB7 188 ms";
        b.relayed = true;
        b.sub = "Through the relay: this Mac blocks your network. Turn on Local Network (System Settings) for a "
                "faster match";
        menu.show_vs_banner(b, 3600);
        break;
    case kWatch:
        n.name = "WATCHING";
        n.watching = true;
        // The literal is split in two because a hex escape takes in each hex digit after it:
        // joined, the 1 would become part of the last byte.
        n.score = "WWWWWWWWWW  2\xE2\x80\x93" "1  MMMMMMMMMM";
        n.watchers = 12;
        n.next_name = "MMMMMMMMMM";
        n.next_is_me = true;
        menu.set_net_stats();
        menu.show_waiting_card("MATCH OVER", "Watching \xC2\xB7 the match is over", "");
        break;
    case kWatchStart:
        b.left_label = "PLAYER 1";
        b.line = "Watching \xC2\xB7 a few seconds behind the players";
        b.sub = "The players never wait for you. Esc or Start: the menu, to stop watching";
        menu.show_vs_banner(b, 3600);
        menu.show_waiting_card("STARTING THE MATCH", "Getting the match...", "");
        break;
    case kPress:
    case kWaitingFor:
        // Calls itself for the match stats. That call clears the prompt too, so the prompt has to
        // be set after it and not before.
        show_pieces(menu, kMatch);
        if (p == kPress)
            menu.show_prompt("PRESS", "for a rematch", "ENTER");
        else
            menu.show_prompt("WAITING FOR MMMMMMMMMM", "to press Start for a rematch", "");
        break;
    case kConnecting:
        menu.set_net_line("Hosting   room KXQ-4M7   Waiting for your opponent to connect...");
        menu.show_waiting_card("STARTING THE MATCH", "Connecting to your opponent...",
                               "It carries on from right here if it comes back");
        break;
    }
}

// ---- The pages ----

struct World {
    // The state behind the pages: profiles, records, fakes and the online data. The pause front is
    // given pointers to members here and callbacks that keep this object's address, so a World
    // must not be copied or moved, and the menu must not run its pages after the World is gone.
    Stage& st;
    ui::game_menu& menu;
    qv::PauseFront& pf;
    Online& net;
    looks::Store looks;
    unlocks::Store unlocks;
    bool looks_changed = false, unlocks_changed = false;
    cu_test::Fake cu;
    // Every row selected in turn (on the first picture), else the first only.
    bool every_row = true;

    explicit World(Stage& s) : st(s), menu(s.menu()), pf(s.front()), net(s.front().net) {
        frontend::MenuFront& f = pf.f;
        looks::looks_store_reset(looks);
        // The texts are as long as they say, 24 characters for the comment and 16 for the team, so
        // the pages are judged with long values.
        looks.profiles[0].name = "A PROFILE NAME";
        looks.profiles[0].comment = "A COMMENT OF 24 LETTERS!";
        looks.profiles[0].team = "THE TEAM NAME 16";
        // Sixteen fighters with differing records: ranks 6 to 21, wins from 100 and losses from
        // 1000, so that the columns hold three and four digits.
        for (int fighter = 0; fighter < 16; ++fighter) {
            unlocks::Fighter& u = unlocks.fighters[0][std::size_t(fighter)];
            u.points = unlocks::rank_points(fighter + 6);
            u.wins = 100 + fighter;
            u.losses = 1000 + fighter;
        }
        f.looks = &looks;
        f.unlocks = &unlocks;
        f.looks_changed = &looks_changed;
        f.unlocks_changed = &unlocks_changed;
        f.current_set = find_game_set("vf4tuned");
        // Lists of differing length for the four places: 5, 16, 27 and 38 items, numbered from 1.
        f.item_lists = [](frontend::MenuFront::ItemLists& lists) {
            for (auto& fighter : lists)
                for (std::size_t place = 0; place < 4; ++place) {
                    fighter[place].clear();
                    for (int i = 1; i <= int(place) * 11 + 5; ++i)
                        fighter[place].push_back(std::uint8_t(i));
                }
        };
        f.draw_emblem = [](SDL_Renderer*, int, const SDL_FRect&) { return false; };
        pf.in.progress_page = [this] { return frontend::progress_page(pf.f); };
        pf.in.cheats_page = [this] { frontend::cheats_page(pf.f); };
        pf.in.cheats_help = frontend::cheats_summary(pf.s);
        // The customise page over a host of fakes that draws the game's
        // picture over the whole window, as the preview does.
        cu.host.menu = &menu;
        cu.host.has_vf1 = true;
        cu.host.has_moves = true;
        cu.host.has_hair_eyes = true;
        cu.host.stages = {0, 1, 16, 23};
        cu.host.stage = 23;
        cu.items(0, 27);
        cu.items(1, 30);
        cu.items(2, 60);
        cu.items(3, 1);
        cu.rank(9);
        looks::looks_store_reset(cu.store);
        cu.store.profiles[0].name = "A PROFILE NAME";
        // Swatches of every lightness, white and yellow among them.
        cu.host.swatches = [](int, int, swatches::Set& set) {
            static const int colours[] = {0xFFFFFF, 0xF0E040, 0x808080, 0x2040C0, 0x101010, 0xE03020, 0x60D060};
            // k runs on through the slots, the hair and the eyes, so neighbours get different
            // colours and the eighth swatch has the first colour again.
            int k = 0;
            for (auto& part : set.slots)
                for (int& c : part)
                    c = colours[k++ % 7];
            for (int& c : set.hair)
                c = colours[k++ % 7];
            for (int& c : set.eyes)
                c = colours[k++ % 7];
            set.provisional = false;
            return true;
        };
        // The rectangle it is given is ignored; the scene covers the whole output, so the
        // customise page's texts are judged against white, grey and the game's frame as well.
        cu.host.draw_picture = [this](SDL_Renderer* r, const SDL_FRect&) { st.draw_scene(r); };
        pf.in.customise_value = [] { return std::string(); };
        pf.in.customise_page = [this] { customise::page(cu.host); };
    }
    // Online states back to the browser's.
    void offline() {
        // Run before each online screen is set up, so that it does not inherit a session, room or
        // error from the one before. A field that a new screen sets and that would change another
        // page has to be put back here too.
        net.mode = 0;
        net.error = tr::line{};
        net.last_match = Online::LastMatch{};
        net.session.reset();
        net.viewer.reset();
        net.room2.reset();
        net.quick_match = false;
        net.lobby_matched = false;
        net.lobby_phase = 0;
        net.room_code.clear();
        net.watch_code.clear();
        pf.in.online_match = false;
        pf.in.watching = false;
        pf.in.match_rows = nullptr;
        show_pieces(menu, kNone);
    }
    void session(bool started, const std::string& peer) {
        // A session with null pointers for its first two arguments: the pages read its fields, and
        // no match is run over it.
        net.session = std::make_unique<vfnet::Session>(nullptr, nullptr, vfnet::PeerIdentity{}, vfnet::Session::Config{},
                                                      net.is_host, std::vector<std::uint8_t>{});
        net.session->game_begun = started;
        net.session->peer_name = peer;
    }
    Online::Room2& room(int place) {
        // Replaces the held room. The reference returned is good until the next call of this or of
        // offline(). place is the position in the line: 3 for third, 0 for the looks at a seat or
        // as the creator.
        net.room2 = std::make_unique<Online::Room2>();
        Online::Room2& r = *net.room2;
        r.code = "KXQ4M7";
        net.room_code = "KXQ4M7";
        r.mid = "0123456789abcdef";
        r.mkey = std::string(32, 'a');
        r.owner_key = std::string(32, 'b');
        r.enter_state = 2;
        r.has_state = true;
        r.line_pos = place;
        r.room_name = "THE LONGEST ROOM NAME";
        r.has_rules = true;
        r.rules_text = "Dural off \xC2\xB7 the game's stage \xC2\xB7 no ranking \xC2\xB7 first to 3";
        r.has_seat_a = r.has_seat_b = true;
        r.seat_a.name = "WWWWWWWWWW";
        r.seat_a.country = "JP";
        r.seat_b.name = "MMMMMMMMMM";
        r.seat_b.country = "BR";
        r.phase = "PLAYING";
        r.streak = 7;
        r.watchers = 12;
        // A long line of mixed members: number 0 is "PLAYER 0" without a country and not ready,
        // number 5 has the wide name, a country and is ready.
        for (int i = 0; i < 23; ++i) {
            Online::Room2::Member m;
            m.name = i % 2 ? "WWWWWWWWWW" : "PLAYER " + std::to_string(i);
            m.country = i % 3 ? "US" : "";
            m.ready = i % 4 != 0;
            r.line.push_back(m);
        }
        return r;
    }
    // Goes in through the pause menu's Online row, as a player does. What opens depends on net, so
    // its state has to be set before this call.
    void open_online() {
        menu.close();
        ui::open_pause_menu(pf.in);
        const int row = panel_row(menu, "Online");
        menu.select(row);
        key(menu, SDLK_RETURN);
    }
};

// The menu in pad mode (its hints name pad buttons, the typing pages show
// their keyboard) or back in key mode, by a button and a key no page uses.
void pad_mode(ui::game_menu& menu, bool on) {
    SDL_Event e{};
    if (on) {
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_MISC1;
    } else {
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F24;
        e.key.keysym.scancode = SDL_SCANCODE_F24;
    }
    menu.handle_event(e);
}

// The selected row stands out: its box looks plainly different from the
// same box while another row is selected.
void select_marked(World& w, const std::string& what, int row) {
    // The first mean is read from the look before this one, so the caller must have looked at the
    // page with another row selected.
    const std::string id = "r" + std::to_string(row);
    const auto before = w.st.shown_mean(id);
    w.menu.select(row);
    // The menu did not take the selection, so this is no row to judge.
    if (w.menu.selection() != row)
        return;
    w.st.look(what + " row " + std::to_string(row));
    const auto after = w.st.shown_mean(id);
    if (!before || !after)
        return;
    double d = 0;
    for (std::size_t k = 0; k < 3; ++k)
        d += ((*after)[k] - (*before)[k]) * ((*after)[k] - (*before)[k]);
    // The distance between the two mean colours, channels from 0 to 255. A shift of 14 in each
    // channel gives 24.2 and passes; 13 in each gives 22.5 and is a fault.
    if (std::sqrt(d) < 24)
        w.st.fault(what + " row " + std::to_string(row),
                   "the selected row looks as when it is not selected (its colour moves by " +
                       std::to_string(int(std::sqrt(d))) + ")");
}

// A page looked at with its first selection, then with every row selected
// in turn (the help line and the row's own look change), with each set of
// the overlay's pieces that can be up with it.
void look_page(World& w, const std::string& what, std::initializer_list<Pieces> with = {kNone}) {
    ui::game_menu& menu = w.menu;
    // The selection the page opened with; it is put back before each set of pieces and at the end.
    const int first = menu.selection();
    for (Pieces p : with) {
        show_pieces(menu, p);
        menu.select(first);
        w.st.look(what + pieces_name(p));
        // Rows are walked with the first set of pieces alone, since the later sets change the
        // overlay and not the rows. Numbers may have gaps, so a missing id is passed over and does
        // not end the loop. The document is asked for again each time round.
        for (int r = 0; r < 120 && p == *with.begin() && w.every_row; ++r) {
            ui::document* d = menu.page_doc();
            if (!d || !d->exists("r" + std::to_string(r)) || r == first)
                continue;
            select_marked(w, what, r);
        }
    }
    show_pieces(menu, kNone);
    menu.select(first);
    // A page of its own screen names the pad's buttons for a pad.
    if (menu.page_doc() == menu.screen_doc()) {
        pad_mode(menu, true);
        // Switching to the pad may move the selection, so it is put back before the look.
        if (menu.selection() != first)
            menu.select(first);
        w.st.look(what + " (pad)");
        pad_mode(menu, false);
    }
}

void pause_pages(World& w) {
    // Labels to press Enter on, each path from the root page. They must match the menu's labels
    // exactly; a renamed row shows up as a page not reached.
    const std::vector<std::vector<std::string>> paths = {
        {},
        {"Display"},
        {"Display", "Picture"},
        {"Display", "Quality"},
        {"Display", "Screen filter and colors"},
        {"Sound"},
        {"Game"},
        {"Game", "Version"},
        {"Arcade settings"},
        {"Controls"},
        {"Controls", "Player 1"},
        {"Controls", "Player 1", "Keyboard"},
        {"Controls", "Player 1", "Pad buttons"},
        {"Controls", "Player 1", "Second keys"},
        {"Controls", "Player 1", "Keyboard", "Button combinations"},
        {"Controls", "Player 1", "Second pad buttons"},
        {"Cheats"},
        {"Progress"},
        {"Progress", "Comment"},
        {"Progress", "Team"},
        {"Progress", "Emblem"},
        {"Quit"},
    };
    for (const auto& p : paths) {
        std::string what = "pause";
        for (const std::string& l : p)
            what += " > " + l;
        if (!reach(w.st, p)) {
            // Noted without stopping, so the remaining pages are still looked at.
            ADD_FAILURE() << what << " is not reached";
            continue;
        }
        look_page(w, what);
    }
    // A key's capture: its prompt under the rows.
    if (reach(w.st, {"Controls", "Player 1", "Keyboard"})) {
        // Enter on the first row starts waiting for a key. Escape then ends the wait, so that the
        // next key is not taken as the new binding.
        w.menu.select(0);
        key(w.menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
        w.st.look("pause > Controls > Player 1 > Keyboard, a key's capture");
        key(w.menu, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    }
}

void customise_pages(World& w) {
    if (!reach(w.st, {"Customize"})) {
        ADD_FAILURE() << "Customize is not reached";
        return;
    }
    ui::game_menu& menu = w.menu;
    w.st.look("Customize");
    // Each category, and a row of each kind in it.
    for (int cat = 2; cat <= 8; ++cat) {
        menu.select(cat);
        w.st.look("Customize category " + std::to_string(cat - 2));
        // The items' rows begin at 19, so these are rows 19, 33, 35, 61 and 102. Not every
        // category has that many, hence the check that the row exists.
        for (int row : {19, 19 + 14, 19 + 16, 19 + 42, 19 + 83}) {
            if (menu.page_doc()->exists("r" + std::to_string(row)))
                select_marked(w, "Customize category " + std::to_string(cat - 2), row);
        }
        menu.select(cat);
    }
    for (int row : {0, 9, 11, 12, 17, 18, 103, 104})
        select_marked(w, "Customize", row);
    pad_mode(menu, true);
    w.st.look("Customize (pad)");
    pad_mode(menu, false);
    // The own colour of the first part: its typing page.
    menu.select(6);
    menu.select(19 + 16);
    key(menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
    w.st.look("Customize > own colour");
    // The look's Options and its Rename page; the profile's rename.
    for (const std::vector<int>& path : {std::vector<int>{18}, {18, 0}, {11}}) {
        if (!reach(w.st, {"Customize"}))
            return;
        std::string what = "Customize";
        for (int row : path) {
            // Options leaves its page for the one its row opens.
            const std::string title = menu.top_title();
            menu.select(row);
            key(menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
            what += " > row " + std::to_string(row);
            // The title is compared, not the stack's depth as in reach(), because a page that
            // replaces Options leaves the depth as it was.
            if (menu.top_title() == title) {
                ADD_FAILURE() << what << " opens no page";
                return;
            }
        }
        look_page(w, what);
    }
}

void online_pages(World& w) {
    ui::game_menu& menu = w.menu;
    Online& net = w.net;
    // Closes what was online and opens the page anew, so that it shows the rows as they stand now.
    auto browser = [&](const std::string& what) {
        w.offline();
        w.open_online();
        look_page(w, what);
    };
    browser("browser of two rooms");
    // A copy of the two rooms the front starts with. With the 25 made from them the list has 27;
    // the copy is put back once the empty list has been looked at.
    std::vector<Online::RoomRow> kept = net.browse_rows;
    for (int i = 0; i < 25; ++i) {
        Online::RoomRow r = kept[std::size_t(i % 2)];
        r.name = "ROOM NUMBER " + std::to_string(i) + " OF MANY";
        r.code = "ABCD" + std::to_string(10 + i);
        net.browse_rows.push_back(r);
    }
    // Raised with each change to the rows here, so that the page can tell that its list is out of
    // date.
    ++net.browse_changes;
    browser("browser of 27 rooms");
    net.browse_rows.clear();
    ++net.browse_changes;
    net.browse_state = 2;
    browser("browser, the service unreachable");
    net.browse_rows = kept;
    net.browse_state = 1;
    ++net.browse_changes;

    // Pages behind the browser: by its fixed rows.
    struct behind {
        const char* what;
        int row;
        // Just whether it is empty counts: if not, one more Enter on row 0 follows. The text
        // itself is not read.
        std::vector<std::string> then;
    };
    for (const behind& b : {behind{"Your name", 0, {}}, behind{"Create room", 2, {}},
                            behind{"Create room > Room name", 2, {"name"}},
                            behind{"Enter code", 3, {}}, behind{"More", 4, {}}}) {
        w.offline();
        w.open_online();
        menu.select(b.row);
        key(menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
        if (!b.then.empty()) {
            // The room-name row of Create room is its first.
            menu.select(0);
            key(menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
        }
        look_page(w, b.what);
    }
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{"Play by address"}, {"Play by address", "Join by address"}, {"Settings"}}) {
        w.offline();
        w.open_online();
        menu.select(4);
        key(menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
        std::string what = "More";
        bool ok = true;
        for (const std::string& l : more) {
            // More is opened by its row number in the browser; from there on the rows are found by
            // label.
            const int row = panel_row(menu, l);
            if (row < 0) {
                ok = false;
                break;
            }
            menu.select(row);
            key(menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
            what += " > " + l;
        }
        if (!ok) {
            ADD_FAILURE() << what << " > " << more.back() << " is not reached";
            continue;
        }
        look_page(w, what);
    }
    // A listed room's page: Tab on its row.
    w.offline();
    w.open_online();
    online_menu::select_room(menu, 2, 1);
    key(menu, SDLK_TAB, SDL_SCANCODE_TAB);
    look_page(w, "a listed room's page");

    // The screens of a running or finished activity.
    struct screen {
        const char* what;
        // Fills net with the state the screen shows. It runs between offline(), which would wipe
        // it, and open_online(), which reads it.
        std::function<void()> set;
        std::initializer_list<Pieces> pieces;
    };
    const std::vector<screen> screens = {
        {"quick match screen",
         [&] {
             net.mode = 2;
             net.quick_match = true;
             net.lobby_phase = 3;
             net.peer_name = "MMMMMMMMMM";
             w.session(false, "MMMMMMMMMM");
         },
         {kNone, kConnecting}},
        {"room code screen",
         [&] {
             net.mode = 1;
             net.lobby_matched = true;
             net.lobby_phase = 3;
             net.room_code = "KXQ4M7";
             net.listed_name = "THE LONGEST ROOM NAME";
         },
         {kNone, kConnecting}},
        {"address screen",
         [&] {
             net.mode = 1;
             net.local_addresses.clear();
             for (int i = 0; i < 4; ++i)
                 net.local_addresses.push_back({"192.168.100." + std::to_string(100 + i), "wlp0s20f3", i == 3});
             net.host_address = net.local_addresses[0].address;
             net.port = 7701;
         },
         {kNone, kConnecting}},
        {"failure screen",
         [&] {
             net.error = tr::make_line("The other player's program is another version, and a reason this long");
             net.start_kind = 2;
             net.error_phase = 6;
             net.room_code = "KXQ4M7";
         },
         {kNone}},
        {"watching screen",
         [&] {
             net.mode = 4;
             net.watch_code = "QX7KMP";
             net.viewer = std::make_unique<vfnet::watch::Viewer>();
             net.viewer->state = 2;
             net.watch_info.p1 = "WWWWWWWWWW";
             net.watch_info.p2 = "MMMMMMMMMM";
             net.watch_info.c1 = "JP";
             net.watch_info.c2 = "BR";
         },
         {kNone, kWatch, kWatchStart}},
        {"watch over screen",
         [&] {
             Online::LastMatch& m = net.last_match;
             m = Online::LastMatch{};
             m.valid = m.watched = true;
             m.watched_code = "QX7KMP";
             m.wins[0] = 2;
             m.wins[1] = 3;
             m.seconds = 600;
             m.line = tr::make_line("The match is over.");
             m.watched_names[0] = "WWWWWWWWWW";
             m.watched_names[1] = "MMMMMMMMMM";
             m.countries[1] = "JP";
         },
         {kNone}},
        {"match over screen",
         [&] {
             Online::LastMatch& m = net.last_match;
             m = Online::LastMatch{};
             m.valid = m.was_host = m.via_lobby = m.quick_match = m.relayed = true;
             m.their_name = "MMMMMMMMMM";
             m.room_code = "KXQ4M7";
             m.seconds = 75;
             m.ping_ms = 188;
             m.wins[0] = 2;
             m.wins[1] = 3;
             m.countries[0] = "JP";
             m.countries[1] = "BR";
             m.line = tr::make_line("MMMMMMMMMM's game stopped answering.");
         },
         {kNone}},
    };
    for (const screen& sc : screens) {
        w.offline();
        sc.set();
        w.open_online();
        look_page(w, sc.what, sc.pieces);
    }

    // A held room: in the line, at the table, in a match; its settings.
    w.offline();
    w.room(3);
    w.open_online();
    look_page(w, "room page, third in line");
    w.offline();
    Online::Room2& r = w.room(0);
    r.has_seat = true;
    r.seat_side = "a";
    net.mode = 3;
    w.session(true, "MMMMMMMMMM");
    w.open_online();
    look_page(w, "room page in a match", {kNone, kMatch, kMatchStart});
    // The creator's ROOM SETTINGS button.
    w.offline();
    w.room(0);
    w.open_online();
    {
        // Builds the page's rows a second time from the same state, to find the button by its
        // label; its index in the list is the row number to select.
        const ui::menu_page room = online_menu::page(net, w.pf.online_settings, menu, [] {});
        int row = -1;
        for (std::size_t i = 0; i < room.rows.size(); ++i)
            if (room.rows[i].label == "ROOM SETTINGS")
                row = int(i);
        const std::size_t depth = menu.stack_count();
        menu.select(row);
        key(menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
        if (row >= 0 && menu.stack_count() > depth)
            look_page(w, "room settings");
        else
            ADD_FAILURE() << "room settings is not reached";
    }

    // The pause menu during a match and a watch, with its match rows.
    w.offline();
    net.mode = 3;
    w.session(true, "MMMMMMMMMM");
    w.pf.in.online_match = true;
    // Keeps a reference to w. offline() sets the callback back to null, so it does not outlast the
    // looks that need it.
    w.pf.in.match_rows = [&w](std::vector<ui::menu_item>& rows) {
        online_menu::match_rows(w.net, w.pf.online_settings, w.menu, [] {}, rows);
    };
    w.menu.close();
    ui::open_pause_menu(w.pf.in);
    look_page(w, "pause menu in a match", {kNone, kMatch, kMatchStart});
    if (const int leave = panel_row(w.menu, "Leave the match"); leave >= 0) {
        w.menu.select(leave);
        key(w.menu, SDLK_RETURN, SDL_SCANCODE_RETURN);
        look_page(w, "pause menu in a match > Leave the match", {kNone, kMatch});
    } else {
        ADD_FAILURE() << "no Leave the match row";
    }
    w.offline();
    net.mode = 4;
    net.watch_code = "QX7KMP";
    net.viewer = std::make_unique<vfnet::watch::Viewer>();
    w.pf.in.watching = true;
    w.pf.in.match_rows = [&w](std::vector<ui::menu_item>& rows) {
        online_menu::match_rows(w.net, w.pf.online_settings, w.menu, [] {}, rows);
    };
    w.menu.close();
    ui::open_pause_menu(w.pf.in);
    look_page(w, "pause menu while watching", {kNone, kWatch, kWatchStart});
    // Leaves no match or watch behind for the looks that follow.
    w.offline();
    w.menu.close();
}

// The pieces over the game while the menu is closed.
void pieces_alone(World& w) {
    // With the menu closed there is no page document, so look() judges the pieces alone. kNone is
    // left out, as it would show nothing to judge.
    w.offline();
    w.menu.close();
    for (Pieces p : {kMatch, kMatchStart, kWatch, kWatchStart, kConnecting, kPress, kWaitingFor}) {
        show_pieces(w.menu, p);
        w.st.look(std::string("the game") + pieces_name(p));
    }
    show_pieces(w.menu, kNone);
}

// One whole run: open the stage, bring the window to the shape, then go through the pages on each
// scene. The ASSERTs leave this function at once, since without a window of the right size the
// looks would mean nothing.
void run_shape(const Shape& sh) {
    Stage st(sh.name);
    std::string why;
    ASSERT_TRUE(st.open(why)) << why;
    const std::vector<Scene> all = scenes();
    ASSERT_EQ(all.size(), 3u) << "no frame of the demo set in " << QV_SET_FRAMES;
    // Full screen is reached from a small window, as a player does.
    if (sh.full) {
        ASSERT_TRUE(st.shape({"21:9", 1138, 480, false}, why)) << why;
    }
    st.shape_name = sh.name;
    ASSERT_TRUE(st.shape(sh, why)) << why;
    World w(st);
    for (const Scene& sc : all) {
        st.scene(sc);
        // Compares addresses, so this holds for the first scene alone, and only if the shape asks
        // for it. The other scenes are looked at with the first selection, which keeps the run
        // shorter.
        w.every_row = &sc == &all.front() && sh.every_row;
        pause_pages(w);
        customise_pages(w);
        online_pages(w);
        pieces_alone(w);
    }
    // And back from full screen to the window it was.
    if (sh.full) {
        st.shape_name = "back from full screen";
        EXPECT_TRUE(st.shape({"21:9", 1138, 480, false}, why)) << why;
    }
    // The first fault of each page (its rows' looks counted with it), so
    // that one page's many faults do not hide the others'.
    std::string seen;
    std::set<std::string> pages;
    for (const std::string& f : st.faults()) {
        std::string page = f.substr(0, f.find(": "));
        // Cuts a trailing row number off: "640x480, white, pause > Display row 3" counts as
        // "640x480, white, pause > Display". A name where " row " is followed by more than digits
        // is left as it is.
        if (const std::size_t row = page.rfind(" row "); row != std::string::npos &&
            page.find_first_not_of("0123456789", row + 5) == std::string::npos)
            page.resize(row);
        // insert() says whether the page is new, so its first fault is the one printed; the size
        // check stops the list at 300 pages.
        if (pages.size() < 300 && pages.insert(page).second)
            seen += f + "\n";
    }
    EXPECT_TRUE(st.faults().empty()) << st.faults().size() << " faults in " << st.looks()
                                     << " looks; the first of each page (300 at most):\n"
                                     << seen;
    // A floor on the number of looks: a run that found no faults because it hardly looked at
    // anything would fail here.
    EXPECT_GT(st.looks(), sh.every_row ? 600 : 300);
}

// The four shapes from here on select every row and so must pass 600 looks; those after them turn
// that off and need more than 300.
TEST(MenusX11, At640x480) { run_shape({"640x480", 640, 480, false}); }
TEST(MenusX11, At1138x480) { run_shape({"1138x480", 1138, 480, false}); }
TEST(MenusX11, At1280x720) { run_shape({"1280x720", 1280, 720, false}); }
TEST(MenusX11, At1920x1080) { run_shape({"1920x1080", 1920, 1080, false}); }
// Full screen lays out as the 1920 x 1080 window does.
TEST(MenusX11, FullScreenOnABareServer) { run_shape({"fullscreen", 0, 0, true, false}); }
// Sizes a player drags the window to: an odd scale, and a shape between
// 4:3 and 16:9.
TEST(MenusX11, At1919x1060) { run_shape({"1919x1060", 1919, 1060, false, false}); }
TEST(MenusX11, At1000x600) { run_shape({"1000x600", 1000, 600, false, false}); }

}  // namespace
