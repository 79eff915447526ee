// The bot tournament: every level against every lower level, with random
// decks of one rarity for both seats. Each deal is played twice, seats (and
// decks) swapped, on the same match seed, so the luck of the deal cancels out.
// Prints the win rates and each level's thinking time per move.
//
//   bot_tournament [--matches N]        matches per pair (even; default 200)
//                  [--epic-iterations N] [--legendary-iterations N]
//                                        play-outs per move (default 400 / 2000)
//                  [--timed]             real thinking times (100 / 500 ms) instead
//                  [--threads N]         matches in parallel (default 1)
//                  [--rarity R]          the decks' rarity (default Normal)
//                  [--pairs LIST]        e.g. "EN,LE" (default all six)
//                  [--seed N]
//                  [--trace]             one line per match: its rounds
//
// Goal: each level beats the one below in at least 60 % of the matches, and
// Legendary beats Normal in at least 85 %. Draws count as half a win.
//
// "same seat" counts the deals whose two matches the same seat won: there the
// deal, not the play, decided the match, and the higher level won one of the
// two. A level gains only by winning a deal from both seats.
#include "bot_match.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace server::bots;
using namespace server::bots::testing;
using common::model::Rarity;

namespace {

struct Options {
    int matches = 200;
    uint32_t epic_iterations = 400;
    uint32_t legendary_iterations = 2000;
    bool timed = false;
    int threads = 1;
    Rarity rarity = Rarity::Normal;
    std::vector<std::pair<Rarity, Rarity>> pairs;
    uint64_t seed = 1;
    bool trace = false;
};

const char* level_name(Rarity r) {
    switch (r) {
    case Rarity::Normal: return "Normal";
    case Rarity::Rare: return "Rare";
    case Rarity::Epic: return "Epic";
    case Rarity::Legendary: return "Legendary";
    }
    return "?";
}

Rarity level_of(char c) {
    switch (c) {
    case 'N': return Rarity::Normal;
    case 'R': return Rarity::Rare;
    case 'E': return Rarity::Epic;
    case 'L': return Rarity::Legendary;
    }
    std::fprintf(stderr, "unknown level '%c' (N, R, E or L)\n", c);
    std::exit(1);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", argv[i]);
                std::exit(1);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--matches"))
            o.matches = std::max(2, std::atoi(value()) / 2 * 2);
        else if (!std::strcmp(argv[i], "--epic-iterations"))
            o.epic_iterations = std::strtoul(value(), nullptr, 10);
        else if (!std::strcmp(argv[i], "--legendary-iterations"))
            o.legendary_iterations = std::strtoul(value(), nullptr, 10);
        else if (!std::strcmp(argv[i], "--timed"))
            o.timed = true;
        else if (!std::strcmp(argv[i], "--trace"))
            o.trace = true;
        else if (!std::strcmp(argv[i], "--threads"))
            o.threads = std::max(1, std::atoi(value()));
        else if (!std::strcmp(argv[i], "--rarity"))
            o.rarity = level_of(value()[0]);
        else if (!std::strcmp(argv[i], "--seed"))
            o.seed = std::strtoull(value(), nullptr, 10);
        else if (!std::strcmp(argv[i], "--pairs")) {
            std::string list = value();
            for (size_t at = 0; at + 1 < list.size(); at += 3)
                o.pairs.emplace_back(level_of(list[at]), level_of(list[at + 1]));
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            std::exit(1);
        }
    }
    if (o.pairs.empty())
        for (Rarity hi : {Rarity::Rare, Rarity::Epic, Rarity::Legendary})
            for (Rarity lo : {Rarity::Normal, Rarity::Rare, Rarity::Epic})
                if (lo < hi) o.pairs.emplace_back(hi, lo);
    return o;
}

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Game {
    size_t pair;
    uint64_t deal;
    bool swapped;  // the higher level sits in seat 1
};

struct Tally {
    double score = 0;  // wins of the higher level, draws as half
    int matches = 0, draws = 0, faults = 0;
    std::map<uint64_t, std::vector<std::optional<server::duel::Seat>>> winners;  // by deal
};

// Deals whose two matches the same seat won.
int same_seat_deals(const Tally& t) {
    int n = 0;
    for (const auto& [deal, w] : t.winners)
        if (w.size() == 2 && w[0] && w[0] == w[1]) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    auto budget_for = [&](Rarity level) {
        switch (level) {
        case Rarity::Epic: return Budget::of_iterations(o.epic_iterations);
        case Rarity::Legendary: return Budget::of_iterations(o.legendary_iterations);
        default: return Budget{};
        }
    };

    std::vector<Game> games;
    for (size_t p = 0; p < o.pairs.size(); ++p)
        for (int d = 0; d < o.matches / 2; ++d)
            for (bool swapped : {false, true}) games.push_back({p, o.seed * 1'000'003 + d, swapped});

    std::vector<Tally> tallies(o.pairs.size());
    std::map<Rarity, std::vector<int64_t>> think;
    std::mutex mu;
    std::atomic<size_t> next{0};
    const int64_t start = now_ns();

    auto worker = [&] {
        for (size_t g; (g = next++) < games.size();) {
            const Game& game = games[g];
            const auto [hi, lo] = o.pairs[game.pair];
            server::duel::Rng deal(game.deal);
            std::array<Contender, 2> seats;
            seats[0].deck = random_deck(shipped_catalogue(), o.rarity, deal);
            seats[1].deck = random_deck(shipped_catalogue(), o.rarity, deal);
            const server::duel::Seat hi_seat = game.swapped ? 1 : 0;
            seats[hi_seat].level = hi;
            seats[1 - hi_seat].level = lo;
            for (auto& s : seats) {
                s.seed = game.deal * 31 + static_cast<uint64_t>(s.level);
                s.budget = budget_for(s.level);
                if (o.timed) s.think_ms = thinking_ms(s.level);
            }
            const BotMatchReport r = play_bot_match(std::move(seats), game.deal, now_ns);
            std::lock_guard lock(mu);
            if (o.trace) {
                std::printf("%s(seat %d) v %s, deal %llu:", level_name(hi), hi_seat, level_name(lo),
                            static_cast<unsigned long long>(game.deal));
                std::printf(" %s", !r.winner ? "draw" : *r.winner == hi_seat ? "HIGHER" : "lower");
                for (const auto& line : r.rounds) std::printf("  [%s]", line.c_str());
                for (const auto& line : r.faults) std::printf("  FAULT %s", line.c_str());
                std::printf("\n");
            }
            Tally& t = tallies[game.pair];
            ++t.matches;
            if (!r.winner) {
                ++t.draws;
                t.score += 0.5;
            } else if (*r.winner == hi_seat) {
                t.score += 1;
            }
            t.faults += static_cast<int>(r.faults.size());
            t.winners[game.deal].push_back(r.winner);
            for (auto seat : {0, 1}) {
                auto& v = think[seat == hi_seat ? hi : lo];
                v.insert(v.end(), r.think_ns[seat].begin(), r.think_ns[seat].end());
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < o.threads; ++i) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    const double seconds = static_cast<double>(now_ns() - start) / 1e9;

    std::printf("bot tournament: %d matches a pair, decks of rarity %s, %s, %d thread(s), seed %llu, %.1f s\n",
                o.matches, level_name(o.rarity),
                o.timed ? "real thinking times"
                        : ("play-outs per move: Epic " + std::to_string(o.epic_iterations) + ", Legendary " +
                           std::to_string(o.legendary_iterations))
                              .c_str(),
                o.threads, static_cast<unsigned long long>(o.seed), seconds);
    std::printf("\n  %-22s %8s %7s %7s %7s %10s\n", "pair (higher first)", "matches", "wins %", "draws", "faults",
                "same seat");
    for (size_t p = 0; p < o.pairs.size(); ++p) {
        const Tally& t = tallies[p];
        const std::string name = std::string(level_name(o.pairs[p].first)) + " v " + level_name(o.pairs[p].second);
        std::printf("  %-22s %8d %6.1f%% %7d %7d %5d/%-4zu\n", name.c_str(), t.matches,
                    100.0 * t.score / std::max(1, t.matches), t.draws, t.faults, same_seat_deals(t), t.winners.size());
    }
    std::printf("\n  %-10s %8s %12s %12s %12s\n", "level", "moves", "median ms", "p99 ms", "max ms");
    for (auto& [level, v] : think) {
        std::sort(v.begin(), v.end());
        auto at = [&](double q) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * v.size()))] / 1e6; };
        std::printf("  %-10s %8zu %12.3f %12.3f %12.3f\n", level_name(level), v.size(), at(0.5), at(0.99),
                    v.empty() ? 0.0 : v.back() / 1e6);
    }
    return 0;
}
