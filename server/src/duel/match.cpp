// A match's inputs: each one first lets the clock catch up (a move that
// arrives after its deadline is too late on the server's clock, whatever the
// client's says), then checks who sends what, and either changes the match or
// tells the player why not and changes nothing.
#include "duel/match.h"

#include "duel/numbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace server::duel {

namespace packet = common::protocol::packet;
namespace incoming = common::protocol::incoming;
namespace mut = common::protocol::mutation;

namespace {

// The id rng is a second stream of the same seed: card ids never shift the
// game's own random choices, so a silent match plays the same game.
constexpr uint64_t kIdStream = 0x5bd1e9955bd1e995ull;

// The hero a deck brings: kind Hero, the highest attack + debuff as shown,
// ties broken by the first type name.
std::optional<size_t> best_hero(const std::vector<Card>& deck) {
    // The first Hero seen becomes the candidate. Later ones replace it on a higher attack +
    // debuff, or on an equal sum and a smaller type. Example: 5 + 2 and 4 + 3 both give 7, so the
    // smaller type wins. No Hero gives none.
    std::optional<size_t> best;
    for (size_t i = 0; i < deck.size(); ++i) {
        const Card& c = deck[i];
        if (!c.kinds.contains(CardKind::Hero)) continue;
        if (!best) {
            best = i;
            continue;
        }
        const Card& b = deck[*best];
        const int64_t cv = sat_add(c.get_quality_attack(), c.get_quality_debuff());
        const int64_t bv = sat_add(b.get_quality_attack(), b.get_quality_debuff());
        if (cv > bv || (cv == bv && c.ty < b.ty)) best = i;
    }
    return best;
}

}  // namespace

// ---- construction ----------------------------------------------------------------

Match::Match(std::shared_ptr<const CardBook> book, MatchSetup setup, int64_t now, Mode mode) {
    e_.book = std::move(book);
    e_.rules = setup.rules;
    // Silent mode skips packet building only; the rules and the generator calls stay the same.
    e_.emit = mode == Mode::Packets;
    e_.now = now;
    MatchState& s = e_.s;
    s.match_id = std::move(setup.match_id);
    s.rng = Rng(setup.seed);
    // Card ids draw from this generator rather than s.rng.
    s.id_rng = Rng(setup.seed ^ kIdStream);
    // One `own` is passed to every type_for call for both decks.
    std::shared_ptr<CardBook> own;
    for (Seat seat : {Seat{0}, Seat{1}}) {
        PlayerSetup& player = setup.players[seat];
        Side& side = s.side(seat);
        side.profile = std::move(player.profile);
        side.gold = player.gold;
        const std::optional<size_t> hero = best_hero(player.deck);
        for (size_t i = 0; i < player.deck.size(); ++i) {
            const Card& card = player.deck[i];
            const CardIx c = e_.new_card(e_.type_for(card, own), card.rarity, seat, Zone::Deck, false);
            CardState& cs = s.cards[c];
            // The base values are kept so restore_base can undo a round's changes at the next
            // round start.
            cs.attack = cs.base_attack = card.attack;
            cs.debuff = cs.base_debuff = card.debuff;
            // Comparing with an empty optional is false, so without a hero every card stays in the
            // deck.
            if (i == hero) {
                cs.zone = Zone::HeroSlot;
                cs.fresh = static_cast<uint8_t>(1u << seat);
                side.hero = c;
                side.hero_state = HeroState::InSlot;
            } else {
                side.deck.push_back(c);
            }
        }
    }
    // GameFound needs both profiles, so the bid clock opens only after both sides are built.
    e_.open();
}

// ---- output ---------------------------------------------------------------------------

Output Match::take_output() {
    e_.flush();
    // The flush moves pending engine work into the output first. The exchange leaves an empty
    // queue for the next input.
    return std::exchange(e_.out, Output{});
}

std::optional<Seat> Match::seat_of(const Id& player) const {
    for (Seat seat : {Seat{0}, Seat{1}})
        if (e_.s.player_id(seat) == player) return seat;
    // A player id from neither seat gives none.
    return std::nullopt;
}

// ---- inputs --------------------------------------------------------------------------

namespace {

// A refused hand card goes back into the player's fan: a card they hold is
// moved back to their hand; any other id gets an empty list, which still
// makes the client lay its zones out again.
void refuse_hand_card(detail::Engine& e, Seat seat, const Id& card, std::string_view reason) {
    e.refuse(seat, reason);
    std::vector<common::protocol::GameMutation> back;
    // Matches by id in the refusing player's own hand only.
    for (CardIx c : e.s.side(seat).hand)
        if (e.s.ids[c] == card) back.push_back(mut::MoveCard{card, e.location(Zone::Hand, seat)});
    // Sent even when empty, so the client redraws its zones.
    e.send(seat, packet::GameStateMutation{std::move(back)});
}

std::string_view turn_refusal(const MatchState& s, Seat seat) {
    // The first failing check gives the message. An empty view means the move may go ahead.
    // Finished is left to the callers, which return before this.
    if (s.phase == Phase::Bidding) return "The match has not started yet";
    if (s.phase == Phase::RoundOver) return "The round is over";
    if (s.side(seat).passed) return "You have passed this round";
    if (s.mover != seat) return "It is not your turn";
    return {};
}

}  // namespace

void Match::bid(Seat seat, const Id& match, int64_t amount, int64_t now) {
    // Catching up first means a bid sent after the bid deadline finds close_bids already run and
    // is refused.
    e_.advance(now);
    MatchState& s = e_.s;
    if (s.phase == Phase::Finished) return;
    Side& side = s.side(seat);
    if (match != s.match_id) return e_.refuse(seat, "That is not your current match");
    if (s.phase != Phase::Bidding) return e_.refuse(seat, "The bids are closed");
    if (side.bid) return e_.refuse(seat, "Your bid is already placed");
    if (std::find(kValidBids.begin(), kValidBids.end(), amount) == kValidBids.end())
        return e_.refuse(seat, "That bid is not on the list");
    // Bots carry no gold, so only humans are capped here.
    if (side.gold && amount > *side.gold) return e_.refuse(seat, "You do not have that much gold");
    side.bid = amount;
    // The opponent learns that a bid exists, not its amount.
    e_.send(other(seat), packet::GameEnemyPlacedBid{});
    // The second bid closes the bids at once, without waiting for the deadline.
    if (s.side(other(seat)).bid) e_.close_bids();
}

void Match::play(Seat seat, const Id& match, const IncomingCard& card, int64_t now) {
    e_.advance(now);
    MatchState& s = e_.s;
    if (s.phase == Phase::Finished) return;
    Side& side = s.side(seat);
    // An incoming card is a hand card, a hero, or anything else, which is refused as the penalty.
    if (const auto* hand_card = std::get_if<incoming::Card>(&card.base())) {
        if (match != s.match_id) return refuse_hand_card(e_, seat, hand_card->id, "That is not your current match");
        if (auto why = turn_refusal(s, seat); !why.empty()) return refuse_hand_card(e_, seat, hand_card->id, why);
        for (CardIx c : side.hand)
            if (s.ids[c] == hand_card->id) return e_.play_card(seat, c);
        return refuse_hand_card(e_, seat, hand_card->id, "You do not hold that card");
    }
    if (const auto* hero = std::get_if<incoming::HeroCard>(&card.base())) {
        if (match != s.match_id) return e_.refuse(seat, "That is not your current match");
        // The None check comes first, since with no hero there is no id to compare.
        if (side.hero_state == HeroState::None || s.ids[*side.hero] != hero->id)
            return e_.refuse(seat, "That is not your hero");
        // The identity and state checks come before the turn check, so only the player's own hero,
        // still in its slot, can be lost to a wrong-turn send.
        if (side.hero_state != HeroState::InSlot) return e_.refuse(seat, "Your hero has already been played");
        if (auto why = turn_refusal(s, seat); !why.empty()) {
            // The client gave its hero up when it sent it: both sides lose it,
            // so what the player sees stays what the server holds.
            side.hero_state = HeroState::Lost;
            return e_.refuse(seat, fmt::format("{}: your hero is lost for this match", why));
        }
        return e_.play_hero(seat);
    }
    e_.refuse(seat, "The Penalty card is only played by the server");
}

void Match::pass(Seat seat, const Id& match, int64_t now) {
    e_.advance(now);
    MatchState& s = e_.s;
    if (s.phase == Phase::Finished) return;
    if (match != s.match_id) return e_.refuse(seat, "That is not your current match");
    if (auto why = turn_refusal(s, seat); !why.empty()) return e_.refuse(seat, why);
    // pass_turn hands the turn on or ends the round.
    e_.pass_turn(seat);
}

void Match::surrender(Seat seat, int64_t now) {
    // No match id or turn is checked, so a surrender works during the bids and the round pause.
    e_.advance(now);
    if (e_.s.phase == Phase::Finished) return;
    e_.sys_line(fmt::format("{} surrendered", e_.s.side(seat).profile.name));
    e_.finish(other(seat), EndReason::Surrender);
}

void Match::chat(Seat seat, const Id& match, std::string_view text, int64_t now) {
    e_.advance(now);
    MatchState& s = e_.s;
    if (s.phase == Phase::Finished) return;
    if (match != s.match_id) return e_.refuse(seat, "That is not your current match");
    e_.player_line(seat, text);
}

void Match::advance(int64_t now) { e_.advance(now); }

void Match::player_gone(Seat seat, int64_t now) {
    e_.advance(now);
    Side& side = e_.s.side(seat);
    // A repeated notice changes nothing, so the first time they left stands.
    if (e_.s.phase == Phase::Finished || !side.present) return;
    side.present = false;
    // From here away_limit counts this seat, and next_deadline may move earlier.
    side.gone_at = now;
    if (!e_.emit) return;
    e_.send(other(seat),
            packet::Chat{e_.s.match_id,
                         {Id::of("sys"), now, fmt::format("{} left; their moves will time out", side.profile.name)}});
}

void Match::player_back(Seat seat, int64_t now) {
    e_.advance(now);
    Side& side = e_.s.side(seat);
    if (e_.s.phase == Phase::Finished || side.present) return;
    side.present = true;
    // The clamp keeps a time before gone_at from lowering the total. Gone at 10000 and back at
    // 25000 adds 15000.
    side.away_ms = sat_add(side.away_ms, std::max<int64_t>(0, now - side.gone_at));
    if (!e_.emit) return;
    e_.send(other(seat),
            packet::Chat{e_.s.match_id, {Id::of("sys"), now, fmt::format("{} is back", side.profile.name)}});
}

void Match::set_gold(Seat seat, int64_t gold) {
    Side& side = e_.s.side(seat);
    // Only sides that have gold follow, so a bot stays without. There is no clock catch-up and
    // nothing is queued. The new value counts at the close_bids check and the stake cap.
    if (side.gold) side.gold = gold;
}

// ---- simulation ---------------------------------------------------------------------------

void Match::legal_moves(std::vector<Move>& out) const {
    out.clear();
    const MatchState& s = e_.s;
    // Outside Playing the list stays empty.
    if (s.phase != Phase::Playing) return;
    const Side& side = s.side(s.mover);
    // Every hand card is listed, and pass is always offered.
    for (CardIx c : side.hand) out.push_back({Move::Kind::Card, c});
    if (side.hero_state == HeroState::InSlot) out.push_back({Move::Kind::Hero, *side.hero});
    out.push_back({Move::Kind::Pass, 0});
}

void Match::apply(const Move& move, int64_t now) {
    // The time is set without advance(), so no deadline, time-out or away limit fires here. The
    // move is played as given, with no check that it is legal.
    e_.now = now;
    const Seat mover = e_.s.mover;
    switch (move.kind) {
    case Move::Kind::Card: e_.play_card(mover, move.card); break;
    case Move::Kind::Hero: e_.play_hero(mover); break;
    case Move::Kind::Pass: e_.pass_turn(mover); break;
    }
}

}  // namespace server::duel
