// A player at a test client: keeps the client mirror of its match
// (duel::PlayerView), answers the bids and its turns with random legal
// moves, and checks what the server says against what it sees itself.
// Tests and the load benchmark play matches through it.
#pragma once

#include "duel/player_view.h"
#include "test_client.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace server::testing {

class MatchPlayer {
  public:
    MatchPlayer(TestClient& client, std::string pid, uint64_t seed);

    // The bid sent on GameFound; none: no bid at all (the time-out places one).
    std::optional<int64_t> bid = 10;
    // Never moves: its turns time out.
    bool idle = false;
    // How often a turn is a pass when cards could be played.
    double pass_chance = 1.0 / 6;
    // Round ends taken as they come, without the check against the table:
    // a match replayed to a player who comes back shows its finished rounds
    // without their cards.
    int unchecked_round_ends = 0;

    // The next packet, applied to the view and answered as a player would.
    proto::Packet next(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The next packet that is a P; the ones before it are handled as next() does.
    template <class P> P until(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        for (;;) {
            proto::Packet p = next(timeout);
            if (auto* wanted = std::get_if<P>(&p.base())) return std::move(*wanted);
        }
    }
    // Plays on until GameFinished.
    pkt::GameFinished play_to_end(std::chrono::milliseconds patience = std::chrono::seconds(10));

    const duel::PlayerView& view() const { return view_; }
    const std::string& pid() const { return pid_; }
    // What the client would reject or leak, and every round result that
    // disagrees with the scores this player's own table shows.
    std::vector<std::string> problems() const;
    // Every GameRoundEnd received.
    int round_ends() const { return round_ends_; }
    // Every packet received, in order.
    const std::vector<proto::Packet>& received() const { return received_; }
    // Milliseconds from each card play to the first mutation after it.
    const std::vector<double>& play_latencies() const { return latencies_; }

  private:
    void react(const proto::Packet& p);
    void check_round_end(const common::model::GameResult& result);
    void move();

    TestClient& client_;
    std::string pid_;
    duel::PlayerView view_;
    std::mt19937_64 rng_;
    bool may_move_ = false;            // a turn of ours began and we have not answered it yet
    std::deque<proto::Packet> early_;  // read ahead before moving, not handled yet
    std::vector<std::string> mismatches_;
    int round_ends_ = 0;
    std::vector<proto::Packet> received_;
    std::optional<std::chrono::steady_clock::time_point> play_sent_;
    std::vector<double> latencies_;
};

}  // namespace server::testing
