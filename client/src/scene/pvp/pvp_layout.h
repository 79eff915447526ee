#pragma once

// The match screen's numbers and words apart from drawing: the timers, the
// bid amounts a player can afford, the rows of the round table, the outcome
// of the match, the win rate of a profile and the names of the chat.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/collections.h"
#include "model/enums.h"
#include "raylib.h"
#include "render/palette.h"
#include "scene/pvp/pvp_state.h"

namespace client::scene::pvp {

// ---- Colours of the match windows ---------------------------------------------

inline constexpr Color kInk = palette::kInk;
inline constexpr Color kGold = palette::kGold;
inline constexpr Color kGreen = palette::kGreen;
inline constexpr Color kRed = palette::kRed;
inline constexpr Color kOrangeRed = palette::kOrangeRed;
inline constexpr Color kSoftGreen = palette::kFeltGreen;
inline constexpr Color kGrey = palette::kGrey;

// ---- Timers --------------------------------------------------------------------------

// How much of the move is left, 1 at its start, below 0 once its deadline
// has passed; none when the move has no length.
std::optional<float> turn_timer_ratio(const CurrentMove& move, std::int64_t now_ms);

struct BidCountdown {
    float fraction = 0;   // of the timeout left
    std::string seconds;  // whole seconds left, "12"
    std::string font;     // grows as time runs out
};
// The bid window's bar; none once the deadline has passed or without a timeout.
std::optional<BidCountdown> bid_countdown(std::int64_t found_at, std::int64_t timeout_ms, std::int64_t now_ms);

// ---- Bids ----------------------------------------------------------------------------

inline constexpr std::int64_t kBidAmounts[] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
// The first amounts of the list a player with `gold` can bid.
std::span<const std::int64_t> affordable_bids(std::int64_t gold);

// ---- Profiles and chat ----------------------------------------------------------------

// round(wins / games x 100), or 100 for a player who has lost nothing.
std::int64_t win_rate(const common::model::PlayerPublicProfile& profile);

struct ChatNames {
    std::string local = "Player";
    std::string other = "Unknown";
    std::string local_id;  // empty until both profiles are known
};
ChatNames chat_names(const table::Table& table);
// What a chat line shows: a server line alone, a player's with their name.
std::string chat_line(const common::protocol::ChatMessage& message, const ChatNames& names);

// ---- Round table and outcome -------------------------------------------------------------

struct ResultCell {
    std::string text;  // "[12] Win"
    Color color;
};
// The cell of one round for the player `row_id`.
ResultCell round_cell(const common::model::GameResult& result, const std::string& row_id);

struct Outcome {
    std::string title;
    Color color;
    bool won = false;
};
// The final window's title: a draw without a winner, a win when the winner
// is `local_id`, a loss otherwise.
Outcome match_outcome(const std::optional<common::model::PlayerPublicProfile>& winner,
                      const std::optional<std::string>& local_id);

// "+15" or "-7".
std::string rating_change_text(std::int64_t change);

}  // namespace client::scene::pvp
