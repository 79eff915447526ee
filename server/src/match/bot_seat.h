// A bot in a seat of a running match. The bot reads its seat's packets and
// thinks on the bot pool, a few threads of its own, so its thinking never
// holds up a connection or another match; a strand per bot keeps its packets
// and its decisions in order. What it decides goes back to the match after
// the bot delay (a bid at once), stamped with the turn it was made for, so a
// decision the clock has overtaken is dropped rather than played late.
#pragma once

#include "bots/bot.h"
#include "match/match_config.h"
#include "match/timer.h"
#include "net/worker_pool.h"

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace server::match {

class BotSeat : public std::enable_shared_from_this<BotSeat> {
  public:
    // The bot's packet, to be taken as its seat's input, and the turn of the
    // match it answers. Called on the timer thread: hand it on at once.
    using Act = std::function<void(common::protocol::Packet packet, uint32_t turn)>;

    // The config's bot delay (none: 600–1500 ms drawn for every action) and
    // search cap apply. `opponent_gold` caps the bot's bid.
    BotSeat(bots::Bot bot, net::WorkerPool& pool, Timer& timer, const MatchConfig& config,
            std::optional<int64_t> opponent_gold, uint64_t seed, Act act);

    // The seat's packets, in order, and the turn the match stands at after
    // them; the bot acts if they leave it something to do. Any thread.
    void receive(std::vector<common::protocol::Packet> packets, uint32_t turn);

  private:
    void decide(uint32_t turn, int64_t asked_at);
    int64_t delay_ms();

    std::shared_ptr<net::Strand> strand_;
    Timer& timer_;
    const std::optional<int64_t> fixed_delay_ms_;
    const uint32_t iterations_;
    const std::optional<int64_t> opponent_gold_;
    const Act act_;

    // Strand only.
    bots::Bot bot_;
    std::mt19937_64 rng_;
};

}  // namespace server::match
