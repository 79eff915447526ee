/*
 * Rations new accounts two ways. The per-connection count is an int owned by the caller, checked
 * without a lock. The per-address record is a map, under a mutex, from address to its admission
 * times, oldest first. A sliding window drops times older than `window` before counting. Nothing
 * is counted when a sign-up is refused.
 */
#include "game/sign_up_limit.h"

#include <algorithm>

namespace server::game {

namespace {
// Addresses kept before stale ones are swept, so sign-ups from many addresses cannot grow the map.
constexpr size_t kAddressesBeforeSweep = 10'000;
}  // namespace

std::optional<SignUpRefusal> SignUpLimit::admit(std::string_view address, int& made_here, Clock::time_point now) {
    if (made_here >= limits_.per_connection) return SignUpRefusal::Connection;
    std::lock_guard lock(mu_);
    if (recent_.size() >= kAddressesBeforeSweep) forget_old(now);
    auto& times = recent_[std::string(address)];
    while (!times.empty() && now - times.front() >= limits_.window) times.pop_front();
    // A negative per_address counts as 0, which refuses every sign-up. With 3 per 60 s and
    // admissions at 0, 10 and 20 s, a request at 30 s is refused, and one at 61 s pops the 0 s
    // entry and is admitted.
    if (times.size() >= static_cast<size_t>(std::max(limits_.per_address, 0))) return SignUpRefusal::Address;
    times.push_back(now);
    ++made_here;
    return std::nullopt;
}

void SignUpLimit::forget_old(Clock::time_point now) {
    // Drops addresses with no times, or whose newest time is already outside the window.
    std::erase_if(recent_, [&](const auto& entry) {
        return entry.second.empty() || now - entry.second.back() >= limits_.window;
    });
}

}  // namespace server::game
