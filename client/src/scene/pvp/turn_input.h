#pragma once

// The few things a match turn is played with, apart from the window: this
// frame's mouse, keys and GUI flags as one value, the drop zone the row is
// played on, and the geometry of grabbing a card.

#include <cstdint>

#include "card/render_card.h"
#include "render/geometry.h"
#include "table/table.h"

namespace client::renderer {
class RlBackend;
}

namespace client::scene::pvp {

using renderer::Point;
using renderer::Rect;

struct TurnInput {
    Point mouse;
    Point screen;               // the renderer's stored window size
    bool left_pressed = false;  // went down this frame
    bool left_down = false;
    bool left_released = false;
    bool space_pressed = false;
    bool double_click = false;   // this frame's press came soon after the previous one
    bool gui_hover = false;      // a GUI element is under the mouse
    std::int32_t gui_layer = 0;  // open modal windows
    bool resized = false;        // the window's size changed

    // From raylib and the renderer, on the render thread.
    static TurnInput read(const renderer::RlBackend& rl);
};

// Where a card or the hero is played: a band across the middle of the table,
// right of the information column.
Rect drop_zone(Point screen);

// The unrotated rectangle of a card at `centre` drawn at `scale`.
Rect card_rect(Point centre, float scale);

// Each rectangle's left and top edges lie strictly left of and above the
// other's right and bottom edges.
bool overlaps(Rect a, Rect b);

// Whether the point lies on the card as drawn: turned about its centre.
bool hits_card(const card::RenderCard& card, Point at);

// The hero's resting place for a card `width` wide.
Point hero_default_pos(Point screen, float width);

// Row sums of one side: what its own row attacks with and debuffs the other side by.
struct RowSums {
    std::int64_t attack = 0;
    std::int64_t debuff = 0;
};
RowSums row_sums(const table::ClientCardCollection& row);

// Sets both sides' scores: own row's attack less the other row's debuff.
void update_scores(table::Table& table);

}  // namespace client::scene::pvp
