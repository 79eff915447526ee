// Positions in and out of a match.
#include "duel/match.h"

#include <stdexcept>

namespace server::duel {

namespace {

// Bit `viewer` is set when that seat may see the zone: a zone visible to both seats gives 0b11,
// and one seen only by seat 1 gives 0b10.
uint8_t seen_by(Zone zone, Seat owner) {
    uint8_t bits = 0;
    for (Seat viewer : {Seat{0}, Seat{1}})
        if (detail::Engine::visible(zone, owner, viewer)) bits |= static_cast<uint8_t>(1u << viewer);
    return bits;
}

}  // namespace

// Builds the engine state directly from the position without running any packets. Cards get
// indices in order: seat 0's deck, hand, row and hero, then seat 1's.
Match Match::from_position(std::shared_ptr<const CardBook> book, const Position& p, uint64_t seed, int64_t now,
                           Mode mode, Rules rules) {
    Match m;
    detail::Engine& e = m.e_;
    e.book = std::move(book);
    e.rules = rules;
    e.emit = mode == Mode::Packets;
    e.now = now;
    MatchState& s = e.s;
    s.match_id = p.match_id;
    s.rng = Rng(seed);
    // Seeded with ~seed, which never equals seed, so the id generator gets a different seed from
    // the card generator.
    s.id_rng = Rng(~seed);
    s.round = p.round;
    s.ability = p.ability;
    s.stake = p.stake;
    s.bank = p.bank;
    s.mover = p.mover;
    s.first_mover = p.first_mover;
    s.plays_this_round = p.plays_this_round;
    s.history = p.history;
    // Any phase other than RoundOver starts as Playing.
    s.phase = p.phase == Phase::RoundOver ? Phase::RoundOver : Phase::Playing;
    std::shared_ptr<CardBook> own;

    auto add = [&](const PositionCard& pc, Seat owner, Zone zone) {
        const Card& card = pc.card;
        CardState cs;
        cs.type = e.type_for(card, own);
        cs.owner = owner;
        cs.zone = zone;
        // Base numbers are taken from the card's current numbers, and the bonuses are kept apart,
        // so the loaded card starts with no difference between base and current.
        cs.rarity = cs.base_rarity = card.rarity;
        cs.attack = cs.base_attack = card.attack;
        cs.debuff = cs.base_debuff = card.debuff;
        cs.attack_bonus = card.attack_bonus;
        cs.debuff_bonus = card.debuff_bonus;
        // Cards already in hand or row count as having had their ability; deck and hero-slot cards
        // do not.
        cs.ability_done = zone == Zone::Hand || zone == Zone::Row;
        cs.fresh = seen_by(zone, owner);
        s.cards.push_back(cs);
        s.ids.push_back(pc.id);
        return static_cast<CardIx>(s.cards.size() - 1);
    };
    for (Seat seat : {Seat{0}, Seat{1}}) {
        const SidePosition& sp = p.sides[seat];
        Side& side = s.side(seat);
        side.profile = sp.profile;
        side.passed = sp.passed;
        side.score_rule_done = sp.score_rule_done;
        side.timeouts = sp.timeouts;
        side.round_points = sp.round_points;
        // Bids are not part of a position and start at zero.
        side.bid = 0;
        for (const auto& pc : sp.deck) side.deck.push_back(add(pc, seat, Zone::Deck));
        for (const auto& pc : sp.hand) side.hand.push_back(add(pc, seat, Zone::Hand));
        for (const auto& pc : sp.row) side.row.push_back(add(pc, seat, Zone::Row));
        side.hero_state = sp.hero_state;
        if (sp.hero_state == HeroState::InSlot) {
            // A hero slot without its card is rejected before any hero index is created.
            if (!sp.hero) throw std::invalid_argument("a hero in its slot needs its card");
            side.hero = add(*sp.hero, seat, Zone::HeroSlot);
        }
    }
    // A position is taken where a turn starts, when every calculated number
    // has just been brought up to date: each such card's calculated share is
    // what the table gives it now.
    for (Seat seat : {Seat{0}, Seat{1}})
        for (CardIx c : s.side(seat).row)
            if (e.type_of(c).trigger == EffectTrigger::EachTurnCalculate) e.adopt_calculation(c);
    // The clock restarts at `now`: a round pause in RoundOver, otherwise a full move.
    s.deadline = now + (s.phase == Phase::RoundOver ? rules.round_pause_ms : rules.move_ms);
    s.turn = 1;
    return m;
}

// The inverse of from_position: card numbers come from render and ids from s.ids. A hero is
// written only while it is InSlot, so a played hero leaves `hero` empty.
Position Match::position() const {
    const MatchState& s = e_.s;
    Position p;
    p.match_id = s.match_id;
    p.phase = s.phase;
    p.round = s.round;
    p.ability = s.ability;
    p.stake = s.stake;
    p.bank = s.bank;
    p.mover = s.mover;
    p.first_mover = s.first_mover;
    p.plays_this_round = s.plays_this_round;
    p.history = s.history;
    auto cards = [&](const std::vector<CardIx>& list) {
        std::vector<PositionCard> out;
        out.reserve(list.size());
        for (CardIx c : list) out.push_back({s.ids[c], e_.render(c)});
        return out;
    };
    for (Seat seat : {Seat{0}, Seat{1}}) {
        const Side& side = s.side(seat);
        SidePosition& sp = p.sides[seat];
        sp.profile = side.profile;
        sp.deck = cards(side.deck);
        sp.hand = cards(side.hand);
        sp.row = cards(side.row);
        if (side.hero_state == HeroState::InSlot) sp.hero = PositionCard{s.ids[*side.hero], e_.render(*side.hero)};
        sp.hero_state = side.hero_state;
        sp.passed = side.passed;
        sp.score_rule_done = side.score_rule_done;
        sp.timeouts = side.timeouts;
        sp.round_points = side.round_points;
    }
    return p;
}

}  // namespace server::duel
