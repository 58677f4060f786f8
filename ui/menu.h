#pragma once
// The menu host: a stack of pages drawn from markup over the game, their
// rows, input, captures and toasts. Main thread only.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/doc/doc.h"
#include "ui/doc/doc_ops.h"
#include "ui/overlay/net_overlay.h"
#include "ui/overlay/player_card.h"
#include "ui/overlay/unlock_card.h"

namespace ui {

struct menu_item {
    std::string label, help;
    std::function<std::string()> value;
    std::function<void(int)> change;  // -1 Left, +1 Right
    std::function<void()> action;     // Enter
    std::function<void()> clear;      // Delete / north
    std::function<std::string()> status;
    std::function<bool()> status_good;
    // The row's inner markup, for a row that draws itself; the menu puts it
    // in the row's own box.
    std::function<std::string(int row, bool selected)> render;
    std::string key;  // keeps the selection across replace()
    bool info = false;  // drawn, never selected
    bool selectable() const { return !info; }
};

struct menu_page {
    std::string title, help;
    std::vector<menu_item> rows;
    int selection = -1;  // -1: the first selectable row
    bool wide = false;
    // A page that builds its whole screen: markup for the selection and pad mode.
    std::function<std::string(int selected, bool pad)> render;
    std::function<bool(const SDL_Event&)> on_event;  // true: consumed, rebuild
    std::function<void(int row)> on_select;
    // Called with the "picture" element's box before the screen is drawn over it.
    std::function<void(SDL_Renderer*, const SDL_Rect&)> picture;
    bool text_entry = false;
    bool redraw_on_select = false;
    bool redraw_on_resize = false;
    bool no_notice_spinner = false;
};

class game_menu {
public:
    game_menu();
    ~game_menu();

    // Loads menu.rml, screen.rml and overlay.rml with their .rcss from the
    // assets' ui folder; false when one is missing or no font loads.
    bool init(const std::string& assets_dir);
    bool documents_loaded() const { return loaded_; }

    void open(menu_page page);
    void close();
    void push(menu_page page);
    void back();
    // row >= 0 selects that row when it can be; -1 keeps the selected row's
    // key, else the page's first selection.
    void replace(menu_page page, int row = -1);
    void refresh();
    void refresh_at(std::uint64_t tick_ms);
    void select(int row);
    // Selects the top page's first selectable row with this key; false when none has it.
    bool select_key(const std::string& key);
    int row_at(int x, int y);

    using capture_handler = std::function<bool(const SDL_Event&)>;
    void begin_capture(std::string prompt, capture_handler handler, std::function<void()> cancel);
    void end_capture();
    bool capture_active() const { return capture_ != nullptr; }

    void toast(std::string text, double seconds);
    // Queues a card on the overlay (at most 16 wait or show).
    void show_unlock_card(const UnlockCard& card);
    const UnlockCards& unlock_cards() const { return cards_; }
    // Both players' card panels into the overlay's "panels", only when
    // their markup changed; nothing while the menu is open or no picture.
    void show_player_card(std::uint32_t kind, std::int32_t panel_flag, const PlayerCardPanel* cards,
                          const float* rect, std::int32_t compact);
    const std::string& panels_markup() const { return panels_markup_; }
    bool toast_showing() const;
    double toast_seconds_left() const;

    // The online overlay's pieces; an empty text (title) hides its piece.
    void set_net_line(const std::string& text);
    // The statistics table from net_stats(); it and the line hide each other.
    void set_net_stats();
    void show_prompt(const std::string& title, const std::string& sub, const std::string& key);
    void show_waiting_card(const std::string& title, const std::string& sub, const std::string& small);
    // Shown until ticks() reaches the end time it sets.
    void show_vs_banner(const vs_banner& banner, double seconds);
    std::uint64_t vs_banner_end() const { return vs_banner_end_; }
    void set_vs_banner_end(std::uint64_t ticks_ms) { vs_banner_end_ = ticks_ms; }

    // Events in the menu's order; true when the menu used it.
    bool handle_event(const SDL_Event& e);
    // The menu, the page's screen and the overlay over a transparent image of
    // the output's size; runs due refreshes and ends spent toasts. Leaves
    // the image alone and returns false when nothing that shows has changed.
    // Into the image it drew last (its `composed` mark unchanged), only the
    // areas that changed are drawn again.
    bool compose(rgba_image& out);
    // The areas the last compose() drew (none when it returned false).
    const std::vector<box>& drawn_areas() const { return drawn_areas_; }
    // The output's pixel size: the layout scale and the documents' sizes
    // follow it (compose() sets it from its image).
    void set_output_size(int w, int h);
    // compose() onto the renderer, with the page's picture callback first.
    void draw(SDL_Renderer* r, int w, int h);
    // The renderer lost its textures: the next draw makes its own again.
    void textures_lost();
    void apply_language();

    bool is_open() const { return !stack_.empty(); }
    std::size_t stack_count() const { return stack_.size(); }
    std::string top_title() const { return stack_.empty() ? "" : stack_.back().page.title; }
    int selection() const { return stack_.empty() ? -1 : stack_.back().selected; }
    bool pad_mode() const { return pad_mode_; }
    bool text_input_just_on() const { return text_input_just_on_; }
    std::pair<int, int> context_size() const { return {ctx_w_, ctx_h_}; }
    double layout_scale() const { return scale_; }
    void set_heading(std::string heading);

    // Seconds for toasts and milliseconds for refresh_at; SDL's by default.
    std::function<double()> clock;
    std::function<std::uint64_t()> ticks;
    // Run whenever the menu closes (the front end lets the game go on).
    std::function<void()> on_close;

    document* menu_doc() { return menu_.get(); }
    document* screen_doc() { return screen_.get(); }
    document* overlay_doc() { return overlay_.get(); }
    // The document the top page draws in: the screen for a page that builds
    // its own, else the menu's panel; null while the menu is closed.
    document* page_doc() {
        return stack_.empty() ? nullptr : stack_.back().page.render ? screen_.get() : menu_.get();
    }

private:
    struct entry {
        menu_page page;
        int selected = -1;
        int first_shown = 0;  // the first row shown while the rows scroll
    };
    struct capture {
        std::string prompt;
        capture_handler handler;
        std::function<void()> cancel;
    };
    std::shared_ptr<fonts> fonts_;
    std::shared_ptr<images> images_;
    std::unique_ptr<document> menu_, screen_, overlay_;
    std::vector<entry> stack_;
    std::unique_ptr<capture> capture_;
    std::string heading_;
    std::string toast_text_;
    UnlockCards cards_;
    std::string panels_markup_;  // what show_player_card wrote last
    double toast_end_ = 0;
    std::uint64_t refresh_tick_ = 0;
    bool loaded_ = false;
    bool pad_mode_ = false;
    // The rows' box as fit_rows() cut it: its height and the rows' shift in
    // pixels, and whether rows are out of sight above and below.
    struct cut_rows {
        int height = 0, shift = 0;
        bool above = false, below = false;
        bool operator==(const cut_rows&) const = default;
    };
    bool rows_cut_ = false;
    cut_rows cut_;
    bool text_input_on_ = false;
    bool text_input_just_on_ = false;
    int axis_dir_[2] = {0, 0};
    int out_w_ = 0, out_h_ = 0, ctx_w_ = 0, ctx_h_ = 0;
    double scale_ = 1;
    SDL_Texture* texture_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    bool texture_behind_ = false;  // the texture lacks a change of the image
    rgba_image image_;
    std::uint64_t drawn_ = ~0ull;  // what the image last showed
    const rgba_image* last_out_ = nullptr;
    std::uint64_t last_composed_ = 0;
    paint_list last_ops_;  // what the image last showed, as operations
    std::vector<box> drawn_areas_;

    // One online overlay piece: its element, the markup it shows.
    struct piece {
        const char* id;
        std::string shown;
        bool on = false;
    };
    piece net_line_{"netline", {}}, net_stats_{"netstats", {}}, prompt_{"prompt", {}}, waiting_{"waiting", {}},
        banner_{"vsbanner", {}};
    std::uint64_t vs_banner_end_ = 0;
    void set_piece(piece& p, std::string markup);
    bool online_pieces_on() const;
    void end_spent_banner();
    void keep_pieces_clear();
    bool pieces_under_ = false;

    int first_selection(const menu_page& p) const;
    void build();
    void build_rows();
    void fit_rows();
    void act();
    void change(int d);
    void clear_row();
    void move(int dx, int dy);
    bool spatial(int dx, int dy);
    bool sync_text_input();  // true when it switched text input on
    bool capture_event(const SDL_Event& e);
    bool cancel_capture();
};

// Where the menus' documents are: "<assets>/ui".
std::string ui_folder(const std::string& assets_dir);

}  // namespace ui
