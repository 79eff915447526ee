// How much a bot may think about one move. The bot reads no clock of its own:
// a search stops after `iterations` play-outs, or once the caller's clock
// reaches the deadline, whichever comes first. Iterations alone make a search
// reproducible (tests, the tournament); the server passes its real deadline.
#pragma once

#include "model/enums.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace server::bots {

using common::model::Rarity;

struct Budget {
    uint32_t iterations = 0;             // play-outs; 0: the level's own figure
    std::optional<int64_t> deadline_ns;  // on `clock_ns`'s scale
    std::function<int64_t()> clock_ns;   // needed with a deadline

    static Budget of_iterations(uint32_t n) { return Budget{n, std::nullopt, {}}; }
    static Budget until(int64_t deadline_ns, std::function<int64_t()> clock_ns) {
        return Budget{0, deadline_ns, std::move(clock_ns)};
    }
};

// How long a level may think about a move, in milliseconds; 0 for the levels
// that do not search. The server gives each move this long.
int64_t thinking_ms(Rarity level);
// The play-outs a level runs when the budget names none: enough to use its
// thinking time on a slow machine, so a deadline normally ends the search.
uint32_t default_iterations(Rarity level);

// Counts a search's play-outs against its budget.
class Allowance {
  public:
    Allowance(const Budget& budget, uint32_t default_iterations);
    // True while another play-out may start.
    bool more();
    uint32_t used() const { return used_; }

  private:
    const Budget& budget_;
    uint32_t limit_;
    uint32_t used_ = 0;
    bool expired_ = false;
};

}  // namespace server::bots
