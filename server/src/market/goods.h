// What the market may trade and what players call it.
#pragma once

#include "content/catalogue.h"
#include "model/collections.h"

#include <optional>
#include <string>
#include <vector>

namespace server::market {

// The name the client shows for a good: a card's display name, an item's
// type. Nothing for a type the catalogue does not have.
std::optional<std::string> good_name(const content::Catalogue& catalogue, const common::model::MarketEntry& entry);

// Listed card types (never the penalty card) and every item type.
bool is_tradable(const content::Catalogue& catalogue, const common::model::MarketEntry& entry);

bool is_card(const common::model::MarketEntry& entry);

// The names of every good the market trades, case-folded, sorted, once each.
std::vector<std::string> folded_good_names(const content::Catalogue& catalogue);

}  // namespace server::market
