// The ration of new accounts, on a clock the test moves by hand.
#include "game/sign_up_limit.h"

#include <gtest/gtest.h>

#include <array>

namespace server::game {
namespace {

using namespace std::chrono_literals;
using Clock = SignUpLimit::Clock;

TEST(SignUpLimitTest, PerAddressInASlidingWindowAndPerConnection) {
    const Clock::time_point t0{};
    SignUpLimit limit({.per_address = 2, .window = 60s, .per_connection = 2});
    int alpha = 0, beta = 0, gamma = 0, delta = 0;  // four connections

    // Two from one address, on two connections; the third is refused and counts nowhere.
    EXPECT_EQ(limit.admit("10.0.0.1", alpha, t0), std::nullopt);
    EXPECT_EQ(limit.admit("10.0.0.1", beta, t0 + 10s), std::nullopt);
    EXPECT_EQ(limit.admit("10.0.0.1", gamma, t0 + 59s), SignUpRefusal::Address);
    EXPECT_EQ(gamma, 0);
    // Another address has its own ration.
    EXPECT_EQ(limit.admit("[::1]", delta, t0 + 59s), std::nullopt);
    // The window slides: a minute after the first, one place is free again, and only one.
    EXPECT_EQ(limit.admit("10.0.0.1", gamma, t0 + 60s), std::nullopt);
    EXPECT_EQ(limit.admit("10.0.0.1", gamma, t0 + 61s), SignUpRefusal::Address);
    EXPECT_EQ((std::array{alpha, beta, gamma, delta}), (std::array{1, 1, 1, 1}));

    // A connection that has asked for its two is refused whatever its address has left.
    EXPECT_EQ(limit.admit("[::1]", delta, t0 + 200s), std::nullopt);
    EXPECT_EQ(limit.admit("[::1]", delta, t0 + 400s), SignUpRefusal::Connection);
    EXPECT_EQ(delta, 2);
}

}  // namespace
}  // namespace server::game
