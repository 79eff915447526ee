#pragma once

// The client's working copy of the player's inventory: the deck and the
// backpack as cards on screen, the crafting items, and what the inventory
// screens have picked up, grouped or are flying in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "anim/animation.h"
#include "app/inventory_sort.h"
#include "card/render_card.h"
#include "model/collections.h"
#include "render/geometry.h"

namespace client::app {

template <class T> struct FlyIn {
    T what;
    renderer::Point start;  // where it is now: the animation moves it
    anim::Animation animation;
};

// Something the mouse picked up on an inventory panel: held while the left
// button stays down, released from the frame the button goes up until the
// panel's next frame, which lets it go.
template <class T> struct Held { T what; };
template <class T> struct Released { T what; };
template <class T> using PanelSelection = std::variant<std::monostate, Held<T>, Released<T>>;

template <class T> const T* held(const PanelSelection<T>& selection) {
    const auto* h = std::get_if<Held<T>>(&selection);
    return h ? &h->what : nullptr;
}
template <class T> const T* released(const PanelSelection<T>& selection) {
    const auto* r = std::get_if<Released<T>>(&selection);
    return r ? &r->what : nullptr;
}
template <class T> std::optional<T> selected(const PanelSelection<T>& selection) {
    if (const T* h = held(selection)) return *h;
    if (const T* r = released(selection)) return *r;
    return std::nullopt;
}

// Next frame's selection: a released one is let go, and a held one is
// released when the left button went up this frame.
template <class T> PanelSelection<T> settle_selection(PanelSelection<T> selection, bool left_released) {
    if (std::holds_alternative<Released<T>>(selection)) return std::monostate{};
    if (auto* h = std::get_if<Held<T>>(&selection); h && left_released) return Released<T>{std::move(h->what)};
    return selection;
}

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

    // What the inventory screens show and hold; reset by every new inventory.
    PanelSelection<card::RenderCard> card_selection;       // a backpack card
    PanelSelection<card::RenderCraftItem> item_selection;  // an item stack, with its count
    std::vector<CardGroup> grouped;                        // the backpack as the panel lists it
    std::optional<FlyIn<card::RenderCard>> new_card;
    std::optional<FlyIn<card::RenderCraftItem>> new_item;
    // Byte 0: the backpack's direction (0 largest first, 1 smallest first);
    // byte 2: its sort key (InventorySort). Bytes 1 and 3 are not read.
    std::array<std::uint8_t, 4> view_flags{0, 0, 1, 1};

    bool deck_is_valid() const { return deck.map.size() == kDeckSize; }
    // Groups the backpack again and sorts the groups as the view flags say.
    void regroup_cards();
};

}  // namespace client::app
