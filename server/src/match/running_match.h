// One match being played: the engine, who sits in each seat, and the strand
// every input runs on, so the engine sees one input at a time, in order.
//
// After each input the match settles: the stakes are taken when the bank
// forms; at the end the result is stored before anyone hears of it; then
// each player's packets go to the connection that plays the seat, and the
// next deadline is set on the timer. A player whose connection closes stays
// in the match without one: their packets are dropped and their moves time
// out until they sign in again (rejoin), when the seat moves to the new
// connection and the match is replayed to it first.
#pragma once

#include "content/catalogue.h"
#include "duel/match.h"
#include "game/online_registry.h"
#include "match/bot_seat.h"
#include "match/match_config.h"
#include "match/timer.h"
#include "net/worker_pool.h"
#include "store/match_store.h"
#include "store/player_store.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace server::match {

class RunningMatch;

// What a match needs from the server around it.
struct MatchEnv {
    store::PlayerStore& players;
    store::MatchStore& store;
    const content::Catalogue& catalogue;
    Timer& timer;
    const MatchConfig& config;
    // The match is over: its players are free for another.
    std::function<void(const RunningMatch&)> over;
};

// Whether `link` was made from `player`, even once it has expired.
inline bool same_player(const std::weak_ptr<game::OnlinePlayer>& link,
                        const std::shared_ptr<game::OnlinePlayer>& player) {
    return player && !link.owner_before(player) && !player.owner_before(link);
}

struct SeatPlayer {
    std::string pid;
    int64_t rating = 0;                      // at the start: Elo compares these
    std::weak_ptr<game::OnlinePlayer> link;  // a human's connection
    std::optional<common::model::Rarity> bot_level;
    std::shared_ptr<BotSeat> bot;  // a bot's seat, once added
};

class RunningMatch : public std::enable_shared_from_this<RunningMatch> {
  public:
    using Input = std::function<void(duel::Match&, duel::Seat, int64_t now)>;

    RunningMatch(MatchEnv env, net::WorkerPool& pool, duel::Match match, std::array<SeatPlayer, 2> seats,
                 uint64_t seed);

    const common::model::Id& id() const { return id_; }
    const std::string& pid(duel::Seat seat) const { return pids_[seat]; }

    // Puts the bot of `seat` (its SeatPlayer has a bot_level) on `pool`;
    // before start().
    void add_bot(duel::Seat seat, bots::Bot bot, net::WorkerPool& pool, std::optional<int64_t> opponent_gold,
                 uint64_t seed);
    // Sends GameFound and starts the clock.
    void start();
    // Runs `input` for the seat of `pid`, if `from` is the connection that
    // plays it. Any thread.
    void input(std::string pid, std::shared_ptr<game::OnlinePlayer> from, Input input);
    // The connection `who` has closed. Any thread.
    void left(std::shared_ptr<game::OnlinePlayer> who);
    // `pid` signed in on `link`: the seat is theirs on that connection from
    // now on, and the match is replayed to it. Any thread.
    void rejoin(std::string pid, std::shared_ptr<game::OnlinePlayer> link);
    // Runs `look` on the strand and waits for it; false once the match is over.
    bool inspect(const std::string& pid, const std::function<void(const duel::Match&, duel::Seat)>& look);

  private:
    void bot_input(duel::Seat seat, const common::protocol::Packet& packet, uint32_t turn);
    void refresh_gold();
    void settle(int64_t now);
    void take_stakes(const duel::event::BankFormed& bank, int64_t now);
    void record_result(duel::Output& out, const duel::Outcome& outcome, int64_t now);
    void deliver(duel::Output& out, bool profiles);
    void schedule_deadline();

    MatchEnv env_;
    const common::model::Id id_;
    const std::array<std::string, 2> pids_;
    std::shared_ptr<net::Strand> strand_;

    // Strand only.
    duel::Match match_;
    std::array<SeatPlayer, 2> seats_;
    std::mt19937_64 rng_;  // the rewards' draws
    std::optional<int64_t> scheduled_;
    bool over_ = false;
};

}  // namespace server::match
