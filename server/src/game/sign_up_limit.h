// New accounts cost a key hash and a store row each, so they are rationed: a
// few a minute from one network address, and a few over a connection's life.
// Only a request about to make an account counts; one refused for another
// reason, or a sign-in to an existing account, costs nothing.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server::game {

struct SignUpLimits {
    int per_address = 3;  // within `window`, from one address (the IP, without the port)
    std::chrono::seconds window{60};
    // A connection that made an account is signed in to it, so only a sign-up
    // that lost a race for its id or name can be followed by another.
    int per_connection = 2;
};

enum class SignUpRefusal { Connection, Address };

// The per-address record, shared by every connection.
class SignUpLimit {
  public:
    using Clock = std::chrono::steady_clock;

    explicit SignUpLimit(SignUpLimits limits = {}) : limits_(limits) {}

    // Admits one more sign-up from a connection of `address` that has made
    // `made_here` so far, counting it in both; or says which limit refuses
    // it, counting nothing.
    std::optional<SignUpRefusal> admit(std::string_view address, int& made_here, Clock::time_point now);

  private:
    void forget_old(Clock::time_point now);

    const SignUpLimits limits_;
    std::mutex mu_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> recent_;  // per address, oldest first
};

}  // namespace server::game
