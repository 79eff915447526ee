// The house merchant: a seller the server plays itself, so that a new
// world's market is never empty. It lists cards and items at prices derived
// from the catalogue and restocks as its lots sell or expire.
#pragma once

#include "content/catalogue.h"
#include "model/collections.h"

#include <cstdint>
#include <random>
#include <string_view>

namespace server::market {

// '~' is not allowed in player ids, so no player can ever be the house.
inline constexpr std::string_view kHouseId = "~guild-merchant";
inline constexpr std::string_view kHouseName = "Guild Merchant";
// The house's lots stay on offer this long.
inline constexpr uint64_t kHouseListingHours = 24;

struct HouseGood {
    common::model::MarketEntry entry;
    uint64_t q = 1;
    int64_t price = 0;
};

// Per unit: items by tier; cards by tier and rarity, and never below what
// their recipe's items cost.
int64_t item_price(const content::Catalogue& catalogue, std::string_view ty);
int64_t card_price(const content::Catalogue& catalogue, std::string_view ty, common::model::Rarity rarity);

// A random good for the house to offer: mostly cards (rarer ones less
// often), otherwise a few items. Nothing when the catalogue offers nothing.
std::optional<HouseGood> pick_house_good(const content::Catalogue& catalogue, std::mt19937_64& rng);

}  // namespace server::market
