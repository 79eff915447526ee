// Who a bot is: ids no account can take, the profile players see, the bid.
#include "bots/profile.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace server::bots {
namespace {

TEST(BotProfile, IdsAreOutsideThePlayerIdRuleAndDistinct) {
    // Player ids are 3 to 32 letters, digits, dots, underscores or hyphens; a bot id must fail
    // this so no account can claim it.
    const std::regex player_id("[A-Za-z0-9._-]{3,32}");
    std::set<Id> seen;
    for (Rarity level : common::model::kAllRarities) {
        // Covers the smallest serials and a large one at every level.
        for (uint64_t serial : {uint64_t{0}, uint64_t{1}, uint64_t{99'999'999'999}}) {
            const Id id = bot_id(level, serial);
            EXPECT_FALSE(std::regex_match(id.text, player_id)) << id.text;
            EXPECT_TRUE(is_bot_id(id)) << id.text;
            // insert reports false for a duplicate, so any two equal ids across levels and serials
            // fail here.
            EXPECT_TRUE(seen.insert(id).second) << id.text;
        }
    }
    // Names that look like a bot, are short, or are plain player names must not be taken for bots.
    for (const char* player : {"bot-epic-1", "sys", "Ann", "_bot"}) EXPECT_FALSE(is_bot_id(Id::of(player))) << player;
}

TEST(BotProfile, NameAndRatingFollowTheLevel) {
    struct Case {
        Rarity level;
        const char* name;
        int64_t rating;
    };
    for (const Case& c :
         {Case{Rarity::Normal, "Novice Duellist", 800}, Case{Rarity::Rare, "Seasoned Duellist", 1000},
          Case{Rarity::Epic, "Veteran Duellist", 1200}, Case{Rarity::Legendary, "Grandmaster Duellist", 1500}}) {
        const Id id = bot_id(c.level, 7);
        const PlayerPublicProfile p = bot_profile(c.level, id);
        EXPECT_EQ(p.id, id);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.rating, c.rating);
        EXPECT_EQ(p.games, 0u);
    }
}

TEST(BotProfile, BidByLevelNeverAboveTheHumansGold) {
    struct Case {
        Rarity level;
        std::optional<int64_t> gold;
        int64_t bid;
    };
    // With no gold the level's own bid applies. With gold, the bid is the largest listed bid not
    // above it (Epic with 150 gold bids 100, Rare with 49 bids 20), but never below 10.
    const Case cases[] = {
        {Rarity::Normal, std::nullopt, 10},
        {Rarity::Rare, std::nullopt, 50},
        {Rarity::Epic, std::nullopt, 200},
        {Rarity::Legendary, std::nullopt, 1000},
        {Rarity::Legendary, 1000, 1000},
        {Rarity::Legendary, 999, 500},  // the largest listed bid within the gold
        {Rarity::Legendary, 1'000'000, 1000},
        {Rarity::Epic, 150, 100},
        {Rarity::Rare, 49, 20},
        {Rarity::Rare, 10, 10},
        {Rarity::Normal, 5, 10},  // below the lowest bid the match is called off anyway; the bid stays valid
        {Rarity::Epic, 0, 10},
    };
    // A missing gold shows as -1 in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(bot_bid(c.level, c.gold), c.bid)
            << "level " << static_cast<int>(c.level) << " gold " << c.gold.value_or(-1);
}

}  // namespace
}  // namespace server::bots
