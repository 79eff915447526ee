/*
 * Runs one match so the engine sees one input at a time. Each entry point (a player's input, a
 * bot's move, a closed or new connection, a timer wake) posts a closure to strand_, and only those
 * closures touch match_, seats_, rng_, scheduled_ and over_. Each closure feeds the engine and
 * then calls settle, which drains the output, takes stakes, stores the result, hands each seat its
 * packets and arms the next deadline. Closures posted from outside hold shared_from_this, while
 * bot callbacks and timer wakes hold a weak pointer and drop their work once the match is gone.
 */
#include "match/running_match.h"

#include "game/admin_grants.h"
#include "log/log.h"
#include "log_targets.h"
#include "match/rewards.h"
#include "util/clock.h"

#include <fmt/format.h>

#include <future>

namespace server::match {

namespace {

// The rewards draw from a stream of their own, so they never shift the game's.
constexpr uint64_t kRewardStream = 0x9e3779b97f4a7c15ull;

std::string_view reason_name(duel::EndReason r) {
    switch (r) {
    case duel::EndReason::Rounds: return "played out";
    case duel::EndReason::Surrender: return "surrender";
    case duel::EndReason::TimeOuts: return "time-outs";
    case duel::EndReason::NoGold: return "no gold";
    case duel::EndReason::Away: return "away too long";
    }
    return "?";
}

}  // namespace

// The initializers run in declaration order, so id_ and pids_ are read from `match` and `seats`
// before match_ and seats_ move from them; reordering the members would read moved-from objects.
RunningMatch::RunningMatch(MatchEnv env, net::WorkerPool& pool, duel::Match match, std::array<SeatPlayer, 2> seats,
                           uint64_t seed)
    : env_(std::move(env)), id_(match.state().match_id), pids_{seats[0].pid, seats[1].pid},
      strand_(std::make_shared<net::Strand>(pool)), match_(std::move(match)), seats_(std::move(seats)),
      rng_(seed ^ kRewardStream) {}

void RunningMatch::add_bot(duel::Seat seat, bots::Bot bot, net::WorkerPool& pool, std::optional<int64_t> opponent_gold,
                           uint64_t seed) {
    // The bot answers from its own pool thread through this callback. It holds only a weak
    // pointer, so a bot never keeps the match alive, and it passes along the turn it answered so
    // bot_input can check it.
    auto act = [weak = weak_from_this(), seat](common::protocol::Packet packet, uint32_t turn) {
        auto self = weak.lock();
        if (!self) return;
        self->strand_->post([self, seat, packet = std::move(packet), turn] { self->bot_input(seat, packet, turn); });
    };
    seats_[seat].bot =
        std::make_shared<BotSeat>(std::move(bot), pool, env_.timer, env_.config, opponent_gold, seed, std::move(act));
}

void RunningMatch::bot_input(duel::Seat seat, const common::protocol::Packet& packet, uint32_t turn) {
    namespace packet_ = common::protocol::packet;
    if (over_) return;
    const duel::MatchState& s = match_.state();
    const int64_t now = common::now_ms();
    if (const auto* bid = std::get_if<packet_::GamePlayerPlaceBid>(&packet.base())) {
        if (s.phase != duel::Phase::Bidding) return;
        match_.bid(seat, bid->msg.id, bid->msg.bid, now);
    } else {
        // A move the clock has overtaken is not played late.
        if (s.phase != duel::Phase::Playing || s.mover != seat || s.turn != turn) return;
        if (const auto* play = std::get_if<packet_::GamePlayCard>(&packet.base()))
            match_.play(seat, play->game, play->card, now);
        else if (const auto* pass = std::get_if<packet_::GamePlayPass>(&packet.base()))
            match_.pass(seat, pass->game, now);
    }
    // Only an accepted packet gets here; the rejected ones return above without settling.
    settle(now);
}

// The first settle hands out whatever output the engine already holds and arms the first deadline;
// until then no timer is set.
void RunningMatch::start() {
    strand_->post([self = shared_from_this()] { self->settle(common::now_ms()); });
}

void RunningMatch::input(std::string pid, std::shared_ptr<game::OnlinePlayer> from, Input input) {
    strand_->post([self = shared_from_this(), pid = std::move(pid), from = std::move(from), input = std::move(input)] {
        if (self->over_) return;
        auto seat = self->match_.seat_of(common::model::Id::of(pid));
        // The seat must still be played by the sending connection, so input from an older
        // connection after a rejoin is ignored.
        if (!seat || !same_player(self->seats_[*seat].link, from)) return;
        self->refresh_gold();
        const int64_t now = common::now_ms();
        input(self->match_, *seat, now);
        self->settle(now);
    });
}

void RunningMatch::left(std::shared_ptr<game::OnlinePlayer> who) {
    strand_->post([self = shared_from_this(), who = std::move(who)] {
        if (self->over_) return;
        // The seat played by `who` loses its link, so deliver drops its packets from now on, and
        // the engine is told the player is gone.
        for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}}) {
            SeatPlayer& s = self->seats_[seat];
            if (!same_player(s.link, who)) continue;
            s.link.reset();
            common::log::info(kTarget, "Match {}: {} left", self->id_.text, s.pid);
            const int64_t now = common::now_ms();
            self->match_.player_gone(seat, now);
            self->settle(now);
        }
    });
}

void RunningMatch::rejoin(std::string pid, std::shared_ptr<game::OnlinePlayer> link) {
    strand_->post([self = shared_from_this(), pid = std::move(pid), link = std::move(link)] {
        if (self->over_) return;
        const auto seat = self->match_.seat_of(common::model::Id::of(pid));
        if (!seat || self->seats_[*seat].bot_level) return;
        SeatPlayer& s = self->seats_[*seat];
        const int64_t now = common::now_ms();
        // Whatever falls due first goes out without this seat: the replay
        // shows the match as it stands after it. An older connection still
        // open gets nothing more of the match.
        s.link.reset();
        self->match_.player_back(*seat, now);
        self->settle(now);
        if (self->over_) return;
        // The link is attached only after the settle above, so the replay is the first thing this
        // connection hears and shows the state after that settle. If the settle ended the match,
        // the player gets no replay.
        s.link = link;
        common::log::info(kTarget, "Match {}: {} is back", self->id_.text, pid);
        link->deliver(self->match_.rejoin_packets(*seat, now), false);
    });
}

// Blocks the caller until the strand has run the closure; capturing locals by reference holds only
// because get() waits for set_value.
bool RunningMatch::inspect(const std::string& pid, const std::function<void(const duel::Match&, duel::Seat)>& look) {
    std::promise<bool> done;
    strand_->post([&] {
        const auto seat = match_.seat_of(common::model::Id::of(pid));
        if (!over_ && seat) look(match_, *seat);
        done.set_value(!over_ && seat);
    });
    return done.get_future().get();
}

void RunningMatch::refresh_gold() {
    // Gold spent elsewhere while the bids are open lowers what a player may
    // bid and stake: the bank never holds gold that is not there.
    if (match_.state().phase != duel::Phase::Bidding) return;
    // Only human seats are read. A missing profile, or a read that throws (and is logged), leaves
    // the engine's gold as it was.
    for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}}) {
        if (seats_[seat].bot_level) continue;
        try {
            if (auto profile = env_.players.profile(seats_[seat].pid)) match_.set_gold(seat, profile->gold);
        } catch (const std::exception& e) {
            common::log::error(kTarget, "Match {}: the gold of {} could not be read: {}", id_.text, seats_[seat].pid,
                               e.what());
        }
    }
}

void RunningMatch::settle(int64_t now) {
    duel::Output out = match_.take_output();
    bool profiles = false;
    std::optional<duel::Outcome> finished;
    for (const duel::Event& event : out.events) {
        // Stakes change gold, so profiles makes deliver reach every human seat, even one with no
        // packets.
        if (const auto* bank = std::get_if<duel::event::BankFormed>(&event)) {
            take_stakes(*bank, now);
            profiles = true;
        } else if (const auto* end = std::get_if<duel::event::Finished>(&event)) {
            finished = end->outcome;
        }
    }
    // The result is stored before deliver because record_result rewrites this batch's GameFinished
    // packets: rewards are filled in, or gold is zeroed when storing fails.
    if (finished) {
        record_result(out, *finished, now);
        profiles = true;
        // Free for another match before they hear that this one is over.
        over_ = true;
        env_.over(*this);
    }
    deliver(out, profiles);
    if (!over_) schedule_deadline();
}

void RunningMatch::take_stakes(const duel::event::BankFormed& bank, int64_t now) {
    // Only human seats stake. The store's reply is matched to `stakes` by index, so it must list
    // the amounts in the same order. A failure is only logged, and the match goes on.
    std::vector<store::Stake> stakes;
    for (const SeatPlayer& s : seats_)
        if (!s.bot_level) stakes.push_back({s.pid, bank.stake});
    try {
        auto taken = env_.store.take_stakes(id_.text, stakes, now);
        for (size_t i = 0; i < taken.size(); ++i)
            if (taken[i].amount != bank.stake)
                common::log::warn(kTarget, "Match {}: {} had only {} of the stake {}", id_.text, stakes[i].pid,
                                  taken[i].amount, bank.stake);
        common::log::info(kTarget, "Match {}: stakes of {} taken, bank {}", id_.text, bank.stake, bank.bank);
    } catch (const std::exception& e) {
        common::log::error(kTarget, "Match {}: the stakes could not be taken: {}", id_.text, e.what());
    }
}

void RunningMatch::record_result(duel::Output& out, const duel::Outcome& outcome, int64_t now) {
    const auto points = outcome.round_points;
    common::log::info(kTarget, "Match {} over ({}): {} {}-{} {}, {}", id_.text, reason_name(outcome.reason), pids_[0],
                      points[0], points[1], pids_[1],
                      outcome.winner ? "won by " + pids_[*outcome.winner] : std::string("a draw"));
    // A match that never started changes nothing for anyone.
    if (outcome.reason == duel::EndReason::NoGold) return;

    std::vector<store::MatchResult> results;
    std::vector<duel::Seat> humans;
    // results and humans grow together, so results[i] belongs to seat humans[i] in the loop after
    // storing.
    for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}}) {
        if (seats_[seat].bot_level) continue;
        humans.push_back(seat);
        const duel::Seat other = duel::other(seat);
        const auto& bot = seats_[other].bot_level;
        const Standing standing = !outcome.winner           ? Standing::Drew
                                  : *outcome.winner == seat ? Standing::Won
                                                            : Standing::Lost;
        store::MatchResult r;
        r.pid = seats_[seat].pid;
        r.gold = outcome.gold[seat];
        // These are the ratings recorded at the start. With equal ratings the expected score is
        // 0.5, so a win gives +16 at K 32 against a player and +8 at K 16 against a bot.
        r.rating_change = elo_change(seats_[seat].rating, seats_[other].rating, standing,
                                     bot ? kEloFactorAgainstBot : kEloFactorBetweenPlayers);
        r.won = standing == Standing::Won;
        r.lost = standing == Standing::Lost;
        // Only an end by rounds counts as played out, so a loser of a match that ended any other
        // way draws no items.
        const size_t count = items_to_draw(standing, outcome.reason == duel::EndReason::Rounds, rng_);
        // The strong bots pay out better items.
        const int tier_shift = bot && *bot >= common::model::Rarity::Epic ? 1 : 0;
        for (const auto& stack : draw_items(env_.catalogue, count, tier_shift, rng_))
            r.items.push_back({stack.item.ty, stack.num});
        results.push_back(std::move(r));
    }
    try {
        env_.store.record_result(id_.text, results, now, game::GOLD_CAP);
    } catch (const std::exception& e) {
        // Nothing was paid: say so rather than show a reward nobody has. The
        // stakes stay recorded and go back at the next start.
        common::log::error(kTarget, "Match {}: the result could not be stored: {}", id_.text, e.what());
        // Every GameFinished packet shows zero gold, and no rating change or items are filled in.
        for (auto& packets : out.packets)
            for (auto& p : packets)
                if (auto* f = std::get_if<common::protocol::packet::GameFinished>(&p.base())) f->msg.gold = 0;
        return;
    }
    for (size_t i = 0; i < humans.size(); ++i) {
        std::vector<common::model::CraftItemStack> items;
        for (const auto& stock : results[i].items)
            if (const auto* item = env_.catalogue.item(stock.ty)) items.push_back({*item, stock.count});
        duel::fill_rewards(out, humans[i], results[i].rating_change, std::move(items));
    }
}

// Bots get only non-empty batches, tagged with the current turn for the check in bot_input. A
// human seat is skipped when it has no packets and profiles did not change. If the seat's
// connection is gone, its packets are dropped.
void RunningMatch::deliver(duel::Output& out, bool profiles) {
    for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}}) {
        SeatPlayer& s = seats_[seat];
        if (s.bot) {
            if (!out.packets[seat].empty()) s.bot->receive(std::move(out.packets[seat]), match_.state().turn);
        } else if (out.packets[seat].empty() && !profiles) {
            continue;
        } else if (auto link = s.link.lock()) {
            link->deliver(std::move(out.packets[seat]), profiles);
        }
    }
}

void RunningMatch::schedule_deadline() {
    const auto deadline = match_.next_deadline();
    if (!deadline || deadline == scheduled_) return;
    scheduled_ = deadline;
    const int64_t when = *deadline;
    env_.timer.at(when, [weak = weak_from_this(), when] {
        auto self = weak.lock();
        if (!self) return;
        self->strand_->post([self, when] {
            if (self->over_) return;
            // Only the wake of the deadline now set may set the next one:
            // an earlier wake whose deadline moved on changes nothing.
            if (self->scheduled_ == when) self->scheduled_.reset();
            // A stale wake still reaches this point, but it leaves scheduled_ on the newer
            // deadline, so settle arms no duplicate timer.
            self->refresh_gold();
            const int64_t now = common::now_ms();
            self->match_.advance(now);
            self->settle(now);
        });
    });
}

}  // namespace server::match
