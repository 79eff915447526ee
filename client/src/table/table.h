#pragma once

// The on-screen model of one duel's cards: for each player a hero, the row
// of played cards, the hand and the deck. The table holds no game rules; the
// match screen tells it which card went where, as the server reports it, and
// then asks it to lay out the zones that changed. Each layout gives every
// card of the zone a motion towards its place (card/render_card.h).
//
//   table.add(Location{location::Hand{me}}, Location{location::Row{me}}, std::move(card));
//   table.reset_smart({Location{location::Hand{me}}, Location{location::Row{me}}});
//
// A card id occurs at most once on the whole table. Runs on the render thread
// under the match screen's state lock.
//
// Index
//   1. TableSide
//   2. Table: ids, cards in and out, layouts

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card/render_card.h"
#include "model/collections.h"
#include "model/enums.h"
#include "table/table_layout.h"

namespace client::table {

// Cards of one zone; list order is slot order.
using ClientCardCollection = std::vector<card::RenderCard>;

// ---- 1. TableSide ---------------------------------------------------------------

struct TableSide {
    std::optional<card::RenderCard> hero;  // placed and drawn by the match screen
    ClientCardCollection row;
    ClientCardCollection hand;
    ClientCardCollection deck;  // cards in, or flying to, the deck
    std::optional<std::string> owner_id;
    std::optional<common::model::PlayerPublicProfile> profile;
    std::int64_t score = 0;
};

// ---- 2. Table ---------------------------------------------------------------------

class Table {
  public:
    // The opponent's side first, the local player's second.
    std::array<TableSide, 2> sides;

    TableSide& opponent() { return sides[0]; }
    TableSide& local() { return sides[1]; }
    const TableSide& opponent() const { return sides[0]; }
    const TableSide& local() const { return sides[1]; }

    // (local id, opponent id).
    std::pair<std::optional<std::string>, std::optional<std::string>> get_ids() const;
    // The side a location's owner names: the local one for exactly the local
    // id, the opponent's for every other id.
    TableSide& side_of(const common::model::Id& owner);

    // Appends a copy of the card, with its pending move set, to the end of the
    // destination zone. The void and the mouse hold no cards: the card is
    // dropped with the error record "Unable add to void".
    void add(common::model::Location origin, common::model::Location destination, card::RenderCard card);
    // Takes the card out of whichever zone holds it.
    std::optional<card::RenderCard> remove(std::string_view id);
    // The zone holding the card; Void when none does.
    common::model::Location get_card_location(std::string_view id) const;

    // Lays out exactly the zones named, in order (twice when named twice).
    void reset_smart(std::vector<common::model::Location> zones);
    void reset_smart(std::vector<common::model::Location> zones, const LayoutView& view);
    void update_row_positions(bool top);
    void update_row_positions(bool top, const LayoutView& view);
    void update_hand_positions(bool top);
    void update_hand_positions(bool top, const LayoutView& view);
    // Every card with a pending move flies to its destination's anchor.
    void update_deck_positions();
    void update_deck_positions(const LayoutView& view);

    // The anchor of a zone as this table's local player sees it.
    anim::Way anchor(const common::model::Location& location, const LayoutView& view) const;
};

}  // namespace client::table
