// The game's content: card types, craft items, the starter kit of a new
// player and the pool of round abilities, read from the JSON files of the
// assets directory.
//
//   catalogue.json        {"cards": [Card...], "items": [CraftItem...],
//                          "starter": {"gold": N, "deck": [[ty, rarity, count]...],
//                                      "backpack": [[ty, rarity, count]...],
//                                      "items": [[item_ty, count]...]}}
//   round_abilities.json  [RoundAbility...]
//
// Cards, items and abilities are in the shared JSON form (form/json_form.h).
#pragma once

#include "model/card.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace server::content {

using common::model::Card;
using common::model::CraftItem;
using common::model::Rarity;
using common::model::RoundAbility;

// A deck holds exactly this many cards.
inline constexpr uint64_t kDeckSize = 32;

using CardCount = std::tuple<std::string, Rarity, uint64_t>;
using ItemCount = std::pair<std::string, uint64_t>;

struct StarterKit {
    int64_t gold = 0;
    std::vector<CardCount> deck;
    std::vector<CardCount> backpack;
    std::vector<ItemCount> items;
};

class Catalogue {
  public:
    std::vector<Card> cards;
    std::vector<CraftItem> items;
    StarterKit starter;
    std::vector<RoundAbility> round_abilities;

    const Card* card(std::string_view ty) const;
    const CraftItem* item(std::string_view ty) const;
    // Rebuilds the lookups after the lists change.
    void index();

  private:
    std::map<std::string, size_t, std::less<>> card_at_;
    std::map<std::string, size_t, std::less<>> item_at_;
};

// Reads both files; throws ContentError naming the file and the entry that
// does not read, or listing every reference that does not resolve.
Catalogue load_catalogue(const std::filesystem::path& catalogue_file,
                         const std::filesystem::path& round_abilities_file);

// What is wrong with a catalogue, one text per problem; empty when sound.
std::vector<std::string> check_catalogue(const Catalogue& catalogue);

}  // namespace server::content
