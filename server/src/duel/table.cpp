// Cards and zones. Every change to the table goes through here, and here each
// seat gets the mutation it may see: a card that comes into a seat's sight
// arrives with its Card (MoveCardReveal, SpawnCard), every other move names
// the id only, and a hand card's change goes to its owner alone.
#include "duel/engine.h"
#include "duel/numbers.h"
#include "model/quality.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace server::duel::detail {

namespace loc = common::model::location;
namespace mut = common::protocol::mutation;
namespace packet = common::protocol::packet;

namespace {

// The bit of a seat in CardState::fresh: seat 0 gives 1 and seat 1 gives 2, so a card both clients
// hold has 3.
uint8_t seat_bit(Seat s) { return static_cast<uint8_t>(1u << s); }

}  // namespace

// ---- packets ------------------------------------------------------------------

void Engine::send(Seat seat, Packet packet) {
    // With emit off nothing is kept, neither packets nor mutations, so the engine can play a
    // position forward without output.
    if (!emit) return;
    // Mutations queued for this seat go out first, as one GameStateMutation, so the client applies
    // them before the packet that follows.
    if (!batch[seat].empty()) {
        out.packets[seat].push_back(packet::GameStateMutation{std::move(batch[seat])});
        batch[seat].clear();
    }
    out.packets[seat].push_back(std::move(packet));
}

void Engine::send_both(const Packet& packet) {
    send(0, packet);
    send(1, packet);
}

// Queued per seat until the next send to that seat or the next flush.
void Engine::mutate(Seat seat, GameMutation m) {
    if (emit) batch[seat].push_back(std::move(m));
}

void Engine::mutate_both(const GameMutation& m) {
    mutate(0, m);
    mutate(1, m);
}

void Engine::refuse(Seat seat, std::string_view reason) {
    send(seat, packet::ServerTitleMessage{common::model::ServerMessageType::Danger, std::string(reason)});
}

// Sends each seat's pending mutations as one packet; a seat with none gets nothing.
void Engine::flush() {
    if (!emit) return;
    for (Seat seat : {Seat{0}, Seat{1}}) {
        if (batch[seat].empty()) continue;
        out.packets[seat].push_back(packet::GameStateMutation{std::move(batch[seat])});
        batch[seat].clear();
    }
}

// ---- cards and zones -------------------------------------------------------------

TypeIx Engine::type_for(const Card& card, std::shared_ptr<CardBook>& own) {
    // A card the book already matches reuses that type, and a card whose ty the catalogue lacks
    // throws. Otherwise the card is interned into a private copy: the first such card copies the
    // shared book into `own` and points `book` at it, later ones reuse that copy, and the shared
    // book is left unchanged.
    if (TypeIx t = book->match(card); t != kNoType) return t;
    if (book->find(card.ty) == kNoType)
        throw std::invalid_argument(fmt::format("card type \"{}\" is not in the catalogue", card.ty));
    if (!own) {
        own = std::make_shared<CardBook>(*book);
        book = own;
    }
    return own->intern(card);
}

Card Engine::render(CardIx c) const {
    const CardState& cs = s.cards[c];
    return book->render(cs.type, cs.rarity, cs.attack, cs.attack_bonus, cs.debuff, cs.debuff_bonus);
}

// The hero slot is reported as the hand, and discarded and destroyed cards as Void.
Location Engine::location(Zone zone, Seat owner) const {
    const Id& player = s.player_id(owner);
    switch (zone) {
    case Zone::Deck: return loc::Deck{player};
    case Zone::Hand:
    case Zone::HeroSlot: return loc::Hand{player};
    case Zone::Row: return loc::Row{player};
    case Zone::Discarded:
    case Zone::Destroyed: break;
    }
    return loc::Void{};
}

// Row cards are seen by both seats; deck, hand and hero slot only by their owner; discarded and
// destroyed cards by nobody.
bool Engine::visible(Zone zone, Seat owner, Seat viewer) {
    if (zone == Zone::Row) return true;
    return owner == viewer && (zone == Zone::Hand || zone == Zone::Deck || zone == Zone::HeroSlot);
}

// Every zone other than Deck and Hand gives the row list, so it is only meant for Deck, Hand or
// Row.
std::vector<CardIx>& Engine::zone_list(Zone zone, Seat owner) {
    Side& side = s.side(owner);
    switch (zone) {
    case Zone::Deck: return side.deck;
    case Zone::Hand: return side.hand;
    default: return side.row;
    }
}

// Draws from id_rng, not rng, so new ids never shift the rules' random choices. Indices 0 to 25
// give 'a' to 'z' and 26 to 51 give 'A' to 'Z' (3 gives 'd', 30 gives 'E'). A text already in ids
// is drawn again.
Id Engine::fresh_id() {
    for (;;) {
        std::string text(7, 'a');
        for (char& ch : text) {
            auto r = s.id_rng.below(52);
            ch = static_cast<char>(r < 26 ? 'a' + r : 'A' + (r - 26));
        }
        Id id{std::move(text)};
        if (std::find(s.ids.begin(), s.ids.end(), id) == s.ids.end()) return id;
    }
}

// The state and the id are appended together, so one CardIx indexes both cards and ids. The card
// goes into no zone list here: the caller adds it.
CardIx Engine::new_card(TypeIx type, Rarity rarity, Seat owner, Zone zone, bool spawned) {
    const Card& proto = book->type(type).proto;
    CardState cs;
    cs.type = type;
    cs.owner = owner;
    cs.zone = zone;
    cs.rarity = cs.base_rarity = rarity;
    cs.spawned = spawned;
    cs.attack = cs.base_attack = proto.attack;
    cs.debuff = cs.base_debuff = proto.debuff;
    s.cards.push_back(cs);
    s.ids.push_back(fresh_id());
    return static_cast<CardIx>(s.cards.size() - 1);
}

// Hero slot, discarded and destroyed cards are in no list, so there is nothing to erase. Otherwise
// the card must be in the list of its recorded zone and owner.
void Engine::detach(CardIx c) {
    const CardState& cs = s.cards[c];
    if (cs.zone != Zone::Deck && cs.zone != Zone::Hand && cs.zone != Zone::Row) return;
    auto& list = zone_list(cs.zone, cs.owner);
    list.erase(std::find(list.begin(), list.end(), c));
}

void Engine::move(CardIx c, Zone to, Seat owner, std::optional<size_t> deck_at) {
    detach(c);
    CardState& cs = s.cards[c];
    cs.zone = to;
    cs.owner = owner;
    auto& list = zone_list(to, owner);
    // The deck position is clamped to the deck's size; since the next draw is the last element, a
    // position of size or more puts the card on top (a deck of 3 and deck_at 7 gives index 3).
    if (deck_at && to == Zone::Deck)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(*deck_at, list.size())), c);
    else
        list.push_back(c);
    if (!emit) return;
    const Location where = location(to, owner);
    for (Seat seat : {Seat{0}, Seat{1}}) {
        // A row always gets the authoritative card: the client scores its own copy.
        if (visible(to, owner, seat) && (to == Zone::Row || !(cs.fresh & seat_bit(seat)))) {
            mutate(seat, mut::MoveCardReveal{s.ids[c], render(c), where});
            cs.fresh |= seat_bit(seat);
        } else {
            // Only the id: either the seat cannot see the card, or its client already holds these
            // exact numbers.
            mutate(seat, mut::MoveCard{s.ids[c], where});
        }
    }
}

// The card is made in the Row zone and pushed onto the row at once. Both seats get the full card
// through SpawnCard, hence fresh becomes 3.
CardIx Engine::spawn(TypeIx type, Rarity rarity, Seat owner, const Location& from) {
    CardIx c = new_card(type, rarity, owner, Zone::Row, true);
    s.side(owner).row.push_back(c);
    if (emit) {
        s.cards[c].fresh = 3;
        mutate_both(mut::SpawnCard{s.ids[c], render(c), location(Zone::Row, owner), from});
    }
    return c;
}

void Engine::destroy(CardIx c) {
    detach(c);
    s.cards[c].zone = Zone::Destroyed;
    mutate_both(mut::DestroyCard{s.ids[c]});
}

// ModifyAttack and ModifyDeBuff by 0 send nothing and leave the state untouched; every other
// change is applied.
void Engine::change(CardIx c, const ChangeCard& ch) {
    // A change by nothing is no news: the client would still fly a fireball.
    if (const auto* m = std::get_if<common::protocol::change::ModifyAttack>(&ch.base()); m && m->amount == 0) return;
    if (const auto* m = std::get_if<common::protocol::change::ModifyDeBuff>(&ch.base()); m && m->amount == 0) return;
    CardState& cs = s.cards[c];
    apply_change(cs, ch);
    if (cs.zone == Zone::Row) {
        mutate_both(mut::ChangePlayedCard{s.ids[c], ch});
    } else if (cs.zone == Zone::Hand) {
        // Only the owner sees the card; the other client must not even learn which one changed.
        mutate(cs.owner, mut::ChangeHandCard{s.ids[c], ch});
        // Clears the other seat's bit, so if the card later comes into that seat's sight it
        // arrives with its new numbers.
        cs.fresh &= seat_bit(cs.owner);
    } else {
        // Nobody sees the card in other zones, so every seat gets its numbers again when it is
        // next revealed.
        cs.fresh = 0;
    }
}

// Each card goes to the end of the other owner's row; its place among the cards of the row is not
// kept.
void Engine::swap_rows(CardIx a, CardIx b) {
    const Seat pa = s.cards[a].owner;
    const Seat pb = s.cards[b].owner;
    detach(a);
    detach(b);
    s.cards[a].owner = pb;
    s.cards[b].owner = pa;
    s.side(pb).row.push_back(a);
    s.side(pa).row.push_back(b);
    mutate_both(mut::SwapPlayedCard{s.ids[a], s.ids[b]});
}

// The round flags and the calculated shares are always reset. fresh is cleared only when a number
// or the rarity differs, so an unchanged card is not sent again.
void Engine::restore_base(CardIx c) {
    CardState& cs = s.cards[c];
    cs.ability_done = false;
    cs.calc_attack = cs.calc_debuff = 0;
    if (cs.attack == cs.base_attack && cs.debuff == cs.base_debuff && cs.attack_bonus == 0 && cs.debuff_bonus == 0 &&
        cs.rarity == cs.base_rarity)
        return;
    cs.attack = cs.base_attack;
    cs.debuff = cs.base_debuff;
    cs.attack_bonus = cs.debuff_bonus = 0;
    cs.rarity = cs.base_rarity;
    cs.fresh = 0;
}

// Stops at `count`, at the hand limit or on an empty deck, and returns how many cards came (a hand
// of 9, a limit of 10 and a count of 2 give 1). Each card's entry ability fires right after its
// move.
size_t Engine::draw(Seat seat, size_t count) {
    size_t drawn = 0;
    Side& side = s.side(seat);
    while (drawn < count && side.hand.size() < rules.hand_limit && !side.deck.empty()) {
        CardIx c = side.deck.back();
        move(c, Zone::Hand, seat);
        ability_on_entry(c);
        ++drawn;
    }
    return drawn;
}

int64_t Engine::attack_of(CardIx c) const {
    const CardState& cs = s.cards[c];
    return common::model::quality_value(cs.attack, cs.attack_bonus, cs.rarity, type_of(c).unscaled);
}

int64_t Engine::debuff_of(CardIx c) const {
    const CardState& cs = s.cards[c];
    return common::model::quality_value(cs.debuff, cs.debuff_bonus, cs.rarity, type_of(c).unscaled);
}

// Own row's attack minus the other row's debuff, with saturating steps so no sum overflows.
int64_t Engine::score(Seat seat) const {
    int64_t total = 0;
    for (CardIx c : s.side(seat).row) total = sat_add(total, attack_of(c));
    for (CardIx c : s.side(other(seat)).row) total = sat_sub(total, debuff_of(c));
    return total;
}

bool Engine::can_move(Seat seat) const {
    const Side& side = s.side(seat);
    return !side.passed && (!side.hand.empty() || side.hero_state == HeroState::InSlot);
}

// A partial Fisher-Yates shuffle on a copy, using the match rng: with 5 cards and a count of 2,
// step 0 swaps in one of indices 0..4 and step 1 one of 1..4. A count above the size returns every
// card, shuffled.
std::vector<CardIx> Engine::pick(const std::vector<CardIx>& from, size_t count) {
    std::vector<CardIx> pool = from;
    const size_t n = std::min(count, pool.size());
    for (size_t i = 0; i < n; ++i) {
        size_t j = i + s.rng.below(static_cast<uint32_t>(pool.size() - i));
        std::swap(pool[i], pool[j]);
    }
    pool.resize(n);
    return pool;
}

}  // namespace server::duel::detail
