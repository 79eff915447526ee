// The numbers of the match service that a server option or a test changes.
#pragma once

#include "duel/rules.h"
#include "match/search_queue.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace server::match {

struct MatchConfig {
    duel::Rules rules;  // bid time, move time, pauses, chat limits
    // How long a bot waits before it acts, so the client's animations play;
    // none: 600–1500 ms at random, drawn for every action.
    std::optional<int64_t> bot_delay_ms;
    int64_t pairing_interval_ms = 2'000;  // how often the queue pairs players
    PairingRules pairing;
    size_t bot_threads = 0;       // threads that think for bots; 0: one per core
    uint32_t bot_iterations = 0;  // caps a bot's search per move (tests); 0: its level's time alone
};

}  // namespace server::match
