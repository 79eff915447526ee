/*
 * Keeps seekers in arrival order and pairs them separately for each search mode. A pairing pass
 * pulls one mode's seekers out and sorts them by rating. It then keeps taking the adjacent pair
 * with the smallest gap that fits the wider of their two windows. Unpaired seekers go back, and
 * arrival order is restored. A window grows in steps with time waited.
 */
#include "match/search_queue.h"

#include <algorithm>
#include <limits>

namespace server::match {

// With the default rules, a wait of 4500 ms gives 2 steps, so the window is 100 + 2×50 = 200. A
// start time in the future counts as no wait, and widen_every_ms ≤ 0 never widens the window.
int64_t rating_window(const Seeker& s, int64_t now, const PairingRules& rules) {
    const int64_t waited = std::max<int64_t>(0, now - s.since);
    const int64_t steps = rules.widen_every_ms > 0 ? waited / rules.widen_every_ms : 0;
    return rules.window + steps * rules.widening;
}

// Removing first keeps one search per pid, and the new search goes to the back with its own start
// time.
void SearchQueue::add(Seeker s) {
    remove(s.pid);
    seekers_.push_back(std::move(s));
}

std::optional<Seeker> SearchQueue::remove(std::string_view pid, const game::OnlinePlayer* player) {
    auto it = std::find_if(seekers_.begin(), seekers_.end(), [&](const Seeker& s) { return s.pid == pid; });
    if (it == seekers_.end()) return std::nullopt;
    // A search made by another connection stays queued.
    if (player && it->player.lock().get() != player) return std::nullopt;
    Seeker out = std::move(*it);
    seekers_.erase(it);
    return out;
}

bool SearchQueue::contains(std::string_view pid) const {
    return std::any_of(seekers_.begin(), seekers_.end(), [&](const Seeker& s) { return s.pid == pid; });
}

std::vector<std::pair<Seeker, Seeker>> SearchQueue::pair(int64_t now) {
    std::vector<std::pair<Seeker, Seeker>> pairs;
    for (SearchMode mode : {SearchMode::BattleDeck, SearchMode::RandomDeck}) {
        std::vector<Seeker> pool;
        std::vector<Seeker> rest;
        for (Seeker& s : seekers_) (s.mode == mode ? pool : rest).push_back(std::move(s));
        seekers_ = std::move(rest);
        // The closest acceptable pair is always two neighbours in rating
        // order: anyone between them is at least as close to one of the two,
        // and that one's window (or the other's) accepts them too.
        std::stable_sort(pool.begin(), pool.end(),
                         [](const Seeker& a, const Seeker& b) { return a.rating < b.rating; });
        for (;;) {
            size_t best = pool.size();
            int64_t best_gap = std::numeric_limits<int64_t>::max();
            for (size_t i = 0; i + 1 < pool.size(); ++i) {
                const Seeker& a = pool[i];
                const Seeker& b = pool[i + 1];
                if (a.pid == b.pid) continue;
                const int64_t gap = b.rating - a.rating;
                const int64_t window = std::max(rating_window(a, now, rules_), rating_window(b, now, rules_));
                // The strict < keeps the first, lowest-rated pair when two gaps tie.
                if (gap <= window && gap < best_gap) {
                    best = i;
                    best_gap = gap;
                }
            }
            if (best == pool.size()) break;
            Seeker a = std::move(pool[best]);
            Seeker b = std::move(pool[best + 1]);
            // Erasing the pair makes its outer neighbours adjacent for the next round.
            pool.erase(pool.begin() + static_cast<ptrdiff_t>(best), pool.begin() + static_cast<ptrdiff_t>(best) + 2);
            // The one who waited longer goes first.
            if (b.since < a.since) std::swap(a, b);
            pairs.emplace_back(std::move(a), std::move(b));
        }
        for (Seeker& s : pool) seekers_.push_back(std::move(s));
    }
    // Back in order of arrival, so the next pass sees the same queue.
    std::stable_sort(seekers_.begin(), seekers_.end(),
                     [](const Seeker& a, const Seeker& b) { return a.since < b.since; });
    return pairs;
}

}  // namespace server::match
