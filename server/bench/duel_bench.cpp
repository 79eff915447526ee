// The duel engine's throughput on one core, with the shipped content:
//   - whole random matches per second without packets (a bot's play-outs),
//     from a fresh match and from a copy of a running one;
//   - whole random matches per second with every packet built;
//   - the median and 99th percentile of one action (a play or a pass, with
//     its packets taken), and of copying a running match.
// Goals: at least 2,000 matches a second; at most 20 us for an action.
// Rates are per second of this thread's CPU time, so a machine shared with
// other work still reports what one core of it does.
#include "random_player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace server::duel;
using namespace server::duel::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int64_t kStart = 1'700'000'000'000;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double percentile(std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// Matches per second over `seconds`, each made by `make` and played out at random.
template <class Make> void matches_per_second(const char* what, Make make, double seconds) {
    uint64_t seed = 1;
    int matches = 0;
    long moves = 0;
    const double t0 = thread_cpu_seconds();
    while (thread_cpu_seconds() - t0 < seconds) {
        Match m = make(seed);
        Rng rng(seed++);
        moves += play_out(m, rng, kStart);
        ++matches;
    }
    const double s = thread_cpu_seconds() - t0;
    std::printf("%-52s %9.0f matches/s  (%d matches, %.1f moves each)\n", what, matches / s, matches,
                static_cast<double>(moves) / matches);
}

// A running match after a few turns: what a bot copies before each play-out.
Match midgame(uint64_t seed, Mode mode) {
    Match m(shipped_book(), random_setup(shipped_catalogue(), seed), kStart, mode);
    m.bid(0, m.state().match_id, 100, kStart);
    m.bid(1, m.state().match_id, 100, kStart);
    Rng rng(seed);
    std::vector<Move> moves;
    while (!m.finished() && m.state().turn < 6) {
        m.legal_moves(moves);
        m.apply(moves[rng.below(static_cast<uint32_t>(moves.size() - 1))], kStart);
    }
    m.take_output();
    return m;
}

}  // namespace

int main() {
    std::printf("duel engine, one core, shipped content (%zu card types, %zu round abilities)\n",
                shipped_catalogue().cards.size(), shipped_catalogue().round_abilities.size());

    matches_per_second(
        "random matches, silent, from the bids",
        [](uint64_t seed) {
            return Match(shipped_book(), random_setup(shipped_catalogue(), seed), kStart, Mode::Silent);
        },
        3.0);

    const Match running = midgame(1, Mode::Silent);
    matches_per_second(
        "play-outs of a copied running match, silent", [&](uint64_t) { return running; }, 3.0);

    matches_per_second(
        "random matches, every packet built",
        [](uint64_t seed) {
            return Match(shipped_book(), random_setup(shipped_catalogue(), seed), kStart, Mode::Packets);
        },
        3.0);

    // One action as the match service runs it: the input, then its packets.
    std::vector<double> action_us;
    std::vector<double> copy_us;
    std::vector<Move> moves;
    for (uint64_t seed = 1; action_us.size() < 200'000; ++seed) {
        Match m(shipped_book(), random_setup(shipped_catalogue(), seed), kStart, Mode::Packets);
        m.bid(0, m.state().match_id, 100, kStart);
        m.bid(1, m.state().match_id, 50, kStart);
        m.take_output();
        Rng rng(seed);
        int64_t now = kStart;
        while (!m.finished()) {
            m.legal_moves(moves);
            const bool pass = moves.size() == 1 || rng.below(6) == 0;
            const Move move = pass ? moves.back() : moves[rng.below(static_cast<uint32_t>(moves.size() - 1))];
            const Seat seat = m.state().mover;
            const Id& id = m.state().match_id;
            now += 100;
            const auto t0 = Clock::now();
            if (move.kind == Move::Kind::Pass)
                m.pass(seat, id, now);
            else if (move.kind == Move::Kind::Hero)
                m.play(seat, id, common::protocol::incoming::HeroCard{m.card_id(move.card)}, now);
            else
                m.play(seat, id, common::protocol::incoming::Card{m.card_id(move.card)}, now);
            Output out = m.take_output();
            action_us.push_back(seconds_since(t0) * 1e6);
            if (m.state().phase == Phase::RoundOver) m.advance(*m.next_deadline());
        }
        const Match mid = midgame(seed, Mode::Silent);
        const auto t0 = Clock::now();
        Match copy = mid;
        copy_us.push_back(seconds_since(t0) * 1e6);
    }
    std::printf("%-52s median %6.2f us, p99 %6.2f us  (%zu actions)\n", "one action with its packets",
                percentile(action_us, 0.5), percentile(action_us, 0.99), action_us.size());
    std::printf("%-52s median %6.2f us, p99 %6.2f us\n", "copying a running match", percentile(copy_us, 0.5),
                percentile(copy_us, 0.99));
    return 0;
}
