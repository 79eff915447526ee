// Slows down key guessing: after a few wrong keys for one player id, that id
// takes no sign-in for a while, whichever connection the guesses come from.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server::game {

class SignInThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    SignInThrottle(int max_failures = 5, Clock::duration window = std::chrono::minutes(1))
        : max_failures_(max_failures), window_(window) {}

    bool allowed(std::string_view pid, Clock::time_point now);
    void failed(std::string_view pid, Clock::time_point now);
    void succeeded(std::string_view pid);

  private:
    struct Record {
        int failures = 0;
        Clock::time_point first;
    };
    void forget_old(Clock::time_point now);

    const int max_failures_;
    const Clock::duration window_;
    std::mutex mu_;
    std::unordered_map<std::string, Record> records_;
};

}  // namespace server::game
