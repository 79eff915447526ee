// What a bot knows when it decides: its seat's client mirror (only what its
// packets showed), what it noticed on the way that the mirror does not keep,
// and the catalogue's card types. Nothing here comes from the match itself.
#pragma once

#include "duel/card_book.h"
#include "duel/player_view.h"

#include <array>
#include <memory>
#include <vector>

namespace server::bots {

using common::model::Card;
using common::model::Id;
using common::model::Rarity;
using common::protocol::Packet;

// Noticed from the packets, for guessing the opponent's hidden cards.
struct Sightings {
    bool enemy_hero_played = false;
    // How many of the opponent's own cards (from their hand or deck) were seen, by rarity.
    std::array<uint32_t, 4> enemy_rarities{};

    // Call before the view applies the packet: it tells where a revealed card came from.
    void note(const duel::PlayerView& before, const Packet& packet);
};

struct Situation {
    const duel::PlayerView& view;
    const Sightings& seen;
    const std::shared_ptr<const duel::CardBook>& book;
};

// A move as the bot sends it: a hand card or the hero by its id, or a pass.
struct Choice {
    enum class Kind : uint8_t { Card, Hero, Pass };
    Kind kind = Kind::Pass;
    Id card;
    bool operator==(const Choice&) const = default;
};

// The moves open on the bot's turn: each hand card in the view's order, the
// hero while it is in its slot, then the pass (always last).
std::vector<Choice> legal_choices(const duel::PlayerView& view);

// The card a choice plays, or null for a pass.
const duel::ViewCard* played_card(const duel::PlayerView& view, const Choice& choice);

}  // namespace server::bots
