#pragma once

// Where the showroom puts things, apart from drawing them: the card list of
// each tier, the sections with their headings and card slots, and the
// rarity and recipe squares above every card. Pure functions of the
// catalogue, the screen width and the mouse, so they are tested without a
// window.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "card/render_card.h"
#include "model/card.h"
#include "model/enums.h"
#include "render/geometry.h"

namespace client::scene::wiki {

using renderer::Point;
using renderer::Rect;

// One card of the showroom and the rarity the viewer picked for it.
struct ShowroomEntry {
    card::RenderCard card;
    common::model::Rarity chosen = common::model::Rarity::Normal;
};

using TierMap = std::map<std::int16_t, std::vector<ShowroomEntry>>;

// Every listed card but the penalty, grouped by tier, each tier sorted by
// display name (byte order, ties kept in catalogue order). Each card gets a
// fresh random Id.
TierMap showroom_tiers(const std::vector<common::model::Card>& catalogue);

// ---- Sections ------------------------------------------------------------------------

inline constexpr float kShowroomHeight = 9500;  // the scroll panel's usual content height
inline constexpr float kSlotStep = 272;         // between slot centres of a row
inline constexpr float kRowStep = 456;          // between card rows
inline constexpr float kFirstSlotX = 192;

struct ShowroomSection {
    float heading_y = 0;
    std::vector<Point> slots;  // card centres, in list order
    int rows = 1;
};

struct ShowroomLayout {
    std::vector<ShowroomSection> sections;  // one per tier, in the order given
    float end_y = 0;                        // the heading line after the last tier
};

// Sections for tiers of `counts` cards, the first heading at `top`.
ShowroomLayout showroom_layout(float screen_w, float top, const std::vector<std::size_t>& counts);

// The page's height: the usual one, or more when the title, its description
// (`description_height` tall) and a bottom margin would not fit below `end_y`.
float showroom_height(float end_y, float description_height);

// ---- The squares above a card --------------------------------------------------------

inline constexpr float kSquare = 32;

// The square of `rarity` above the card centred on `centre`.
Rect rarity_square(Point centre, common::model::Rarity rarity);
// The hammer square, right after the rarity squares.
Rect recipe_square(Point centre);
// The rarity whose square is under the mouse, if any. Squares own their left
// and top edges, so a point on a shared edge belongs to one square only.
std::optional<common::model::Rarity> rarity_square_at(Point centre, Point mouse);
bool over_square(Rect square, Point mouse);

}  // namespace client::scene::wiki
