// The market's lots and what moves with them: the good into escrow when a
// lot is listed, to the buyer (and the gold to the seller) when it is bought,
// back to the seller when it expires. Each is one transaction.
//
// A buy closes its lot with a conditional update (`... WHERE state =
// 'active'`), so of two buyers of one lot exactly one gets it, even with
// several servers sharing one database.
//
// The house (`house_id`) is a seller without an account: its goods are
// made, not taken from an inventory, and what it earns leaves the game.
#pragma once

#include "model/collections.h"
#include "model/enums.h"
#include "store/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::store {

using common::model::MarketEntry;
using common::model::MarketSort;
using common::model::SortDirection;

struct NewLot {
    std::string seller;
    std::string seller_name;
    MarketEntry entry;
    uint64_t q = 0;
    std::string good_name;  // as players see it; pages sort and search by it
    int64_t price = 0;
    int64_t listed_at = 0;  // epoch milliseconds, as every time in the store
    int64_t expires = 0;
};

struct Lot {
    int64_t id = 0;
    std::string seller;
    std::string seller_name;
    MarketEntry entry;
    uint64_t q = 0;
    std::string good_name;
    int64_t price = 0;
    int64_t expires = 0;
};

enum class ListOutcome { Listed, NoGood, TooManyLots };
struct ListResult {
    ListOutcome outcome = ListOutcome::NoGood;
    int64_t lot_id = 0;
};

struct BuyRequest {
    int64_t lot_id = 0;
    std::string_view seller;  // the seller the buyer saw on the lot
    std::string_view buyer;
    int64_t fee_percent = 0;  // of the price, rounded down, kept from the seller
    int64_t gold_cap = 0;     // nobody's gold grows past this
    int64_t now = 0;
};

enum class BuyOutcome { Bought, NoGood, OwnLot, NoGold, NoSeller };
struct BuyResult {
    BuyOutcome outcome = BuyOutcome::NoGood;
    Lot lot;
    int64_t buyer_gold = 0;
    int64_t seller_earned = 0;  // the price less the fee
};

struct NameSearch {
    std::string part;                // case-folded text the good's name contains
    std::vector<std::string> goods;  // the case-folded names containing it, when known
};

struct PageQuery {
    MarketSort sort = MarketSort::NoSort;
    SortDirection dir = SortDirection::Desc;
    uint64_t offset = 0;
    uint64_t limit = 0;
    std::optional<NameSearch> search;
};

// Lower-case ASCII: what names are compared and searched by.
std::string fold_name(std::string_view text);

class MarketStore {
  public:
    MarketStore(Database& db, std::string house_id) : db_(db), house_(std::move(house_id)) {}

    // Takes the good from the seller's inventory (cards from the backpack)
    // into a new lot, unless the seller already has `max_active` lots open.
    ListResult list_lot(const NewLot& lot, uint64_t max_active);
    // Lots whose goods are taken from nobody (the house's stock), in one
    // transaction; their ids in order.
    std::vector<int64_t> list_house_lots(const std::vector<NewLot>& lots);

    BuyResult buy(const BuyRequest& request);

    // Active lots in the order asked: newest (by id), price, good name or
    // seller name, ties by lot id in the same direction.
    std::vector<Lot> page(const PageQuery& query);
    uint64_t active_lots(std::string_view seller);
    // Counts the active lots anew, in case the kept count strayed (a file
    // edited by hand).
    void recount_active();

    // Closes up to `limit` lots whose time is up at `now` and gives their
    // goods back to their sellers; the lots closed.
    std::vector<Lot> expire_due(int64_t now, size_t limit);

  private:
    Database& db_;
    std::string house_;
};

}  // namespace server::store
