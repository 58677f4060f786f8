// The emblem picker: a grid of cells over pictures the caller draws under
// the markup; a cell whose picture failed shows its number.
#include <memory>
#include <vector>

#include "ui/doc/doc.h"
#include "ui/entry/entry_texts.h"
#include "ui/entry/text_entry.h"
#include "ui/entry/text_pages.h"

namespace online_menu {

namespace {

constexpr int columns = 15;
constexpr int pitch = 40;

}  // namespace

ui::menu_page emblem_page(ui::game_menu& menu, const std::string& title, int current, int count,
                          std::function<bool(SDL_Renderer*, int, const SDL_FRect&)> draw,
                          std::function<void(int)> chosen) {
    if (count < 1)
        count = 1;
    auto drawn = std::make_shared<std::vector<bool>>(static_cast<std::size_t>(count), true);
    ui::menu_page p;
    p.title = title;
    for (int n = 0; n < count; ++n) {
        ui::menu_item it;
        it.label = n == 0 ? tr::str(tr::text{text_id::PR_EMBLEM_NONE}) : std::to_string(n);
        it.action = [&menu, chosen, n] {
            if (chosen)
                chosen(n);
            menu.back();
        };
        p.rows.push_back(std::move(it));
    }
    p.selection = current < 0 ? 0 : current >= count ? count - 1 : current;
    p.redraw_on_select = true;
    p.on_event = [&menu](const SDL_Event& ev) {
        bool leave = (ev.type == SDL_CONTROLLERBUTTONDOWN && ev.cbutton.button == SDL_CONTROLLER_BUTTON_B) ||
                     (ev.type == SDL_KEYDOWN && !ev.key.repeat &&
                      (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_BACKSPACE));
        if (leave)
            menu.back();
        return leave;
    };
    p.picture = [draw, drawn, count](SDL_Renderer* r, const SDL_Rect& rect) {
        SDL_SetRenderDrawColor(r, 11, 16, 38, 255);
        SDL_RenderFillRect(r, nullptr);
        if (count - 1 <= 0)
            return;
        float scale = static_cast<float>(rect.w) / 600.0f;
        for (int n = 1; n < count; ++n) {
            SDL_FRect cell{rect.x + (5 + pitch * (n % columns)) * scale, rect.y + (5 + pitch * (n / columns)) * scale,
                           28 * scale, 28 * scale};
            (*drawn)[static_cast<std::size_t>(n)] = draw && draw(r, n, cell);
        }
    };
    p.render = [title, drawn, current, count](int selected, bool pad) {
        int rows = (count + columns - 1) / columns;
        std::string sub = selected < 1 ? tr::str(tr::text{text_id::PR_EMBLEM_NONE})
                                       : tr::format(tr::text{text_id::PR_EMBLEM_N}, {{"n", std::to_string(selected)}});
        std::string out = "<div class=\"emhead\"><div class=\"title\">" + ui::html_escape(title) +
                          "</div><div class=\"sub\">" + ui::html_escape(sub) + "</div></div>";
        out += "<div class=\"emwrap\"><div id=\"picture\" class=\"emgrid\" style=\"width: 600dp; height: " +
               std::to_string(rows * pitch) + "dp\">";
        for (int n = 0; n < count; ++n) {
            out += "<div " + ui::menu_row_html(n, selected, n == current ? "em on" : "em") + " style=\"left: " +
                   std::to_string(pitch * (n % columns)) + "dp; top: " + std::to_string(pitch * (n / columns)) +
                   "dp\">";
            if (n == 0)
                out += "\u2013";
            else if (!(*drawn)[static_cast<std::size_t>(n)])
                out += std::to_string(n);
            out += "</div>";
        }
        out += "</div></div>";
        KeyHint hints[] = {
            {"A", "Enter", tr::make_line(tr::text{text_id::HINT_SELECT})},
            {"B", "Esc", tr::make_line(tr::text{text_id::HINT_BACK})},
        };
        out += foot_html(pad, hints, 2);
        for (KeyHint& h : hints)
            hints_destroy(h);
        return out;
    };
    return p;
}

}  // namespace online_menu
