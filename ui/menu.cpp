#include "ui/menu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/regular_file.h"
#include "ui/doc/doc_images.h"

namespace ui {

namespace {

bool read_file(const std::string& path, std::string& out) {
    std::string error;
    return read_regular_file(path, out, error) == FileRead::ok;
}

// The layout is made for a picture 720 dp high and at least 4:3 wide: a
// narrower window shows the picture letterboxed, and the menus shrink with
// it rather than leave the window.
constexpr double layout_height_dp = 720.0, layout_width_dp = 960.0;
// The width from which a page's screen takes its wide layout.
constexpr int wide_layout_dp = 1250;

double layout_scale_for(int w, int h) {
    if (w <= 0 || h <= 0)
        return 1.0;
    return std::min(h / layout_height_dp, w / layout_width_dp);
}

}  // namespace

std::string ui_folder(const std::string& assets_dir) { return assets_dir + "/ui"; }

game_menu::game_menu() {
    clock = [] { return SDL_GetTicks64() / 1000.0; };
    ticks = [] { return static_cast<std::uint64_t>(SDL_GetTicks64()); };
}

game_menu::~game_menu() {
    if (texture_)
        SDL_DestroyTexture(texture_);
}

bool game_menu::init(const std::string& assets_dir) {
    loaded_ = false;
    fonts_ = load_fonts(assets_dir);
    if (!fonts_)
        return false;
    std::string dir = ui_folder(assets_dir);
    // Pictures: the assets' own, then those the build packed beside them.
    images_ = std::make_shared<images>(std::vector<std::string>{dir, assets_dir + "-built/ui"});
    std::string sprites;
    if (read_file(dir + "/sprites.rcss", sprites))
        images_->declare(sprites);
    auto load = [&](const char* name, std::unique_ptr<document>& doc) {
        std::string rml, rcss;
        if (!read_file(dir + "/" + name + ".rml", rml) || !read_file(dir + "/" + name + ".rcss", rcss))
            return false;
        images_->declare(rcss);
        doc = std::make_unique<document>(fonts_);
        doc->set_images(images_);
        doc->set_size(1280, 720, 1.0);
        return doc->load(rml, rcss);
    };
    loaded_ = load("menu", menu_) && load("screen", screen_) && load("overlay", overlay_);
    if (std::getenv("OMBREL_MENU_PAD"))
        pad_mode_ = true;
    return loaded_;
}

int game_menu::first_selection(const menu_page& p) const {
    if (p.selection >= 0 && p.selection < static_cast<int>(p.rows.size()))
        return p.selection;
    for (std::size_t i = 0; i < p.rows.size(); ++i)
        if (p.rows[i].selectable())
            return static_cast<int>(i);
    return 0;
}

void game_menu::open(menu_page page) {
    if (!loaded_)
        return;
    end_capture();
    stack_.clear();
    axis_dir_[0] = axis_dir_[1] = 0;
    push(std::move(page));
}

void game_menu::close() {
    cancel_capture();
    bool was_open = !stack_.empty();
    stack_.clear();
    sync_text_input();
    if (was_open && on_close)
        on_close();
}

void game_menu::push(menu_page page) {
    if (!loaded_)
        return;
    int sel = first_selection(page);
    stack_.push_back({std::move(page), sel});
    build();
}

// Ends a capture through its cancel callback, run once.
bool game_menu::cancel_capture() {
    if (!capture_)
        return false;
    auto cancel = std::move(capture_->cancel);
    capture_.reset();
    if (cancel)
        cancel();
    return true;
}

void game_menu::back() {
    if (cancel_capture()) {
        build();
        return;
    }
    if (stack_.size() >= 2) {
        stack_.pop_back();
        build();
    } else {
        close();
    }
}

void game_menu::replace(menu_page page, int row) {
    if (stack_.empty()) {
        push(std::move(page));
        return;
    }
    entry& top = stack_.back();
    int sel = -1;
    int n = static_cast<int>(page.rows.size());
    if (row >= 0) {
        if (row < n && page.rows[row].selectable())
            sel = row;
    } else if (top.selected >= 0 && top.selected < static_cast<int>(top.page.rows.size())) {
        const std::string& key = top.page.rows[top.selected].key;
        for (int i = 0; i < n && !key.empty(); ++i)
            if (page.rows[i].key == key && page.rows[i].selectable()) {
                sel = i;
                break;
            }
    }
    if (sel < 0)
        sel = first_selection(page);
    top.page = std::move(page);
    top.selected = sel;
    build();
}

void game_menu::refresh() { build(); }

void game_menu::refresh_at(std::uint64_t tick_ms) {
    if (refresh_tick_ == 0 || tick_ms < refresh_tick_)
        refresh_tick_ = tick_ms;
}

void game_menu::select(int row) {
    if (stack_.empty())
        return;
    entry& top = stack_.back();
    if (row < 0 || row >= static_cast<int>(top.page.rows.size()) || !top.page.rows[row].selectable() ||
        row == top.selected)
        return;
    int old = top.selected;
    top.selected = row;
    if (top.page.on_select)
        top.page.on_select(row);
    if (top.page.redraw_on_select || !top.page.render) {
        if (!top.page.render && !top.page.redraw_on_select) {
            // Only the class and the help move: no rows are built again.
            menu_->set_class("r" + std::to_string(old), "selected", false);
            menu_->set_class("r" + std::to_string(row), "selected", true);
            const menu_item& it = top.page.rows[row];
            menu_->set_inner("help", html_escape(it.help.empty() ? top.page.help : it.help));
            std::string st = it.status ? it.status() : "";
            menu_->set_inner("status", html_escape(st));
            menu_->set_class("status", "good", !st.empty() && it.status_good && it.status_good());
            fit_rows();
            return;
        }
        build();
        return;
    }
    screen_->set_class("r" + std::to_string(old), "selected", false);
    screen_->set_class("r" + std::to_string(row), "selected", true);
}

bool game_menu::select_key(const std::string& key) {
    if (stack_.empty() || key.empty())
        return false;
    const std::vector<menu_item>& rows = stack_.back().page.rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == key && rows[i].selectable()) {
            select(static_cast<int>(i));
            return true;
        }
    return false;
}

int game_menu::row_at(int x, int y) {
    if (stack_.empty())
        return -1;
    document& d = stack_.back().page.render ? *screen_ : *menu_;
    return d.row_at(x, y);
}

void game_menu::begin_capture(std::string prompt, capture_handler handler, std::function<void()> cancel) {
    capture_ = std::make_unique<capture>(capture{std::move(prompt), std::move(handler), std::move(cancel)});
    build();
}

void game_menu::end_capture() {
    if (!capture_)
        return;
    capture_.reset();
    build();
}

void game_menu::toast(std::string text, double seconds) {
    if (std::getenv("OMBREL_NO_TOASTS") || !loaded_)
        return;
    // A new toast takes the place of the one showing: none ever waits.
    toast_text_ = std::move(text);
    toast_end_ = clock() + seconds;
    overlay_->set_inner("toast", html_escape(toast_text_));
    overlay_->set_class("toast", "show", true);
}

bool game_menu::toast_showing() const { return !toast_text_.empty() && clock() < toast_end_; }

double game_menu::toast_seconds_left() const { return toast_showing() ? toast_end_ - clock() : 0.0; }

void game_menu::set_heading(std::string heading) {
    heading_ = std::move(heading);
    build();
}

void game_menu::apply_language() { build(); }

void game_menu::build() {
    if (!loaded_ || stack_.empty())
        return;
    // A rebuild asked for later stays asked: a note that ends on its own
    // needs it even when input rebuilt the page meanwhile.
    if (refresh_tick_ != 0 && ticks() >= refresh_tick_)
        refresh_tick_ = 0;
    entry& top = stack_.back();
    if (top.page.render) {
        screen_->set_inner("screen", top.page.render(top.selected, pad_mode_));
    } else {
        build_rows();
    }
    sync_text_input();
}

void game_menu::build_rows() {
    entry& top = stack_.back();
    const menu_page& p = top.page;
    menu_->set_class("panel", "wide", p.wide);
    menu_->set_inner("heading", stack_.size() == 1 ? html_escape(heading_) : "");
    set_title_text(*menu_, p.title);
    std::string rows;
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        const menu_item& it = p.rows[i];
        int n = static_cast<int>(i);
        rows += "<div " + menu_row_html(n, top.selected, it.info ? "info" : "") + ">";
        // A row that draws itself gives its inner markup: the box is the row's own.
        if (it.render) {
            rows += it.render(n, n == top.selected) + "</div>";
            continue;
        }
        rows += "<span class=\"label\">" + html_escape(it.label) + "</span>";
        if (it.value)
            rows += "<span class=\"value\">" + html_escape(it.value()) + "</span>";
        rows += "</div>";
    }
    menu_->set_inner("rows", rows);
    const menu_item* sel =
        top.selected >= 0 && top.selected < static_cast<int>(p.rows.size()) ? &p.rows[top.selected] : nullptr;
    std::string help = sel && !sel->help.empty() ? sel->help : p.help;
    menu_->set_inner("help", html_escape(help));
    std::string st = sel && sel->status ? sel->status() : "";
    menu_->set_inner("status", html_escape(st));
    menu_->set_class("status", "good", !st.empty() && sel->status_good && sel->status_good());
    menu_->set_inner("prompt", capture_ ? html_escape(capture_->prompt) : "");
    fit_rows();
}

// A page too tall for the window shows as many whole rows as fit, around
// the selected one: the rows' box is cut to them and the rows slid up. It
// is measured on the page as laid out now, cut or not (the rows keep their
// places relative to each other), and changed only when the rows shown
// change, so that a move among them lays nothing out again.
void game_menu::fit_rows() {
    if (stack_.empty() || stack_.back().page.render)
        return;
    entry& top = stack_.back();
    const auto panel = menu_->element_box("panel");
    const auto rows_box = menu_->element_box("rowsbox");
    if (!panel || !rows_box)
        return;
    const int bottom = out_h_ - static_cast<int>(std::lround(16 * scale_));
    if (!rows_cut_ && panel->y + panel->h <= bottom) {
        top.first_shown = 0;
        return;
    }
    // The room for the rows, the marks on the box's edges kept out of it.
    const int room = rows_box->h + bottom - (panel->y + panel->h) - 2 * static_cast<int>(std::lround(2 * scale_));
    // Each row is a box of its own, a child of the rows' element.
    const std::vector<box> rows = menu_->child_boxes("rows");
    const int n = static_cast<int>(rows.size());
    if (n != static_cast<int>(top.page.rows.size()))
        return;
    if (n == 0 || rows[n - 1].y + rows[n - 1].h - rows[0].y <= room) {
        top.first_shown = 0;
        if (rows_cut_) {
            menu_->set_property("rowsbox", "height", "");
            menu_->set_property("rows", "margin-top", "");
            menu_->set_class("rowsbox", "above", false);
            menu_->set_class("rowsbox", "below", false);
            rows_cut_ = false;
            cut_ = {};
        }
        return;
    }
    // The last row shown from a first one: as many as fit, at least one.
    auto last_from = [&](int first) {
        int last = first;
        while (last + 1 < n && rows[last + 1].y + rows[last + 1].h - rows[first].y <= room)
            ++last;
        return last;
    };
    const int sel = std::clamp(top.selected, 0, n - 1);
    int first = std::clamp(top.first_shown, 0, n - 1);
    if (sel < first)
        first = sel;
    while (first < sel && last_from(first) < sel)
        ++first;
    // No room left unused at the end.
    while (first > 0 && last_from(first - 1) == n - 1)
        --first;
    top.first_shown = first;
    const int last = last_from(first);
    const cut_rows cut{rows[last].y + rows[last].h - rows[first].y, rows[0].y - rows[first].y, first > 0,
                       last < n - 1};
    if (rows_cut_ && cut == cut_)
        return;
    menu_->set_property("rowsbox", "height", std::to_string(cut.height) + "px");
    menu_->set_property("rows", "margin-top", std::to_string(cut.shift) + "px");
    // Marks on the box's edges where rows are out of sight.
    menu_->set_class("rowsbox", "above", cut.above);
    menu_->set_class("rowsbox", "below", cut.below);
    rows_cut_ = true;
    cut_ = cut;
}

void game_menu::set_output_size(int w, int h) {
    if (w == out_w_ && h == out_h_)
        return;
    out_w_ = w;
    out_h_ = h;
    scale_ = layout_scale_for(w, h);
    int cw = static_cast<int>(std::lround(w / scale_)), ch = static_cast<int>(std::lround(h / scale_));
    bool resized = cw != ctx_w_ || ch != ctx_h_;
    ctx_w_ = cw;
    ctx_h_ = ch;
    for (document* d : {menu_.get(), screen_.get(), overlay_.get()})
        if (d)
            d->set_size(w, h, scale_);
    if (menu_) {
        // The shade covers a taller window too, and the panel keeps its
        // place on the letterboxed picture.
        const int below = std::max(0, (ch - static_cast<int>(layout_height_dp)) / 2);
        menu_->set_property("shade", "height", std::to_string(std::max(ch, 720)) + "dp");
        menu_->set_property("panel", "margin-top", below > 0 ? std::to_string(below) + "dp" : "");
    }
    if (screen_) {
        // A page's shade covers the whole window; pages laid out for 4:3
        // take more room where the window is wider ("wide").
        screen_->set_property("screen", "height", std::to_string(std::max(ch, 720)) + "dp");
        screen_->set_class("screen", "wide", cw >= wide_layout_dp);
    }
    if (resized && !stack_.empty() && stack_.back().page.redraw_on_resize)
        build();
    else
        fit_rows();
}

bool game_menu::compose(rgba_image& out) {
    set_output_size(out.w, out.h);
    if (refresh_tick_ != 0 && ticks() >= refresh_tick_)
        build();
    if (!toast_text_.empty() && !toast_showing()) {
        toast_text_.clear();
        overlay_->set_class("toast", "show", false);
    }
    if (!loaded_) {
        cards_.clear();
        out.clear();
        last_out_ = nullptr;
        drawn_areas_ = {box{0, 0, out.w, out.h}};
        return true;
    }
    cards_.step(ticks(), is_open(), *overlay_);
    end_spent_banner();
    keep_pieces_clear();
    document* page = stack_.empty() ? nullptr : (stack_.back().page.render ? screen_ : menu_).get();
    bool toast_on = !toast_text_.empty() || !cards_.empty() || online_pieces_on();
    if (page)
        page->layout();
    overlay_->layout();
    // Drawn again only when what shows has changed.
    std::uint64_t shows = (page ? page->revision() * 4 + (page == menu_.get() ? 1 : 2) : 0) * 1000003u +
                          (toast_on ? overlay_->revision() + 1 : 0);
    shows = shows * 31 + static_cast<std::uint64_t>(out.w) * 65536 + out.h;
    if (shows == drawn_ && &out == last_out_ && out.composed == last_composed_) {
        drawn_areas_.clear();
        return false;
    }
    drawn_ = shows;
    paint_list ops;
    if (page)
        page->record(ops, out.w, out.h);
    if (toast_on)
        overlay_->record(ops, out.w, out.h);
    const box whole{0, 0, out.w, out.h};
    const bool same_image = out.composed != 0 && out.composed == last_composed_;
    drawn_areas_ = same_image ? changed_areas(last_ops_, ops, out.w, out.h) : std::vector<box>{whole};
    for (const box& a : drawn_areas_)
        redraw(ops, *fonts_, out, a);
    static std::uint64_t pictures = 0;
    out.composed = last_composed_ = ++pictures;
    last_out_ = &out;
    last_ops_ = std::move(ops);
    return true;
}

void game_menu::show_unlock_card(const UnlockCard& card) { cards_.add(card); }

void game_menu::textures_lost() {
    if (texture_)
        SDL_DestroyTexture(texture_);
    texture_ = nullptr;
}

void game_menu::draw(SDL_Renderer* r, int w, int h) {
    if (!r || w <= 0 || h <= 0)
        return;
    if (image_.w != w || image_.h != h)
        image_.resize(w, h);
    if (!stack_.empty() && stack_.back().page.picture && stack_.back().page.render) {
        screen_->set_size(w, h, layout_scale_for(w, h));
        if (auto b = screen_->element_box("picture"))
            stack_.back().page.picture(r, SDL_Rect{b->x, b->y, b->w, b->h});
    }
    bool changed = compose(image_);
    // A change left out of the texture: the next upload is a whole one.
    bool fresh = texture_behind_;
    if (stack_.empty() && toast_text_.empty() && cards_.empty() && !online_pieces_on()) {
        texture_behind_ = texture_behind_ || changed;
        return;
    }
    texture_behind_ = false;
    if (!texture_ || tex_w_ != w || tex_h_ != h) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) {
            texture_behind_ = true;
            return;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        tex_w_ = w;
        tex_h_ = h;
        changed = true;
        fresh = true;
    }
    if (fresh) {
        SDL_UpdateTexture(texture_, nullptr, image_.px.data(), w * 4);
    } else if (changed) {
        // Only what was drawn again goes up.
        for (const box& a : drawn_areas_) {
            if (a.w <= 0 || a.h <= 0)
                continue;
            const SDL_Rect rect{a.x, a.y, a.w, a.h};
            SDL_UpdateTexture(texture_, &rect, image_.px.data() + (static_cast<std::size_t>(a.y) * w + a.x) * 4,
                              w * 4);
        }
    }
    SDL_RenderCopy(r, texture_, nullptr, nullptr);
}

}  // namespace ui
