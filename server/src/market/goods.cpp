#include "market/goods.h"

namespace server::market {

namespace entry = common::model::market_entry;

bool is_card(const common::model::MarketEntry& e) { return std::holds_alternative<entry::Card>(e.base()); }

std::optional<std::string> good_name(const content::Catalogue& catalogue, const common::model::MarketEntry& e) {
    if (const auto* card = std::get_if<entry::Card>(&e.base())) {
        const auto* known = catalogue.card(card->ty);
        if (!known) return std::nullopt;
        return known->get_name();
    }
    const auto& item = std::get<entry::Item>(e.base());
    if (!catalogue.item(item.ty)) return std::nullopt;
    return item.ty;
}

bool is_tradable(const content::Catalogue& catalogue, const common::model::MarketEntry& e) {
    if (const auto* card = std::get_if<entry::Card>(&e.base())) {
        const auto* known = catalogue.card(card->ty);
        return known && known->listed && known->ty != common::model::PENALTY_CARD_TYPE;
    }
    return catalogue.item(std::get<entry::Item>(e.base()).ty) != nullptr;
}

} // namespace server::market
