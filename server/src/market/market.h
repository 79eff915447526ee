// The market as players meet it: listing a good, buying a lot, pages of
// lots, and the upkeep that expires lots and keeps the house stocked. The
// checks here are the server's; nothing a client says is taken on trust.
#pragma once

#include "content/catalogue.h"
#include "model/enums.h"
#include "protocol/packet.h"
#include "store/market_store.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace server::market {

using common::model::MarketError;

struct MarketConfig {
    std::function<int64_t()> clock_ms;  // epoch milliseconds
    uint64_t house_lots = 30;           // the house keeps this many on offer; 0: no house
    int64_t gold_cap = 0;               // no seller's gold grows past this
};

struct Seller {
    std::string pid;
    std::string name;
};

struct Listed {
    int64_t lot_id = 0;
};
struct Refused {
    MarketError error = MarketError::GeneralError;
    std::string why;  // for the log, and for the player when `tell`
    bool tell = false;
};
using SellOutcome = std::variant<Listed, Refused>;

struct Bought {
    store::Lot lot;
    int64_t buyer_gold = 0;
    int64_t seller_earned = 0;
    bool from_house = false;
};
using BuyOutcome = std::variant<Bought, Refused>;

class Market {
  public:
    Market(const content::Catalogue& catalogue, store::MarketStore& store, MarketConfig config);

    SellOutcome sell(const Seller& seller, const common::protocol::SellRequestMessage& request);
    BuyOutcome buy(const std::string& buyer, const std::string& seller_id, const std::string& lot_id);
    std::vector<common::protocol::MarketLot> page(const common::protocol::MarketFilter& filter);

    struct Upkeep {
        int64_t at = 0;                    // the time it ran at
        std::vector<store::Lot> returned;  // players' lots whose goods went back
    };
    // Returns the goods of lots whose time is up to their sellers and
    // restocks the house.
    Upkeep upkeep();

    int64_t now_ms() const { return config_.clock_ms(); }

  private:
    void restock_house(int64_t now);

    const content::Catalogue& catalogue_;
    const std::vector<std::string> good_names_;  // folded
    store::MarketStore& store_;
    MarketConfig config_;
    std::mutex house_mu_;  // one restock at a time
    std::mt19937_64 rng_;  // under house_mu_
};

// The wire id of a lot, and back; nothing for text that is not one.
std::string lot_wire_id(int64_t lot_id);
std::optional<int64_t> parse_lot_id(std::string_view text);

}  // namespace server::market
