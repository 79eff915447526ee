// Whole matches against the server's bots under real input: from the main
// menu through the bot level and the deck to the bid, every move of the match
// (cards dragged from the fan onto the row, passes with the space key), the
// round results, the final window and back to the main menu. Positions are
// window pixels of the 1336 x 900 window the client opens without a cfg.
#include <string>
#include <thread>

#include "e2e_harness.h"
#include "pvp_driver.h"

namespace e2e {
namespace {

class E2ePvp : public Scenario {};

// The server's clock made short enough for a test, long enough for a drag of
// the slowest client build to land within its move.
const std::vector<std::string> kMatchOptions{"--bot-delay-ms", "0", "--move-seconds", "20", "--bid-seconds", "20"};

TEST_F(E2ePvp, AMatchAgainstEachBotLevelIsPlayedToTheFinalWindow) {
    start_server(kMatchOptions);
    Client& client = start_signed_in("duellist", "duellist-key", "Duellist");
    pvp::Driver driver(client, "duellist");

    struct Level {
        const char* name;
        int row_y;          // in the difficulty list
        int cards_a_round;  // played before passing; 0 passes every move
    };
    const Level levels[] = {{"Normal", 250, 3}, {"Rare", 340, 0}, {"Epic", 430, 0}, {"Legendary", 520, 0}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        const bool pictures = level.cards_a_round > 0;
        ASSERT_TRUE(driver.search_bot(level.name, level.row_y)) << client.diagnostics();
        if (pictures) shot(client, "1-bid");
        ASSERT_TRUE(driver.bid_lowest()) << client.diagnostics();

        pvp::Driver::Shots shots;
        if (pictures) {
            shots.mid_round = [&] { shot(client, "2-table-mid-round"); };
            shots.round_results = [&] { shot(client, "3-round-results"); };
        }
        const pvp::Played played = driver.play_to_the_end(level.cards_a_round, shots);
        ASSERT_TRUE(played.finished) << client.diagnostics();
        EXPECT_GE(played.my_moves, 2) << "every round gives the player a move";
        EXPECT_EQ(played.cards_sent, played.cards_played) << "a card went more than once";
        if (pictures) {
            EXPECT_GE(played.cards_played, 3) << "cards dragged onto the row were not played";
            EXPECT_TRUE(driver.let_notices_pass());
            shot(client, "4-final");
            EXPECT_GT(driver.final_title_pixels(), 500) << "no outcome in the final window's title";
        } else {
            EXPECT_EQ(played.cards_played, 0);
        }
        // The main menu button for the first match, Escape for the others.
        ASSERT_TRUE(pictures ? driver.leave_by_main_menu_button() : driver.leave_by_escape()) << client.diagnostics();
    }
    EXPECT_TRUE(client.wait_picture(shows_status_row).has_value()) << "no main menu after the matches";
    shot(client, "5-main-menu");
    EXPECT_EQ(server_->log().find("ran out of time"), std::string::npos) << "a move of the player was missed";
}

}  // namespace
}  // namespace e2e
