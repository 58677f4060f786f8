#pragma once
// The per-frame card work of build/bench/cards (see cards.cpp).
namespace ui {
class game_menu;
}
bool bench_cards_frame(ui::game_menu& menu);
