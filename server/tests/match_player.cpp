/*
 * Drives one test client through a match as a player would. next() takes a packet from the
 * read-ahead queue or the connection, times card plays, checks round results, applies the packet
 * to the PlayerView, keeps a copy and hands it to react(). react() works out from the packet type
 * and the view whether a turn of ours has begun; it reads ahead for packets that came with the
 * turn and calls move() only once none are waiting. move() then sends a pass or a random card from
 * the hand or the hero. may_move_, early_ and play_sent_ carry state between these calls.
 */
#include "match_player.h"

#include <fmt/format.h>

namespace server::testing {

namespace result = common::model::result;
namespace incoming = common::protocol::incoming;
using common::model::Id;

// view_ is built from pid_ after the move, which relies on pid_ being declared before view_ in the
// class.
MatchPlayer::MatchPlayer(TestClient& client, std::string pid, uint64_t seed)
    : client_(client), pid_(std::move(pid)), view_(Id::of(pid_)), rng_(seed) {}

proto::Packet MatchPlayer::next(std::chrono::milliseconds timeout) {
    std::optional<proto::Packet> p;
    // Packets read ahead by react() are handled first, so everything is handled in the order it
    // arrived.
    if (!early_.empty()) {
        p = std::move(early_.front());
        early_.pop_front();
    } else {
        p = client_.receive(timeout);
    }
    // An empty result means a time-out or a closed connection; the message tells which.
    if (!p)
        throw std::runtime_error(fmt::format("{}: {} while waiting for the match", pid_,
                                             client_.closed() ? "connection closed" : "nothing"));
    // Only the first mutation after a card play is timed; passes never set play_sent_.
    if (play_sent_ && std::holds_alternative<pkt::GameStateMutation>(p->base())) {
        latencies_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *play_sent_).count());
        play_sent_.reset();
    }
    // The round result is checked before the packet is applied, against the scores the view held
    // up to that packet.
    if (const auto* end = std::get_if<pkt::GameRoundEnd>(&p->base())) check_round_end(end->result);
    view_.apply(*p);
    received_.push_back(*p);
    // react() runs after apply, so its turn decisions see this packet's changes.
    react(*p);
    return *p;
}

pkt::GameFinished MatchPlayer::play_to_end(std::chrono::milliseconds patience) {
    return until<pkt::GameFinished>(patience);
}

std::vector<std::string> MatchPlayer::problems() const {
    auto out = view_.problems();
    out.insert(out.end(), mismatches_.begin(), mismatches_.end());
    return out;
}

// round_ends_ counts every round end, checked or not; the first unchecked_round_ends of them are
// consumed without a check.
void MatchPlayer::check_round_end(const common::model::GameResult& r) {
    ++round_ends_;
    if (unchecked_round_ends > 0) {
        --unchecked_round_ends;
        return;
    }
    const int64_t mine = view_.local_score();
    const int64_t theirs = view_.enemy_score();
    if (std::holds_alternative<result::Draw>(r.base())) {
        if (mine != theirs)
            mismatches_.push_back(
                fmt::format("round {}: a draw, but the table shows {} to {}", view_.round, mine, theirs));
        return;
    }
    const auto& w = std::get<result::Winner>(r.base());
    const bool i_won = w.winner == Id::of(pid_);
    const int64_t winner = i_won ? mine : theirs;
    const int64_t loser = i_won ? theirs : mine;
    if (w.winner_score != winner || w.other_score != loser || winner <= loser)
        mismatches_.push_back(fmt::format("round {}: {} won {} to {}, but the table shows {} to {}", view_.round,
                                          w.winner.text, w.winner_score, w.other_score, winner, loser));
}

void MatchPlayer::react(const proto::Packet& p) {
    if (std::holds_alternative<pkt::GameFound>(p.base())) {
        // The bid uses the game id that applying GameFound put into the view.
        if (bid) client_.send(pkt::GamePlayerPlaceBid{{*view_.game_id, *bid}});
        may_move_ = false;
    } else if (std::holds_alternative<pkt::GameStarted>(p.base()) ||
               std::holds_alternative<pkt::GameNextTurn>(p.base())) {
        may_move_ = view_.my_turn();
    } else if (std::holds_alternative<pkt::GameRoundEnd>(p.base()) ||
               std::holds_alternative<pkt::GameFinished>(p.base())) {
        may_move_ = false;
    } else if (const auto* title = std::get_if<pkt::ServerTitleMessage>(&p.base());
               title && title->kind == common::model::ServerMessageType::Danger) {
        // A refused move changed nothing: the turn is still ours.
        may_move_ = view_.my_turn();
    }
    if (!may_move_) return;
    // Decide on the whole table: whatever came with the turn (the hands of a
    // new round, its round ability's changes) is read first.
    if (auto more = client_.receive(std::chrono::milliseconds(1))) {
        early_.push_back(std::move(*more));
        return;
    }
    // If earlier read-ahead packets are still queued, the move waits until they have been handled.
    if (early_.empty()) move();
}

void MatchPlayer::move() {
    // may_move_ is cleared only when a move is actually sent, so an idle player, a finished phase
    // or a pass already made leaves it as it was.
    if (idle || view_.phase != duel::ViewPhase::InProgress || view_.local().passed) return;
    may_move_ = false;
    const auto& me = view_.local();
    const size_t choices = me.hand.size() + (me.hero ? 1 : 0);
    // With nothing to play, a pass is forced; otherwise a pass happens with probability
    // pass_chance.
    const bool pass = choices == 0 || std::bernoulli_distribution(pass_chance)(rng_);
    proto::Packet out;
    if (pass) {
        out = pkt::GamePlayPass{*view_.game_id};
    } else {
        // The index runs over the hand plus the hero. Example: 3 cards and a hero give picks 0..3,
        // and 3 plays the hero.
        const size_t pick = std::uniform_int_distribution<size_t>(0, choices - 1)(rng_);
        const auto card = pick < me.hand.size() ? proto::IncomingCard{incoming::Card{me.hand[pick].id}}
                                                : proto::IncomingCard{incoming::HeroCard{me.hero->id}};
        out = pkt::GamePlayCard{*view_.game_id, card};
        play_sent_ = std::chrono::steady_clock::now();
    }
    // The view is told of the move before it goes out, so it can match the server's answer against
    // what was sent.
    view_.sent(out);
    client_.send(out);
}

}  // namespace server::testing
