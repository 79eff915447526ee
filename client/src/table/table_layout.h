#pragma once

// Where the cards of a duel belong on screen, apart from any card: the card
// scales of the four width bands, the anchor pose of every zone, the slots of
// a row and of a hand fan, and the order of the local hand. Everything reads
// the screen size and the mouse from a LayoutView, so the table lays out
// against whatever the renderer shows at the moment it runs.
//
// Index
//   1. What a layout reads
//   2. Width bands
//   3. Zone anchors
//   4. Row and hand slots
//   5. The local hand's order

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "anim/animation.h"
#include "card/render_card.h"
#include "model/enums.h"
#include "render/geometry.h"

namespace client::table {

using renderer::Point;

// ---- 1. What a layout reads -----------------------------------------------------

struct LayoutView {
    Point screen;  // W x H
    Point mouse;

    // The renderer's stored window size and the mouse, now (render thread).
    static LayoutView current();
};

// ---- 2. Width bands ----------------------------------------------------------------

// The scales that depend on the screen width alone.
struct ScaleBand {
    float card = 0;  // row cards
    float local_hand = 0;
    float opponent_hand = 0;
    float mouse = 0;  // a card held by the cursor
};
ScaleBand scale_band(float width);

// A deck's scale: a deck back is W / 30 wide.
inline float deck_scale(float width) { return width / 7680.0f; }

// ---- 3. Zone anchors ------------------------------------------------------------------

// Whether a location's owner is the local player: exactly their id; an unset
// local id makes every owner the opponent.
bool is_local_owner(const std::optional<std::string>& local_id, const common::model::Id& owner);

// The anchor pose of a zone: a deck's corner, the foot of a hand fan, the
// centre of a row, a random point for the void, the cursor for the mouse.
anim::Way way_from_location(const std::optional<std::string>& local_id, const common::model::Location& location,
                            const LayoutView& view);

// ---- 4. Slots ---------------------------------------------------------------------------

// The n target poses of a row, left to right: side by side with 10 pixels
// between cards, closing up when they would not fit, centred on W/2 + 100;
// the opponent's row (top) just above the middle line, the local one below.
std::vector<anim::Way> row_slots(Point screen, std::size_t n, bool top);

// The n target poses of a hand fan on its arc: below the screen for the local
// hand (top = false), above it for the opponent's, the middle card upright
// (upside down for the opponent).
std::vector<anim::Way> hand_slots(Point screen, std::size_t n, bool top);

// Where a card drawn from the local deck is shown before it joins the fan.
Point showcase_point(Point screen);

// ---- 5. The local hand's order --------------------------------------------------------

// Stable: hover level ascending, then names compared byte by byte.
void sort_local_hand(std::vector<card::RenderCard>& hand);

}  // namespace client::table
