/*
 * Gives each level its thinking time and default play-out count, and implements the Allowance that
 * rations a search's play-outs. The two levels that do not search get zero of both.
 */
#include "bots/budget.h"

namespace server::bots {

int64_t thinking_ms(Rarity level) {
    switch (level) {
    case Rarity::Normal:
    case Rarity::Rare: return 0;
    case Rarity::Epic: return 100;
    case Rarity::Legendary: return 500;
    }
    return 0;
}

uint32_t default_iterations(Rarity level) {
    switch (level) {
    case Rarity::Normal:
    case Rarity::Rare: return 0;
    case Rarity::Epic: return 20'000;
    case Rarity::Legendary: return 100'000;
    }
    return 0;
}

Allowance::Allowance(const Budget& budget, uint32_t default_iterations)
    : budget_(budget), limit_(budget.iterations ? budget.iterations : default_iterations) {}

bool Allowance::more() {
    // Once the deadline has been seen, the allowance stays spent without reading the clock again.
    if (used_ >= limit_ || expired_) return false;
    // The first play-out always runs, so even a spent deadline yields a searched move.
    if (used_ > 0 && budget_.deadline_ns && budget_.clock_ns && budget_.clock_ns() >= *budget_.deadline_ns) {
        expired_ = true;
        return false;
    }
    ++used_;
    return true;
}

}  // namespace server::bots
