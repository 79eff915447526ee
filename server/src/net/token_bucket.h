// Rate limit of one connection: tokens refill continuously up to a burst.
#pragma once

#include <algorithm>
#include <chrono>

namespace server::net {

class TokenBucket {
  public:
    using Clock = std::chrono::steady_clock;

    TokenBucket(double per_second, double burst, Clock::time_point now)
        : rate_(per_second), burst_(burst), tokens_(burst), last_(now) {}

    // Takes `cost` tokens if there are that many.
    bool take(double cost, Clock::time_point now) {
        double elapsed = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        tokens_ = std::min(burst_, tokens_ + elapsed * rate_);
        if (tokens_ < cost) return false;
        tokens_ -= cost;
        return true;
    }

  private:
    double rate_;
    double burst_;
    double tokens_;
    Clock::time_point last_;
};

}  // namespace server::net
