#pragma once

// The client's working copy of the player's inventory: the deck and the
// backpack as cards on screen, the crafting items, and what the inventory
// screen has picked up or is flying in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "anim/animation.h"
#include "card/render_card.h"
#include "model/collections.h"
#include "render/geometry.h"

namespace client::app {

template <class T>
struct FlyIn {
    T what;
    renderer::Point start;
    anim::Animation animation;
};

struct PlayerLocalInventory {
    static constexpr std::size_t kDeckSize = 32;

    // The inventory record's own fields, as received.
    common::model::Id id;
    bool is_fresh = false;
    std::int64_t updated = 0;

    std::string name;  // the player's public name
    common::model::CardCollection<card::RenderCard> deck;
    common::model::CardCollection<card::RenderCard> backpack;
    common::model::CraftItemCollection items;

    // What the inventory screen shows and holds; reset by every new inventory.
    std::optional<std::string> selection;  // Id text of the picked card or item type
    std::optional<FlyIn<card::RenderCard>> new_card;
    std::optional<FlyIn<card::RenderCraftItem>> new_item;
    std::array<std::uint8_t, 4> view_flags{0, 0, 1, 1};

    bool deck_is_valid() const { return deck.map.size() == kDeckSize; }
    // The grouped views of the inventory screen, made again from the collections.
    void regroup_cards() {}
};

}  // namespace client::app
