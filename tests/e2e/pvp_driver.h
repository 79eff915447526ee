// A player at the match screen, played through the window with xdotool: the
// bot search from the main menu, the bid, each move of the match as the
// client's log announces it, and the way back to the main menu. Shared by the
// end-to-end scenario and the headless demo of run.sh.
#pragma once

#include <functional>
#include <string>

#include "e2e_harness.h"

namespace e2e::pvp {

struct Played {
    bool finished = false;  // the final window came
    int my_moves = 0;
    int cards_played = 0;  // dragged from the fan onto the row, and sent
    int cards_sent = 0;    // cards the client sent to the server
    int rounds = 0;
};

class Driver {
  public:
    Driver(Client& client, std::string player_id) : client_(client), player_id_(std::move(player_id)) {}

    // Battle, Versus Bot, the level's row, the player's own deck: true once
    // the match is found and its bid window has opened.
    bool search_bot(const std::string& level, int level_row_y);
    // The first bid button: true once the match has started.
    bool bid_lowest();

    struct Shots {
        std::function<void()> mid_round;      // round 1, once the player's cards are on the row
        std::function<void()> round_results;  // the first round's results
    };
    // Every move of the player until the match ends: `cards_a_round` cards
    // dragged from the fan onto the row each round, then a pass with the space key.
    Played play_to_the_end(int cards_a_round, const Shots& shots);
    // From the match's start: `cards` cards dragged onto the row at the
    // player's first moves, then a return at the player's next move, before
    // acting on it. False when the round ends first.
    bool play_cards_then_stop(int cards);

    // Waits until the outcome's notice has flown off the final window.
    ::testing::AssertionResult let_notices_pass();
    // Pixels of the outcome's colours (won, lost, draw) in the final window's title.
    int final_title_pixels();
    bool leave_by_main_menu_button();
    bool leave_by_escape();

  private:
    // A card from the middle of a fan of `hand_size` dragged onto the row;
    // false when none was sent before the move ended.
    bool play_from_hand(int hand_size);

    Client& client_;
    std::string player_id_;
    std::size_t at_ = 0;             // log offset read so far
    std::size_t before_finish_ = 0;  // log offset before the match's end was applied
    std::string first_mover_;        // of the match, from its start
};

}  // namespace e2e::pvp
