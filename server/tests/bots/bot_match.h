// Whole matches between two bots, each fed only its own seat's packets, with
// the engine as the referee: what the bot tests and the bot tournament share.
#pragma once

#include "bots/bot.h"
#include "content/catalogue.h"
#include "duel/match.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server::bots::testing {

// The shipped content, loaded once.
const content::Catalogue& shipped_catalogue();
const std::shared_ptr<const duel::CardBook>& shipped_book();

// A bot's deck as the server deals it: 32 listed cards of random types at one
// rarity (no Penalty card, no hero), then one random hero in place of one
// (unless `hero` is false: a player's own deck may hold none).
std::vector<Card> random_deck(const content::Catalogue& catalogue, Rarity rarity, duel::Rng& rng, bool hero = true);

struct Contender {
    Rarity level = Rarity::Normal;
    std::vector<Card> deck;
    uint64_t seed = 0;  // the bot's own
    Budget budget;
    int64_t think_ms = 0;  // above 0: each move may think this long on the match's clock instead
};

struct BotMatchReport {
    std::optional<duel::Seat> winner;  // none: a draw
    duel::EndReason reason = duel::EndReason::Rounds;
    int moves = 0;
    std::array<std::vector<int64_t>, 2> think_ns;  // each move's thinking, by seat
    std::array<std::vector<Packet>, 2> sent;       // what each bot sent, in order
    // Anything the referee refused (its ServerTitleMessage texts) or a view
    // found wrong: empty in a sound match.
    std::vector<std::string> faults;
    // Each round as "plays by seat 0/seat 1, score 0-score 1", for reading a match.
    std::vector<std::string> rounds;
};

// Plays a match between two bots from GameFound to GameFinished.
// `clock_ns` times each move (a constant clock: no timing).
BotMatchReport play_bot_match(
    std::array<Contender, 2> contenders, uint64_t match_seed,
    const std::function<int64_t()>& clock_ns = [] { return int64_t{0}; });

}  // namespace server::bots::testing
