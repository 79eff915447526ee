#pragma once

// What the match screen knows about the match on display: the table, whose
// move it is, the bank, the rounds, the chat, and the bits of the outcome.
// The server is the only authority; this is its mirror, changed only by the
// server's packets (pvp_events.cpp) and the player's own input (pvp_turn.cpp).
//
// Times of the match are milliseconds since the Unix epoch, kept as 64-bit
// integers: a 32-bit float holding 1.7e12 is exact only to about two minutes,
// so every timer subtracts the integers first and divides afterwards.

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "anim/animation.h"
#include "model/card.h"
#include "model/collections.h"
#include "model/enums.h"
#include "protocol/packet.h"
#include "render/geometry.h"
#include "table/table.h"

namespace client::scene::pvp {

using renderer::Point;

enum class GamePhase : std::uint8_t { GameBidPhase = 0, GameInProgress = 1, GameFinished = 2 };

// Whose turn it is and until when.
struct CurrentMove {
    std::string pid;              // the player to move
    std::int64_t move_end = 0;    // deadline, epoch ms, as received
    std::int64_t started_at = 0;  // epoch ms, when the move arrived

    void update(const common::protocol::GameNextTurnMessage& turn, std::int64_t now_ms);
};

// A coin flying into the bank when the match starts.
struct Coin {
    anim::Animation animation;
    Point position;  // top-left corner of its picture
    bool done = false;
};

inline constexpr std::size_t kChatLimit = 500;

struct MatchState {
    table::Table table;
    CurrentMove current_move;
    std::vector<common::model::GameResult> round_results;  // one per round ended, in order
    std::deque<common::protocol::ChatMessage> chat;        // newest last, at most kChatLimit
    std::optional<std::string> game_id;
    std::optional<common::model::PlayerPublicProfile> winner;
    std::optional<std::vector<common::model::CraftItemStack>> items;  // won
    std::optional<common::model::RoundAbility> round_ability;
    std::int64_t bank = 0;
    std::int64_t bid_timeout_ms = 0;  // the bid window's countdown
    std::int64_t bid = 0;             // the local bid; 0 until placed
    std::int64_t rating_change = 0;
    std::int64_t reward = 0;    // gold won
    std::int64_t found_at = 0;  // epoch ms
    std::uint32_t round = 0;
    std::optional<std::int64_t> round_started_at;  // epoch ms
    bool enemy_bid_placed = false;
    bool show_round_ability = true;
    bool show_round_results = false;
    GamePhase phase = GamePhase::GameBidPhase;
    bool dragging = false;  // a local hand card is held by the mouse

    // The local player's id on the table, once known.
    const std::optional<std::string>& local_id() const { return table.local().owner_id; }
    // The local id is set and it is that player's move.
    bool my_turn() const { return local_id() && *local_id() == current_move.pid; }
};

// The numbers a server sends are not trusted to stay small: sums saturate.
inline std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
inline std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace client::scene::pvp
