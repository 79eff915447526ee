// What a match hands to the service after each input: the packets for each
// player, in order, already filtered so that no packet names the Card of a
// card its recipient may not see, and the events the service acts on (the
// stakes to take, the end with its result).
#pragma once

#include "duel/state.h"
#include "protocol/packet.h"

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace server::duel {

using common::protocol::GameMutation;
using common::protocol::Packet;

enum class EndReason : uint8_t {
    Rounds,     // played out: a player reached two round points, or three rounds ended
    Surrender,  // the loser sent GameSurrender
    TimeOuts,   // the loser let the clock run out Rules::timeouts_to_lose times
    NoGold,     // a human could not pay the lowest bid: a draw before the start, nothing changes
    Away,       // the loser was away longer than Rules::away_ms_to_lose in total
};

struct Outcome {
    std::optional<Seat> winner;  // none: a draw
    EndReason reason = EndReason::Rounds;
    std::array<uint8_t, 2> round_points{};
    int64_t stake = 0;              // what each human paid when the bank formed (0 if it never formed)
    int64_t bank = 0;               // the final bank, MultiplyBank included
    std::array<int64_t, 2> gold{};  // what each player receives: the bank to the winner, the stake back on a draw
    GameResult result;              // as GameFinished carries it
};

namespace event {
// The bids are over: take `stake` from each human, then send OnUpdatePlayerProfile.
struct BankFormed {
    int64_t stake = 0;
    int64_t bank = 0;
};
// GameFinished is the last packet of each player's list: fill its rating_change
// and items (fill_rewards), pay Outcome::gold and store everything.
struct Finished {
    Outcome outcome;
};
}  // namespace event
using Event = std::variant<event::BankFormed, event::Finished>;

struct Output {
    std::array<std::vector<Packet>, 2> packets;  // by Seat, in sending order
    std::vector<Event> events;

    bool empty() const { return packets[0].empty() && packets[1].empty() && events.empty(); }
};

// Puts the service's share into a seat's GameFinished (the last one in its list).
// Returns false when the list holds none.
bool fill_rewards(Output& out, Seat seat, int64_t rating_change, std::vector<common::model::CraftItemStack> items);

}  // namespace server::duel
