/*
 * Turns the packets and the view into what the bot decides from. note() keeps a running tally from
 * each mutation batch: the rarities of the opponent's cards revealed out of hand or deck, and
 * whether the opponent has spawned a card from their hand onto a row. A GameFound packet resets
 * the tally. legal_choices() lists the bot's own moves, and played_card() maps a chosen move back
 * to the view card it plays. note() must see the view as it was before the packet, because it asks
 * where each revealed card still sits.
 */
#include "bots/situation.h"

#include <algorithm>

namespace server::bots {

namespace mut = common::protocol::mutation;
namespace packet = common::protocol::packet;
namespace loc = common::model::location;

namespace {

// The card still sits in the opponent's hand or deck only in the view from before the reveal,
// which is why note() takes that view.
bool in_enemy_hand_or_deck(const duel::PlayerView& view, const Id& card) {
    auto holds = [&](const std::vector<duel::ViewCard>& zone) {
        return std::any_of(zone.begin(), zone.end(), [&](const duel::ViewCard& c) { return c.id == card; });
    };
    return holds(view.enemy().hand) || holds(view.enemy().deck);
}

// While the enemy's owner is unknown, no player id matches, so nothing is counted as theirs.
bool is_enemy(const duel::PlayerView& view, const Id& player) {
    return view.enemy().owner && player == *view.enemy().owner;
}

}  // namespace

void Sightings::note(const duel::PlayerView& before, const Packet& p) {
    // A new game replaces the whole record, so counts and the hero flag from the last game never
    // carry over.
    if (std::holds_alternative<packet::GameFound>(p.base())) {
        *this = Sightings{};
        return;
    }
    const auto* batch = std::get_if<packet::GameStateMutation>(&p.base());
    if (!batch) return;
    for (const auto& m : batch->mutations) {
        if (const auto* reveal = std::get_if<mut::MoveCardReveal>(&m.base())) {
            // A reveal counts only if the card was in the opponent's hand or deck. Reveals of the
            // bot's own cards, or of cards elsewhere, leave the tally alone.
            if (in_enemy_hand_or_deck(before, reveal->card))
                ++enemy_rarities[static_cast<size_t>(reveal->revealed.rarity)];
        } else if (const auto* spawn = std::get_if<mut::SpawnCard>(&m.base())) {
            // A played hero is the only card that comes from a hand as a new card.
            const auto* row = std::get_if<loc::Row>(&spawn->to.base());
            const auto* hand = std::get_if<loc::Hand>(&spawn->from.base());
            // Both ends must belong to the enemy. A spawn from the bot's hand, or onto a row from
            // anywhere but a hand, is not taken as a hero play.
            if (row && hand && is_enemy(before, row->player) && is_enemy(before, hand->player))
                enemy_hero_played = true;
        }
    }
}

std::vector<Choice> legal_choices(const duel::PlayerView& view) {
    std::vector<Choice> out;
    for (const duel::ViewCard& c : view.local().hand) out.push_back({Choice::Kind::Card, c.id});
    if (view.local().hero) out.push_back({Choice::Kind::Hero, view.local().hero->id});
    // The pass is pushed last and unconditionally, so the list is never empty.
    out.push_back({Choice::Kind::Pass, {}});
    return out;
}

const duel::ViewCard* played_card(const duel::PlayerView& view, const Choice& choice) {
    switch (choice.kind) {
    case Choice::Kind::Card:
        for (const duel::ViewCard& c : view.local().hand)
            if (c.id == choice.card) return &c;
        return nullptr;
    // Null once the hero has left its slot, the same as for a card id no longer in hand.
    case Choice::Kind::Hero: return view.local().hero ? &*view.local().hero : nullptr;
    case Choice::Kind::Pass: return nullptr;
    }
    return nullptr;
}

}  // namespace server::bots
