// Accounts, profiles and inventories in SQLite. Every change is one
// transaction, so a crash leaves either all of it or none of it.
#pragma once

#include "model/enums.h"
#include "store/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::store {

using common::model::Rarity;

struct CardStock {
    std::string ty;
    Rarity rarity = Rarity::Normal;
    uint64_t count = 0;
    bool operator==(const CardStock&) const = default;
};

struct ItemStock {
    std::string ty;
    uint64_t count = 0;
    bool operator==(const ItemStock&) const = default;
};

struct Account {
    std::string id;
    std::string name;
    std::string key_hash;
    int64_t created = 0;
};

struct ProfileRow {
    std::string id;
    std::string name;
    int64_t gold = 0;
    int64_t rating = 0;
    uint64_t games = 0;
    uint64_t wins = 0;
    uint64_t loses = 0;
    int64_t last_poor_bonus = 0;
    int64_t inventory_updated = 0;
};

struct InventoryRows {
    std::vector<CardStock> deck;
    std::vector<CardStock> backpack;
    std::vector<ItemStock> items;  // in order of arrival
    int64_t updated = 0;
};

struct NewAccount {
    std::string id;
    std::string name;
    std::string key_hash;
    int64_t now = 0;
    int64_t gold = 0;
    int64_t rating = 0;
    std::vector<CardStock> deck;
    std::vector<CardStock> backpack;
    std::vector<ItemStock> items;
};

struct LeaderRow {
    std::string name;
    int64_t rating = 0;
};

enum class CreateOutcome { Created, IdTaken, NameTaken };

class PlayerStore {
  public:
    // Over a database whose schema is up to date (store.h).
    explicit PlayerStore(Database& db) : db_(db) {}

    std::optional<Account> find_account(std::string_view id);
    bool name_taken(std::string_view name);
    // The account, its profile and its starting inventory, all or nothing.
    CreateOutcome create_account(const NewAccount& account);

    std::optional<ProfileRow> profile(std::string_view id);
    InventoryRows inventory(std::string_view id);

    // Adds cards to the backpack; false when the player does not exist.
    bool add_to_backpack(std::string_view id, const std::vector<CardStock>& cards, int64_t now);
    // Adds gold, saturating at `cap`; the new amount, or nothing when the
    // player does not exist.
    std::optional<int64_t> add_gold(std::string_view id, int64_t amount, int64_t cap);

    // Highest rating first; ties by name.
    std::vector<LeaderRow> leaders(size_t limit);
    uint64_t account_count();

  private:
    Database& db_;
};

}  // namespace server::store
