/*
 * Builds a bot's identity from its level: its id string, display name, fixed rating, public
 * profile and bid. Each level switch ends with a return for values outside the four levels, which
 * falls back to the Normal figure.
 */
#include "bots/profile.h"

#include "duel/rules.h"

#include <algorithm>
#include <string>

namespace server::bots {

namespace {

// The tilde is outside the characters player ids may hold, so is_bot_id can tell bots from
// accounts by this prefix alone.
constexpr std::string_view kBotIdPrefix = "~bot-";

std::string_view level_word(Rarity level) {
    switch (level) {
    case Rarity::Normal: return "normal";
    case Rarity::Rare: return "rare";
    case Rarity::Epic: return "epic";
    case Rarity::Legendary: return "legendary";
    }
    return "normal";
}

}  // namespace

Id bot_id(Rarity level, uint64_t serial) {
    // For example, Rare with serial 3 gives "~bot-rare-3".
    return Id{std::string(kBotIdPrefix) + std::string(level_word(level)) + "-" + std::to_string(serial)};
}

bool is_bot_id(const Id& id) { return id.text.starts_with(kBotIdPrefix); }

std::string_view bot_name(Rarity level) {
    switch (level) {
    case Rarity::Normal: return "Novice Duellist";
    case Rarity::Rare: return "Seasoned Duellist";
    case Rarity::Epic: return "Veteran Duellist";
    case Rarity::Legendary: return "Grandmaster Duellist";
    }
    return "Novice Duellist";
}

int64_t bot_rating(Rarity level) {
    switch (level) {
    case Rarity::Normal: return 800;
    case Rarity::Rare: return 1000;
    case Rarity::Epic: return 1200;
    case Rarity::Legendary: return 1500;
    }
    return 800;
}

PlayerPublicProfile bot_profile(Rarity level, const Id& id) {
    PlayerPublicProfile profile;
    profile.id = id;
    profile.name = std::string(bot_name(level));
    profile.rating = bot_rating(level);
    return profile;
}

int64_t bot_bid(Rarity level, std::optional<int64_t> opponent_gold) {
    int64_t wanted = 10;
    switch (level) {
    case Rarity::Normal: wanted = 10; break;
    case Rarity::Rare: wanted = 50; break;
    case Rarity::Epic: wanted = 200; break;
    case Rarity::Legendary: wanted = 1000; break;
    }
    // Against another bot, no gold is given and the level's figure is bid uncapped.
    if (!opponent_gold) return wanted;
    const int64_t cap = std::min(wanted, *opponent_gold);
    // Starting from the first listed bid covers an opponent who holds less than any bid. The loop
    // then keeps the last listed bid at or below the cap. For example, Epic wants 200 and an
    // opponent holding 120 caps it at 120.
    int64_t bid = duel::kValidBids.front();
    for (int64_t valid : duel::kValidBids)
        if (valid <= cap) bid = valid;
    return bid;
}

}  // namespace server::bots
