#include "match/bot_seat.h"

#include "log/log.h"
#include "log_targets.h"
#include "util/clock.h"

#include <algorithm>
#include <chrono>

namespace server::match {

namespace {

// The delay players see before a bot acts, so their client's animations play.
constexpr int64_t kMinDelayMs = 600, kMaxDelayMs = 1'500;
// A bot stops thinking this long before its move would time out.
constexpr int64_t kMoveMarginMs = 1'000;

int64_t epoch_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

BotSeat::BotSeat(bots::Bot bot, net::WorkerPool& pool, Timer& timer, const MatchConfig& config,
                 std::optional<int64_t> opponent_gold, uint64_t seed, Act act)
    : strand_(std::make_shared<net::Strand>(pool)), timer_(timer), fixed_delay_ms_(config.bot_delay_ms),
      iterations_(config.bot_iterations), opponent_gold_(opponent_gold), act_(std::move(act)), bot_(std::move(bot)),
      rng_(seed) {}

void BotSeat::receive(std::vector<common::protocol::Packet> packets, uint32_t turn) {
    const int64_t asked_at = common::now_ms();
    strand_->post([self = shared_from_this(), packets = std::move(packets), turn, asked_at] {
        // A server on its way down has no use for another decision.
        if (self->timer_.stopped()) return;
        for (const auto& p : packets) self->bot_.receive(p);
        if (self->bot_.pending() != bots::Pending::None) self->decide(turn, asked_at);
    });
}

void BotSeat::decide(uint32_t turn, int64_t asked_at) {
    const bool bid = bot_.pending() == bots::Pending::Bid;
    const int64_t start = common::now_ms();
    // Think for the level's time, but never into the last second of the move.
    int64_t deadline = start + bots::thinking_ms(bot_.level());
    if (const auto& move = bot_.view().move; move && !bid)
        deadline = std::min(deadline, move->move_end - kMoveMarginMs);
    deadline = std::max(deadline, start);
    bots::Budget budget = bots::Budget::until(deadline * 1'000'000, epoch_ns);
    budget.iterations = iterations_;
    auto packet = bot_.act(budget, opponent_gold_);
    if (!packet) return;
    const int64_t done = common::now_ms();
    common::log::debug(kTarget, "{} decided in {} ms", bot_.id().text, done - start);
    const int64_t when = bid ? done : std::max(done, asked_at + delay_ms());
    timer_.at(when, [act = act_, packet = std::move(*packet), turn]() mutable { act(std::move(packet), turn); });
}

int64_t BotSeat::delay_ms() {
    if (fixed_delay_ms_) return *fixed_delay_ms_;
    return std::uniform_int_distribution<int64_t>(kMinDelayMs, kMaxDelayMs)(rng_);
}

}  // namespace server::match
