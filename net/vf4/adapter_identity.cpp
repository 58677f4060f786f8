// How the two identity texts reach both sides' looks and cards.
#include <algorithm>

#include "net/vf4/adapter.h"

namespace vf4net {

std::string Adapter::own_identity() const {
    return identity_text(own_name, own_looks, own_stats, screen_shape, &own_card, card_texts, card_text_language);
}

void Adapter::take_peer_identity(const std::string& text) {
    DecodedIdentity d;
    decode_identity(text, d, false);
    peer_name = d.name;
    peer_looks = d.looks;
    peer_stats = d.records;
    peer_screen_shape = d.screen_shape;
    peer_card = d.card;
    peer_long_texts = d.long_texts;
    peer_card_text_code = card_text_code(text);
    // The text already sent is preferred, since options may have changed after the hello and the
    // peer decoded that one. It is cut to the short length for a peer without long texts, so both
    // sides work from the same bytes.
    std::string own = sent_identity.empty() ? own_identity() : sent_identity;
    if (!peer_long_texts && own.size() > kShortIdentity) own.resize(kShortIdentity);
    const std::string peer = text.substr(0, std::min(text.size(), kLongIdentity));
    looks_from_block = false;
    // Player one's text goes first on both machines, so side 0 means the same player on each.
    if (is_player_one) apply_looks(own, peer, peer_long_texts);
    else apply_looks(peer, own, peer_long_texts);
}

void Adapter::apply_looks(const std::string& p1_text, const std::string& p2_text, bool accept_colours) {
    side_texts = {p1_text, p2_text};
    bool cards_present = false;
    for (int side = 0; side < 2; ++side) {
        DecodedIdentity d;
        decode_identity(side_texts[side], d, accept_colours);
        side_looks[side] = d.looks;
        naomi2::Vf4CardRecord card = d.card.record;
        int best = 0;
        // Starting at -1 lets fighter 0 win even with no matches played, and ties keep the lower
        // index: 3 wins and 2 losses are not displaced by a later 4 and 1. The 64-bit sum cannot
        // overflow.
        int64_t most = -1;
        for (int f = 0; f < kFighters; ++f) {
            card.fighters[f].rank = std::max(d.records[f].rank, 0);
            card.fighters[f].wins = d.records[f].wins;
            card.fighters[f].losses = d.records[f].losses;
            const int64_t played = int64_t{d.records[f].wins} + d.records[f].losses;
            if (played > most) most = played, best = f;
        }
        card.current_fighter = best;
        cards_present = cards_present || card.in_use;
        side_cards[side] = card;
    }
    colour_items = accept_colours;
    // One side with a card in use is enough, but only when colours are accepted; otherwise saved
    // states carry no card parts.
    card_state_in_trailer = cards_present && accept_colours;
    ++hook.rank_table_generation;
}

}  // namespace vf4net
