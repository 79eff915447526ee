// What matches change in the store: the stakes taken when a bank forms, and
// a finished match's gold, rating, counts and items. Each is one
// transaction; a match's stakes stay recorded until its result replaces
// them, so the stakes of matches a stop cut short can go back at the next
// start.
#pragma once

#include "store/database.h"
#include "store/player_store.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server::store {

struct Stake {
    std::string pid;
    int64_t amount = 0;
};

struct TakenStake {
    int64_t amount = 0;  // what was taken: the stake, or less when the player had less
    int64_t gold = 0;    // what the player has left
};

struct MatchResult {
    std::string pid;
    int64_t gold = 0;           // paid out: the bank, the stake back, or nothing
    int64_t rating_change = 0;  // the rating never drops below 0
    bool won = false;
    bool lost = false;  // neither: a draw
    std::vector<ItemStock> items;
};

struct ReturnedStake {
    std::string match;
    std::string pid;
    int64_t amount = 0;
};

class MatchStore {
  public:
    explicit MatchStore(Database& db) : db_(db) {}

    // Takes each player's stake and records it against the match.
    std::vector<TakenStake> take_stakes(std::string_view match, const std::vector<Stake>& stakes, int64_t now);
    // Pays, rates and counts each player of a finished match, adds their
    // items, and forgets the match's stakes.
    void record_result(std::string_view match, const std::vector<MatchResult>& results, int64_t now, int64_t gold_cap);
    // Gives back every stake still recorded.
    std::vector<ReturnedStake> return_stakes(int64_t gold_cap);

  private:
    Database& db_;
};

}  // namespace server::store
