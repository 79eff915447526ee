// The row-level changes every inventory operation is made of: cards in a
// place, item stacks, gold and the inventory's change stamp. Each runs inside
// the caller's transaction, with the database lock held, so an operation made
// of several of them is still all or nothing.
#pragma once

#include "model/enums.h"
#include "store/database.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace server::store {

using common::model::Rarity;

// Where an owned card lies.
enum class Place { Deck, Backpack };

namespace rows {

std::string_view place_column(Place place);
std::string_view rarity_column(Rarity rarity);
std::optional<Rarity> parse_rarity(std::string_view text);
// Counts beyond what a column holds are clamped; nobody owns 2^63 of anything.
int64_t as_count(uint64_t n);

// Takes `n` cards of that type and rarity from `place`; false (and nothing
// taken) when fewer are there.
bool take_cards(Database& db, std::string_view pid, Place place, std::string_view ty, Rarity rarity, uint64_t n);
void put_cards(Database& db, std::string_view pid, Place place, std::string_view ty, Rarity rarity, uint64_t n);
uint64_t count_cards(Database& db, std::string_view pid, Place place);
uint64_t count_cards(Database& db, std::string_view pid, Place place, std::string_view ty, Rarity rarity);

// Takes `n` items of a type; false (and nothing taken) when fewer are held.
bool take_items(Database& db, std::string_view pid, std::string_view ty, uint64_t n);
// A type the player does not hold starts a new stack after the others.
void put_items(Database& db, std::string_view pid, std::string_view ty, uint64_t n);

// Stamps the inventory as changed at `now`; false when there is no such player.
bool touch_inventory(Database& db, std::string_view pid, int64_t now);

// Takes `amount` gold when the player has that much: the gold left, or
// nothing (and nothing taken).
std::optional<int64_t> pay_gold(Database& db, std::string_view pid, int64_t amount);
// Adds gold, saturating at `cap`: the new amount, or nothing when there is no such player.
std::optional<int64_t> credit_gold(Database& db, std::string_view pid, int64_t amount, int64_t cap);

}  // namespace rows
}  // namespace server::store
