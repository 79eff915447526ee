/*
 * Runs one bot seat. receive mirrors each packet into the view and the sightings, then opens or
 * closes the bid and turn flags. pending combines those flags with the view's phase, and act
 * answers at most once per opening. act clears the flag before it builds its packet, and send
 * records that packet in the view as sent. The turn choice goes to the level's chooser, which uses
 * the bot's own rng.
 */
#include "bots/bot.h"

#include "bots/levels.h"

namespace server::bots {

namespace packet = common::protocol::packet;
namespace incoming = common::protocol::incoming;

// id_ is declared and so initialised before view_, so it copies the parameter before view_ takes
// it by move; reordering those members would leave id_ with a moved-from value.
Bot::Bot(Rarity level, Id id, uint64_t seed, std::shared_ptr<const duel::CardBook> book)
    : level_(level), id_(id), book_(std::move(book)), rng_(seed), view_(std::move(id)) {}

void Bot::receive(const Packet& p) {
    // The sightings note the packet against the view as it stood before this packet; the view
    // applies it only afterwards.
    seen_.note(view_, p);
    view_.apply(p);
    std::visit(
        [&](const auto& v) {
            using P = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<P, packet::GameFound>) {
                bid_open_ = true;
                turn_open_ = false;
            } else if constexpr (std::is_same_v<P, packet::GameStarted>) {
                bid_open_ = false;
                // The turn opens only when the first mover named in the start message is this bot.
                turn_open_ = v.msg.turn.pid == id_;
            } else if constexpr (std::is_same_v<P, packet::GameNextTurn>) {
                turn_open_ = v.msg.pid == id_;
            } else if constexpr (std::is_same_v<P, packet::GameRoundEnd> || std::is_same_v<P, packet::GameFinished>) {
                bid_open_ = false;
                turn_open_ = false;
            } else if constexpr (std::is_same_v<P, packet::GamePlayerPassed>) {
                // Only this bot's own pass closes its turn; an opponent's pass leaves the flag as
                // it is.
                if (v.player == id_) turn_open_ = false;
            }
        },
        p.base());
}

Pending Bot::pending() const {
    // Both the flag and the view's phase must agree, so a flag left open across a phase change
    // yields nothing.
    if (bid_open_ && view_.phase == duel::ViewPhase::Bidding) return Pending::Bid;
    if (turn_open_ && view_.phase == duel::ViewPhase::InProgress && view_.my_turn() && !view_.local().passed)
        return Pending::Move;
    return Pending::None;
}

std::optional<Packet> Bot::act(const Budget& budget, std::optional<int64_t> opponent_gold) {
    const Pending what = pending();
    if (what == Pending::None) return std::nullopt;
    // Without a game id in the view, the packet carries a default Id.
    const Id game = view_.game_id.value_or(Id{});
    if (what == Pending::Bid) {
        // Clearing the flag first means a second act before the next GameFound returns nothing.
        bid_open_ = false;
        return send(packet::GamePlayerPlaceBid{{game, bot_bid(level_, opponent_gold)}});
    }
    // Only a later GameStarted or GameNextTurn naming this bot reopens the turn.
    turn_open_ = false;
    const Situation situation{view_, seen_, book_};
    Choice choice;
    switch (level_) {
    case Rarity::Normal: choice = choose_normal(situation, rng_); break;
    case Rarity::Rare: choice = choose_rare(situation, rng_); break;
    case Rarity::Epic: choice = choose_epic(situation, rng_, budget); break;
    case Rarity::Legendary: choice = choose_legendary(situation, rng_, budget); break;
    }
    switch (choice.kind) {
    case Choice::Kind::Card: return send(packet::GamePlayCard{game, incoming::Card{choice.card}});
    case Choice::Kind::Hero: return send(packet::GamePlayCard{game, incoming::HeroCard{choice.card}});
    case Choice::Kind::Pass: break;
    }
    // A Pass choice falls through the switch to here.
    return send(packet::GamePlayPass{game});
}

Packet Bot::send(Packet p) {
    view_.sent(p);
    return p;
}

}  // namespace server::bots
