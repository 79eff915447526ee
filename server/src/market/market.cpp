/*
 * Connects the catalogue to the market store. sell checks a request and lists a lot. buy parses
 * the lot id from the wire and hands the whole purchase to one store call. page turns a filter
 * into a store query, matching searches against good names that are folded once at construction.
 * upkeep closes expired lots in bounded batches, hands back the players' ones and tops up the
 * house merchant's lots. Lot ids travel as decimal strings and times are in milliseconds. rng_ and
 * the house lots are guarded by house_mu_ during restocking.
 */
#include "market/market.h"

#include "market/goods.h"
#include "market/house.h"
#include "market/market_rules.h"

#include <fmt/format.h>

#include <charconv>

namespace server::market {

namespace {

constexpr int64_t kHourMs = 3'600'000;
// Lots closed per expiry transaction: bounded, so a large backlog never
// holds the store for long.
constexpr size_t kExpiryBatch = 500;

// Only the too-many-lots and own-lot refusals pass tell as true.
Refused general(std::string why, bool tell = false) { return {MarketError::GeneralError, std::move(why), tell}; }

// Strips spaces, tabs, CR and LF from both ends; text that is all whitespace becomes empty.
std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string lot_wire_id(int64_t lot_id) { return std::to_string(lot_id); }

// Accepts only the form lot_wire_id produces: a positive decimal with no leading zero. At most 18
// digits always fits an int64_t. '-5' parses but is rejected by id <= 0, and '007' and '0' fail
// the leading-zero test.
std::optional<int64_t> parse_lot_id(std::string_view text) {
    if (text.empty() || text.size() > 18 || text.front() == '0') return std::nullopt;
    int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

Market::Market(const content::Catalogue& catalogue, store::MarketStore& store, MarketConfig config)
    : catalogue_(catalogue), good_names_(folded_good_names(catalogue)), store_(store), config_(std::move(config)),
      rng_(std::random_device{}()) {
    // Called once, before this Market makes any other store call.
    store_.recount_active();
}

SellOutcome Market::sell(const Seller& seller, const common::protocol::SellRequestMessage& r) {
    // Checks run from the cheapest up. Passing is_tradable also means the catalogue knows the
    // type, so good_name below has a value.
    if (r.price < kMinPrice || r.price > kMaxPrice) return general(fmt::format("price {} out of range", r.price));
    if (!is_listing_interval(r.interval_hours))
        return general(fmt::format("{} hours is no listing time", r.interval_hours));
    if (r.q == 0) return general("a lot of nothing");
    if (!is_tradable(catalogue_, r.entry)) return general("not a good the market trades");
    if (is_card(r.entry) && r.q != 1) return general(fmt::format("{} cards in one lot", r.q));

    int64_t now = now_ms();
    store::NewLot lot{seller.pid,
                      seller.name,
                      r.entry,
                      r.q,
                      *good_name(catalogue_, r.entry),
                      r.price,
                      now,
                      now + static_cast<int64_t>(r.interval_hours) * kHourMs};
    // One store call both checks the seller still holds the good and applies the per-seller lot
    // limit.
    auto listed = store_.list_lot(lot, kMaxLotsPerSeller);
    switch (listed.outcome) {
    case store::ListOutcome::Listed: return Listed{listed.lot_id};
    case store::ListOutcome::NoGood: return Refused{MarketError::NoGood, "the good is not held", false};
    case store::ListOutcome::TooManyLots: break;
    }
    return general(fmt::format("You have {} lots on the market already", kMaxLotsPerSeller), true);
}

BuyOutcome Market::buy(const std::string& buyer, const std::string& seller_id, const std::string& lot_id) {
    auto id = parse_lot_id(lot_id);
    if (!id) return Refused{MarketError::NoGood, "no such lot", false};
    // The fee percent and the buyer's gold cap go into the store's single purchase transaction.
    auto r = store_.buy({*id, seller_id, buyer, kFeePercent, config_.gold_cap, now_ms()});
    switch (r.outcome) {
    case store::BuyOutcome::Bought: {
        // Marks purchases from the house merchant for the caller.
        bool house = r.lot.seller == kHouseId;
        return Bought{std::move(r.lot), r.buyer_gold, r.seller_earned, house};
    }
    case store::BuyOutcome::NoGood: return Refused{MarketError::NoGood, "the lot is gone", false};
    case store::BuyOutcome::OwnLot: return general("You cannot buy your own lot", true);
    case store::BuyOutcome::NoGold: return Refused{MarketError::NoGold, "not enough gold", false};
    case store::BuyOutcome::NoSeller: break;
    }
    return Refused{MarketError::NoSeller, "the seller is not the lot's", false};
}

std::vector<common::protocol::MarketLot> Market::page(const common::protocol::MarketFilter& filter) {
    // Pages at or beyond kMaxPage are empty; otherwise the offset is page × kPageSize.
    if (filter.page >= kMaxPage) return {};
    store::PageQuery q{filter.sort, filter.dir, filter.page * kPageSize, kPageSize, std::nullopt};
    if (filter.search) {
        std::string text = trimmed(*filter.search);
        if (text.size() > kMaxSearchBytes) return {};
        if (!text.empty()) {
            // The folded text is matched as a substring of each folded good name, and the store
            // gets the full names that match. A text matching no good returns an empty page
            // without querying the store.
            store::NameSearch search{store::fold_name(text), {}};
            for (const auto& name : good_names_)
                if (name.find(search.part) != std::string::npos) search.goods.push_back(name);
            if (search.goods.empty()) return {};  // no good is called that
            q.search = std::move(search);
        }
    }
    std::vector<common::protocol::MarketLot> out;
    for (auto& lot : store_.page(q)) {
        common::protocol::MarketLot m;
        m.id = common::model::Id::of(lot_wire_id(lot.id));
        m.entry = std::move(lot.entry);
        m.price = lot.price;
        m.q = lot.q;
        m.seller = std::move(lot.seller_name);
        m.seller_id = common::model::Id::of(lot.seller);
        // Sends the expiry in whole seconds, with negative values clamped to 0.
        m.extra = static_cast<uint64_t>(std::max<int64_t>(lot.expires / 1000, 0));
        out.push_back(std::move(m));
    }
    return out;
}

Market::Upkeep Market::upkeep() {
    int64_t now = now_ms();
    Upkeep done{now, {}};
    auto& returned = done.returned;
    // Repeats until a batch comes back short. A backlog of 1,200 due lots takes batches of 500,
    // 500 and 200. House lots are closed but not handed back.
    for (;;) {
        auto closed = store_.expire_due(now, kExpiryBatch);
        for (auto& lot : closed)
            if (lot.seller != kHouseId) returned.push_back(std::move(lot));
        if (closed.size() < kExpiryBatch) break;
    }
    // Restocking after expiry replaces house lots that expired in this same pass.
    restock_house(now);
    return done;
}

void Market::restock_house(int64_t now) {
    // A house_lots of 0 turns the house merchant off.
    if (config_.house_lots == 0) return;
    // The lock spans the active count and the listing, so two restocks cannot both fill the same
    // shortfall.
    std::lock_guard lock(house_mu_);
    std::vector<store::NewLot> lots;
    // Tops up to house_lots: with 20 wanted and 17 open, three goods are drawn.
    for (uint64_t open = store_.active_lots(kHouseId); open < config_.house_lots; ++open) {
        auto good = pick_house_good(catalogue_, rng_);
        if (!good) break;
        lots.push_back({std::string(kHouseId), std::string(kHouseName), good->entry, good->q,
                        *good_name(catalogue_, good->entry), good->price, now,
                        now + static_cast<int64_t>(kHouseListingHours) * kHourMs});
    }
    // The new house lots are listed together in one store call.
    if (!lots.empty()) store_.list_house_lots(lots);
}

}  // namespace server::market
