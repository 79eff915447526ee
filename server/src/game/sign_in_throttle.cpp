/*
 * Counts wrong keys per player id in a map guarded by one mutex, so all connections share it. A
 * record holds the failure count and the time of its first failure, and the window runs from that
 * first failure. Each id is held back until the window has passed or a correct key arrives. For
 * example, with the defaults, five wrong keys within a minute block that id until one minute after
 * the first of them.
 */
#include "game/sign_in_throttle.h"

namespace server::game {

namespace {
// Records kept before old ones are swept, so guesses at many ids cannot grow the map.
constexpr size_t kRecordsBeforeSweep = 10'000;
}  // namespace

bool SignInThrottle::allowed(std::string_view pid, Clock::time_point now) {
    std::lock_guard lock(mu_);
    auto it = records_.find(std::string(pid));
    if (it == records_.end()) return true;
    // A record older than the window is dropped here, so the id starts clean.
    if (now - it->second.first > window_) {
        records_.erase(it);
        return true;
    }
    // With max_failures_ 5, the fifth failure makes the sixth attempt wait.
    return it->second.failures < max_failures_;
}

void SignInThrottle::failed(std::string_view pid, Clock::time_point now) {
    std::lock_guard lock(mu_);
    // Old records are swept only on the failure path, and only once the map holds 10,000 ids.
    if (records_.size() >= kRecordsBeforeSweep) forget_old(now);
    auto [it, fresh] = records_.try_emplace(std::string(pid), Record{0, now});
    // A stale record restarts at zero with this failure as its first.
    if (now - it->second.first > window_) it->second = Record{0, now};
    ++it->second.failures;
}

void SignInThrottle::succeeded(std::string_view pid) {
    std::lock_guard lock(mu_);
    records_.erase(std::string(pid));
}

void SignInThrottle::forget_old(Clock::time_point now) {
    std::erase_if(records_, [&](const auto& entry) { return now - entry.second.first > window_; });
}

}  // namespace server::game
