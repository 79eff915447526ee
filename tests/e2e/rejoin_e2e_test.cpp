// A client killed in the middle of a match against a bot and started again:
// the server replays the match to it, the table looks as it did before, and
// the player finishes the match with real input.
#include <chrono>
#include <string>
#include <thread>

#include "e2e_harness.h"
#include "pvp_driver.h"

namespace e2e {
namespace {

class E2eRejoin : public Scenario {};

// A move long enough for the client to die, start again and be looked at
// within the player's own move, so that no time-out changes the table.
const std::vector<std::string> kLongMoveOptions{"--bot-delay-ms", "0", "--move-seconds", "90", "--bid-seconds", "20"};

// The round ability window opens with every round dealt, the replayed one
// too, and closes ten seconds later or when the player plays a card.
constexpr auto kRoundAbilityShown = 10500ms;

// The information column's scores, bank and round: the numbers the rows and
// the rounds make, above and below the move's time bar (which keeps shrinking).
// The cards themselves wander a few pixels about their places, so the pictures
// of the rows are looked at, not counted.
constexpr Rect kNumbersAbove{0, 250, 255, 195};
constexpr Rect kNumbersBelow{0, 455, 255, 375};

int numbers_changed(const Picture& a, const Picture& b) {
    return a.count_changed(b, kNumbersAbove) + a.count_changed(b, kNumbersBelow);
}

// The window once the numbers have settled: after a replay the bank's coins fly
// in again, and on a slow machine (a few frames a second) their flight outlasts
// any fixed wait.
Picture settled(Client& client) {
    Picture last = client.grab();
    for (const auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(500ms);
        Picture next = client.grab();
        if (numbers_changed(next, last) == 0) return next;
        last = std::move(next);
    }
    return last;
}

TEST_F(E2eRejoin, AClientKilledMidMatchIsBackAtTheSameTableAndFinishesIt) {
    start_server(kLongMoveOptions);
    const std::vector<std::string> credentials{"pid=rejoiner", "key=rejoiner-key"};
    Client* client = &start_signed_in("rejoiner", "rejoiner-key", "Rejoiner");
    {
        const std::size_t match_start = client->log().size();
        pvp::Driver driver(*client, "rejoiner");
        ASSERT_TRUE(driver.search_bot("Normal", 250)) << client->diagnostics();
        ASSERT_TRUE(driver.bid_lowest()) << client->diagnostics();
        ASSERT_TRUE(driver.play_cards_then_stop(2)) << client->diagnostics();
        // The cards played closed the round ability window; the notices go by themselves.
        ASSERT_TRUE(client->wait_notices_gone(match_start));
    }
    const Picture before = settled(*client);
    shot(*client, "1-before-kill");

    client->stop();  // kill -9
    client = &start_client(credentials);
    const auto back = client->wait_for(R"(DEBUG client::scene::pvp\] Move of rejoiner )", 60s);
    ASSERT_TRUE(back) << client->diagnostics();
    EXPECT_TRUE(client->wait_for_state("Pvp", 0ms)) << "the match came back without the state change";
    std::this_thread::sleep_for(kRoundAbilityShown);
    const Picture after = settled(*client);
    shot(*client, "2-after-restart");
    EXPECT_LT(numbers_changed(after, before), 50) << "the scores, bank or round differ from before the kill";

    pvp::Driver driver(*client, "rejoiner");
    const pvp::Played played = driver.play_to_the_end(1, {});
    ASSERT_TRUE(played.finished) << client->diagnostics();
    EXPECT_GE(played.cards_played, 1) << "no card of the player went after the restart";
    EXPECT_TRUE(driver.let_notices_pass());
    shot(*client, "3-final");
    EXPECT_GT(driver.final_title_pixels(), 500) << "no outcome in the final window's title";
    EXPECT_NE(server_->log().find("is back"), std::string::npos);
    EXPECT_EQ(server_->log().find("ran out of time"), std::string::npos) << "a move of the player was missed";
}

}  // namespace
}  // namespace e2e
