// The numbers of a match. Defaults are the game's; a server option or a test
// may change any of them (tests shorten every timer).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace server::duel {

// The amounts a player may bid; the client offers exactly these.
inline constexpr std::array<int64_t, 9> kValidBids = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000};

struct Rules {
    int64_t bid_seconds = 20;                        // GameFound's bid_timeout
    int64_t default_bid = 10;                        // what a missing bid becomes; a human needs this much gold
    int64_t move_ms = 30'000;                        // one move, from GameNextTurn to its move_end
    int64_t round_pause_ms = 3'000;                  // between GameRoundEnd and the next GameRoundStart
    std::array<size_t, 3> round_draws = {10, 2, 1};  // cards drawn at the start of rounds 1, 2, 3
    size_t hand_limit = 10;                          // a draw into a full hand stays in the deck
    int timeouts_to_lose = 3;                        // the time-out that loses the match
    int64_t away_ms_to_lose = 120'000;               // a player away for longer than this, in total, loses
    int64_t bank_cap = 1'000'000;
    int chain_depth = 8;  // effects set off by effects, counting the first
    // A safety valve: a round ends after this many plays (cards, heroes and
    // penalties), so no cycle of draws and returns can keep it going forever.
    int max_plays_per_round = 100;
    size_t chat_max_bytes = 200;
    int64_t chat_interval_ms = 1'000;  // one line a second on average ...
    int chat_burst = 5;                // ... with bursts of this many
};

}  // namespace server::duel
