// Containers and player-level records: the keyed card collection of tables
// and hands, the counted stock of an inventory, item stacks, profiles, market
// goods and the assets bundle. Field order is wire order.
#pragma once

#include "model/card.h"
#include "model/secret.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace common::model {

// Cards keyed by id, with a list derived from the map for walking in order.
template <class T> struct CardCollection {
    std::map<Id, T> map;
    std::vector<T> vec;
    BW_RECORD(CardCollection, map, vec)

    // Stores a copy under `id` (replacing) and appends `item` to the list.
    void add(const Id& id, T item) {
        map.insert_or_assign(id, item);
        vec.push_back(std::move(item));
    }

    // Removes the first card of that type and rarity in map order.
    bool remove_by_type(std::string_view ty, Rarity rarity) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            const Card& c = card_of(it->second);
            if (c.ty == ty && c.rarity == rarity) {
                map.erase(it);
                rebuild();
                return true;
            }
        }
        return false;
    }

    void rebuild() {
        vec.clear();
        vec.reserve(map.size());
        for (const auto& [id, item] : map) vec.push_back(item);
    }

    struct Group {
        T first;
        std::vector<Id> ids;
        uint64_t count = 0;
    };
    // One group per (type, rarity), in map order of their first member.
    std::map<std::pair<std::string, Rarity>, Group> group() const {
        std::map<std::pair<std::string, Rarity>, Group> groups;
        for (const auto& [id, item] : map) {
            const Card& c = card_of(item);
            auto [it, fresh] = groups.try_emplace({c.ty, c.rarity}, Group{item, {}, 0});
            it->second.ids.push_back(id);
            it->second.count += 1;
        }
        return groups;
    }

  private:
    // The on-screen card types wrap a Card: a card() accessor or a `card` field.
    static const Card& card_of(const T& item) {
        if constexpr (std::is_same_v<T, Card>)
            return item;
        else if constexpr (requires { item.card(); })
            return item.card();
        else
            return item.card;
    }
};

// Counted card stock: (type, rarity) → count.
struct InventoryCardCollection {
    std::map<std::pair<std::string, Rarity>, uint64_t> cards;
    BW_TUPLE(InventoryCardCollection, cards)

    uint64_t total() const;
    uint64_t count(std::string_view ty, Rarity r) const;
    void add(std::string_view ty, Rarity r, uint64_t n);
    // Removes up to n; returns how many were removed.
    uint64_t remove(std::string_view ty, Rarity r, uint64_t n);
};

struct CraftItemStack {
    CraftItem item;
    uint64_t num = 0;
    BW_RECORD(CraftItemStack, item, num)
};

// Crafting items in order of arrival, plus the quantity held per type.
struct CraftItemCollection {
    std::vector<CraftItemStack> vec;
    std::map<std::string, uint64_t> map;
    BW_RECORD(CraftItemCollection, vec, map)

    // Merges into the first stack of the same type (tier and recipe ignored).
    void add(CraftItemStack stack);
    // Subtracts each count from the first stack of its type, drops empty
    // stacks and rebuilds the per-type quantities.
    void remove(const std::vector<std::pair<std::string, uint64_t>>& items);
    uint64_t quantity(std::string_view ty) const;
};

struct IdCollection {
    std::vector<Id> ids;
    BW_TUPLE(IdCollection, ids)
};

struct PlayerInventory {
    Id id;
    InventoryCardCollection deck;
    InventoryCardCollection cards;
    CraftItemCollection items;
    bool is_fresh = false;
    int64_t updated = 0;
    BW_RECORD(PlayerInventory, id, deck, cards, items, is_fresh, updated)
    void debug(std::string& out) const;  // indented JSON
};

struct PlayerPublicProfile {
    Id id;
    std::string name;
    int64_t rating = 0;
    uint64_t games = 0;
    uint64_t wins = 0;
    uint64_t loses = 0;
    BW_RECORD(PlayerPublicProfile, id, name, rating, games, wins, loses)
};

struct PlayerProfile {
    Id id;
    int64_t gold = 0;
    int64_t last_poor_bonus = 0;
    bool is_fresh = false;
    PlayerPublicProfile public_;
    Secret key;
    static constexpr std::string_view record_name = "PlayerProfile";
    static constexpr reflect::Shape record_shape = reflect::Shape::Named;
    static constexpr size_t field_total = 6;
    template <class Self, class Fn> static constexpr void for_each_field_impl(Self& self, Fn& fn) {
        fn("id", self.id);
        fn("gold", self.gold);
        fn("last_poor_bonus", self.last_poor_bonus);
        fn("is_fresh", self.is_fresh);
        fn("public", self.public_);
        fn("key", self.key);
    }
    bool operator==(const PlayerProfile&) const = default;
};

namespace market_entry {
struct Card {
    std::string ty;
    Rarity rarity = Rarity::Normal;
    BW_TUPLE(Card, ty, rarity)
};
struct Item {
    std::string ty;
    BW_TUPLE(Item, ty)
};
}  // namespace market_entry
BW_VARIANT(MarketEntry, market_entry::Card, market_entry::Item);

struct Translations {
    std::map<std::string, std::string> texts;
    BW_TUPLE(Translations, texts)
};

struct AssetsFile {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> textures;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> sounds;
    std::map<GuiLang, Translations> translations;
    BW_RECORD(AssetsFile, textures, sounds, translations)
};

}  // namespace common::model
