/*
 * Builds possible worlds for the search. The constructor runs once per decision. It sorts the
 * book's listed types into hero and plain pools and weighs rarities from the bot's own cards and
 * the opponent's seen ones. It then freezes the view into a base position with a placeholder at
 * every hidden opponent card, remembering where each one sits. make() copies that base, draws a
 * type and rarity for each remembered slot (and a hero if one is still believed unplayed),
 * shuffles both decks and starts a silent match. to_move() maps a Choice onto the card indexes of
 * one such match.
 */
#include "bots/world.h"

#include <algorithm>

namespace server::bots {

namespace {

// The opponent's hero while it is believed unplayed: an id no server card has.
const Id kGuessedHeroId = Id::of("~hero");

// Fisher–Yates from the back: each step swaps slot i-1 with a slot drawn by rng.below(i). Vectors
// of zero or one element are left as they are.
template <class T> void shuffle(std::vector<T>& v, duel::Rng& rng) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[rng.below(static_cast<uint32_t>(i))]);
}

}  // namespace

const duel::Rules& world_rules() {
    // A function-local static: built on the first call, the default rules with only the round
    // pause set to zero.
    static const duel::Rules rules = [] {
        duel::Rules r;
        r.round_pause_ms = 0;
        return r;
    }();
    return rules;
}

WorldMaker::WorldMaker(const Situation& situation) : book_(situation.book) {
    const duel::PlayerView& view = situation.view;
    const duel::CardBook& book = *book_;
    for (duel::TypeIx t = 0; t < book.type_count(); ++t) {
        const Card& proto = book.type(t).proto;
        // Unlisted types and the penalty type are never guessed.
        if (!proto.listed || t == book.penalty()) continue;
        (book.type(t).has(common::model::CardKind::Hero) ? hero_types_ : plain_types_).push_back(t);
    }
    // With no listed plain type, the penalty type becomes the pool, so the placeholder and
    // guess_card always have a type to take.
    if (plain_types_.empty()) plain_types_.push_back(book.penalty());

    // The opponent's rarities as seen, over a prior of the bot's own deck: in
    // a match against a bot both decks share a rarity, and a human's deck is
    // what the bot has seen of it.
    duel::Guess guess;
    for (const auto* zone : {&view.local().hand, &view.local().deck})
        for (const duel::ViewCard& c : *zone) ++rarity_weights_[static_cast<size_t>(c.card.rarity)];
    // Held at 1 or more, so the division below is defined even when the bot's hand and deck are
    // empty.
    const uint32_t own =
        std::max<uint32_t>(1, rarity_weights_[0] + rarity_weights_[1] + rarity_weights_[2] + rarity_weights_[3]);
    for (size_t r = 0; r < 4; ++r)
        rarity_weights_[r] = rarity_weights_[r] * 4 * 16 / own + situation.seen.enemy_rarities[r] * 16;
    // With no own cards and nothing seen, every weight is zero; rarity 0 gets 1, so guess_card and
    // mean_guess_worth always have a non-zero total.
    if (rarity_weights_ == std::array<uint32_t, 4>{}) rarity_weights_[0] = 1;

    // A placeholder for each hidden card; make() replaces them.
    const Card placeholder = book.type(plain_types_.front()).proto;
    const auto& enemy = view.enemy();
    for (const auto* zone : {&enemy.hand, &enemy.deck})
        for (const duel::ViewCard& c : *zone) guess.hidden.emplace(c.id, c.hidden() ? placeholder : c.card);
    base_ = view.position(ME, guess);
    // These indexes are applied to the position's foe hand and deck in make(), so they rely on the
    // position keeping the view's zone order.
    for (size_t i = 0; i < enemy.hand.size(); ++i)
        if (enemy.hand[i].hidden()) hidden_hand_.push_back(i);
    for (size_t i = 0; i < enemy.deck.size(); ++i)
        if (enemy.deck[i].hidden()) hidden_deck_.push_back(i);
    // A hero is guessed only while none has been seen played and the book has a hero type.
    guess_hero_ = !situation.seen.enemy_hero_played && !hero_types_.empty();
}

Card WorldMaker::guess_card(duel::Rng& rng, const std::vector<duel::TypeIx>& pool) const {
    // The type is uniform over the pool, and the rarity is drawn apart from it by the weights.
    Card card = book_->type(pool[rng.below(static_cast<uint32_t>(pool.size()))]).proto;
    uint32_t total = 0;
    for (uint32_t w : rarity_weights_) total += w;
    uint32_t pick = rng.below(total);
    size_t r = 0;
    while (pick >= rarity_weights_[r]) pick -= rarity_weights_[r++];
    card.rarity = static_cast<Rarity>(r);
    return card;
}

// The mean attack plus debuff over the plain pool, times the weighted mean of each rarity's scale
// factor.
double WorldMaker::mean_guess_worth() const {
    double base = 0;
    for (duel::TypeIx t : plain_types_) {
        const Card& proto = book_->type(t).proto;
        base += static_cast<double>(proto.attack + proto.debuff);
    }
    base /= static_cast<double>(plain_types_.size());
    double scale = 0, total = 0;
    for (size_t r = 0; r < 4; ++r) {
        scale +=
            rarity_weights_[r] * static_cast<double>(common::model::rarity_scale(static_cast<Rarity>(r), 1000)) / 1000;
        total += rarity_weights_[r];
    }
    // total is non-zero by the constructor's fallback.
    return base * scale / total;
}

duel::Match WorldMaker::make(duel::Rng& rng) const {
    duel::Position p = base_;
    duel::SidePosition& foe = p.sides[kFoe];
    // Each world draws afresh, so successive worlds differ in every hidden card.
    for (size_t i : hidden_hand_) foe.hand[i].card = guess_card(rng, plain_types_);
    for (size_t i : hidden_deck_) foe.deck[i].card = guess_card(rng, plain_types_);
    if (guess_hero_) {
        // The sentinel id stands for the guessed hero, since no view card carries one.
        foe.hero = duel::PositionCard{kGuessedHeroId, guess_card(rng, hero_types_)};
        foe.hero_state = duel::HeroState::InSlot;
    }
    // The bot's own deck is shuffled too, since its draw order is hidden from the bot as well.
    shuffle(p.sides[ME].deck, rng);
    shuffle(foe.deck, rng);
    return duel::Match::from_position(book_, p, rng.next(), 0, duel::Mode::Silent, world_rules());
}

duel::Move WorldMaker::to_move(const duel::Match& world, const Choice& choice) {
    // Reads the mover's side; worlds start on the bot's turn, so this is the bot.
    const duel::Side& side = world.state().side(world.state().mover);
    switch (choice.kind) {
    case Choice::Kind::Card:
        for (duel::CardIx c : side.hand)
            if (world.card_id(c) == choice.card) return {duel::Move::Kind::Card, c};
        break;
    case Choice::Kind::Hero:
        if (side.hero_state == duel::HeroState::InSlot) return {duel::Move::Kind::Hero, *side.hero};
        break;
    case Choice::Kind::Pass: break;
    }
    // Reached for a pass, a card not in hand, or a hero no longer in its slot.
    return {duel::Move::Kind::Pass, 0};
}

}  // namespace server::bots
