// Who a bot is at the table: its id, its public profile and its bid. A bot's
// id holds a character that player ids cannot (they are 3-32 of A-Z a-z 0-9
// . - _), so no account can ever be mistaken for a bot or take a bot's place.
#pragma once

#include "model/collections.h"
#include "model/enums.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace server::bots {

using common::model::Id;
using common::model::PlayerPublicProfile;
using common::model::Rarity;

// "~bot-<level>-<serial>", e.g. "~bot-epic-17". The caller's serial makes it
// unique: a per-server counter keeps two bots of one match (or of any two
// matches) apart.
Id bot_id(Rarity level, uint64_t serial);
bool is_bot_id(const Id& id);

// The name players see, e.g. "Novice Duellist".
std::string_view bot_name(Rarity level);
// Fixed by level; the Elo change of a player against a bot uses it.
int64_t bot_rating(Rarity level);
PlayerPublicProfile bot_profile(Rarity level, const Id& id);

// What a bot of that level bids: 10, 50, 200 or 1000, but never more than
// the human opponent holds (the largest listed bid within their gold; the
// lowest bid when they cannot even pay that). Against another bot: no cap.
int64_t bot_bid(Rarity level, std::optional<int64_t> opponent_gold);

}  // namespace server::bots
