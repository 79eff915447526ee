/*
 * Answers the market's questions about goods from the catalogue. A market entry's base is tested
 * as a card; anything else is taken as an item. is_tradable and folded_good_names apply the same
 * rule: listed cards other than the penalty card, and every catalogue item. So the names a search
 * can match are exactly the goods that can be listed. A card's name is its display name, and an
 * item's name is its type.
 */
#include "market/goods.h"

#include "store/market_store.h"

#include <algorithm>

namespace server::market {

namespace entry = common::model::market_entry;

bool is_card(const common::model::MarketEntry& e) { return std::holds_alternative<entry::Card>(e.base()); }

std::optional<std::string> good_name(const content::Catalogue& catalogue, const common::model::MarketEntry& e) {
    if (const auto* card = std::get_if<entry::Card>(&e.base())) {
        const auto* known = catalogue.card(card->ty);
        if (!known) return std::nullopt;
        return known->get_name();
    }
    // std::get throws if the base is neither a card nor an item.
    const auto& item = std::get<entry::Item>(e.base());
    if (!catalogue.item(item.ty)) return std::nullopt;
    return item.ty;
}

bool is_tradable(const content::Catalogue& catalogue, const common::model::MarketEntry& e) {
    if (const auto* card = std::get_if<entry::Card>(&e.base())) {
        const auto* known = catalogue.card(card->ty);
        // A card type the catalogue does not know is never tradable.
        return known && known->listed && known->ty != common::model::kPenaltyCardType;
    }
    return catalogue.item(std::get<entry::Item>(e.base()).ty) != nullptr;
}

std::vector<std::string> folded_good_names(const content::Catalogue& catalogue) {
    std::vector<std::string> names;
    for (const auto& card : catalogue.cards)
        if (card.listed && card.ty != common::model::kPenaltyCardType)
            names.push_back(store::fold_name(card.get_name()));
    for (const auto& item : catalogue.items) names.push_back(store::fold_name(item.ty));
    std::sort(names.begin(), names.end());
    // std::unique works only on sorted input; after the sort, goods whose folded names coincide
    // appear once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace server::market
