// A bot: a player without a connection. It is fed every packet its seat
// receives, in order, and keeps its own client mirror (duel::PlayerView), so
// it decides from exactly what a human in its seat would see. When it has
// something to do it answers with the packet a client would send, which the
// caller turns into the match input of the bot's seat.
//
//   Bot bot(Rarity::Epic, bot_id(Rarity::Epic, serial), seed, book);
//   for each packet of the bot's seat:   bot.receive(packet);
//   when bot.pending() != Pending::None:
//       auto packet = bot.act(Budget::until(deadline, clock), human_gold);
//
// Pure computation: no threads, sleeps or clock inside, so a caller may run it
// on any thread (one bot on one thread at a time) and a seed with an
// iteration budget always gives the same moves.
#pragma once

#include "bots/budget.h"
#include "bots/profile.h"
#include "bots/situation.h"
#include "duel/card_book.h"
#include "duel/player_view.h"
#include "duel/rng.h"

#include <memory>
#include <optional>

namespace server::bots {

enum class Pending : uint8_t {
    None,
    Bid,   // the bids are open and the bot has not bid
    Move,  // it is the bot's turn and it has not moved yet
};

class Bot {
  public:
    Bot(Rarity level, Id id, uint64_t seed, std::shared_ptr<const duel::CardBook> book);

    Rarity level() const { return level_; }
    const Id& id() const { return id_; }
    PlayerPublicProfile profile() const { return bot_profile(level_, id_); }
    const duel::PlayerView& view() const { return view_; }

    // A packet of the bot's seat, in arrival order.
    void receive(const Packet& packet);

    Pending pending() const;

    // The packet the bot sends now, taken as sent: GamePlayerPlaceBid while
    // the bids are open (capped by the human opponent's gold, when given),
    // GamePlayCard (a hand card or the hero) or GamePlayPass on its turn;
    // none when it has nothing to do.
    std::optional<Packet> act(const Budget& budget, std::optional<int64_t> opponent_gold = std::nullopt);

  private:
    Rarity level_;
    Id id_;
    std::shared_ptr<const duel::CardBook> book_;
    duel::Rng rng_;
    duel::PlayerView view_;
    Sightings seen_;
    bool bid_open_ = false;
    bool turn_open_ = false;

    Packet send(Packet packet);
};

}  // namespace server::bots
