/*
 * Pure geometry for the duel table. scale_band picks four scales by width thresholds, and
 * way_from_location maps each location alternative to an anchor pose. row_slots lays cards side by
 * side, hand_slots spreads them along a circular arc described by fan_of, and sort_local_hand
 * orders the local hand. LayoutView::current, the Void anchor and showcase_point read renderer
 * state or randomness; the other functions depend only on their arguments.
 */
#include "table/table_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "card/card_face.h"
#include "raylib.h"
#include "render/renderer.h"

namespace client::table {

namespace {

namespace location = common::model::location;
using common::model::Location;

constexpr float kPi = std::numbers::pi_v<float>;
// Rows are centred right of the middle: the information column takes the left.
constexpr float kRowCentreShift = 100.0f;
constexpr float kRowSideMargin = 268.0f;
constexpr float kRowGap = 10.0f;
constexpr float kDeckMargin = 32.0f;
constexpr float kShowcaseRadius = 64.0f;

struct Fan {
    Point centre;
    float radius = 0;
    float half_spread = 0;  // radians
    float base = 0;         // radians
    float scale = 0;
};

Fan fan_of(Point screen, bool top) {
    const ScaleBand band = scale_band(screen.x);
    // Each fan's centre lies far off screen, so only the edge of its arc shows. The arc is centred
    // on base + π/4, which gives π/2 for the top fan: the middle card sits at y = -800 + 1000 =
    // 200 with rotation 180.
    if (top) return {{screen.x / 2, -800.0f}, 1000.0f, (screen.x / 10000.0f) * kPi / 4, kPi / 4, band.opponent_hand};
    // For the local fan, base + π/4 is -π/2, so the middle card sits at screen.y + 1200 - 1400 =
    // screen.y - 200 with rotation 0. At width 1920 the half spread is 0.384 × π/4 ≈ 0.30 rad.
    return {{screen.x / 2, screen.y + 1200.0f}, 1400.0f, (screen.x / 5000.0f) * kPi / 4, -3 * kPi / 4, band.local_hand};
}

}  // namespace

LayoutView LayoutView::current() {
    const Vector2 mouse = GetMousePosition();
    return {renderer::rl().screen, {mouse.x, mouse.y}};
}

ScaleBand scale_band(float width) {
    // The bands are chosen by width only: 2000 and up, 1500 and up, 800 and up, else the smallest.
    if (width >= 2000) return {0.6f, 0.65f, 0.35f, 0.78f};
    if (width >= 1500) return {0.5f, 0.55f, 0.3f, 0.66f};
    if (width >= 800) return {0.4f, 0.45f, 0.25f, 0.54f};
    return {0.35f, 0.35f, 0.2f, 0.42f};
}

bool is_local_owner(const std::optional<std::string>& local_id, const common::model::Id& owner) {
    // An unset local id never matches, so every owner then counts as the opponent.
    return local_id && *local_id == owner.text;
}

anim::Way way_from_location(const std::optional<std::string>& local_id, const Location& where, const LayoutView& view) {
    const float w = view.screen.x;
    const float h = view.screen.y;
    const float k = deck_scale(w);
    const ScaleBand band = scale_band(w);
    return std::visit(
        [&](const auto& zone) -> anim::Way {
            using Z = std::decay_t<decltype(zone)>;
            if constexpr (std::is_same_v<Z, location::Deck>) {
                if (is_local_owner(local_id, zone.player)) {
                    // Example at 1920 × 1080: k = 0.25, so the local deck sits at (1920 - 32 - 32,
                    // 1080 - 32 - 49) = (1856, 999). The opponent's deck would sit at (323, 81).
                    return {w - kDeckMargin - 128 * k, h - kDeckMargin - 196 * k, 0, k};
                }
                return {291 + 128 * k, kDeckMargin + 196 * k, 0, k};
            } else if constexpr (std::is_same_v<Z, location::Hand>) {
                if (is_local_owner(local_id, zone.player)) return {w / 2, h, 0, band.local_hand};
                return {w / 2, 0, 0, band.opponent_hand};
            } else if constexpr (std::is_same_v<Z, location::Row>) {
                // A row anchor is the screen centre shifted 100 px down for the local row or up
                // for the opponent's.
                const float y = is_local_owner(local_id, zone.player) ? h / 2 + 100 : h / 2 - 100;
                return {w / 2, y, 0, band.card};
            } else if constexpr (std::is_same_v<Z, location::Void>) {
                // A new random point on screen is drawn on every call, so two void anchors differ.
                const Point at = renderer::Rect{0, 0, w, h}.get_random_point();
                return {at.x, at.y, 0, 1.0f};
            } else {
                // This branch takes Mouse and any other alternative not matched above.
                return {view.mouse.x, view.mouse.y, 0, band.mouse};
            }
        },
        where.base());
}

std::vector<anim::Way> row_slots(Point screen, std::size_t n, bool top) {
    std::vector<anim::Way> slots;
    // With no cards there are no slots, which keeps the division below from ever seeing a count of
    // 0.
    if (n == 0) return slots;
    const float count = static_cast<float>(n);
    const float s = scale_band(screen.x).card;
    const float w = card::kFaceWidth * s;
    const float h = card::kFaceHeight * s;
    const float available = (screen.x - kRowSideMargin) - kRowGap * count - w / 2;
    // A crowded row closes up rather than running off the table.
    const float step = w * count > available ? available / count : w;
    // The block starts half the steps plus 5 px per card left of W/2 + 100.
    const float first_left = (screen.x / 2 + kRowCentreShift) - 5 * count - count * step / 2;
    // The opponent's card centre is h/2 + 5 above the middle line, so its bottom edge is 5 px
    // above it. The local card's top edge is 5 px below.
    const float y = top ? screen.y / 2 - h - 5 + h / 2 : screen.y / 2 + 5 + h / 2;
    slots.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Slot centres are half a card width right of each left edge, spaced step + 10 apart.
        slots.push_back({first_left + static_cast<float>(i) * (step + kRowGap) + w / 2, y, 0, s});
    }
    return slots;
}

std::vector<anim::Way> hand_slots(Point screen, std::size_t n, bool top) {
    std::vector<anim::Way> slots;
    const Fan fan = fan_of(screen, top);
    slots.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A lone card gets t = 0.5, the middle of the arc, so it stands upright. n = 0 yields no
        // slots.
        const float t = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        const float angle = fan.base + (kPi / 4 - fan.half_spread) + 2 * fan.half_spread * t;
        slots.push_back({fan.centre.x + fan.radius * std::cos(angle), fan.centre.y + fan.radius * std::sin(angle),
                         angle * 180 / kPi + 90, fan.scale});
    }
    return slots;
}

Point showcase_point(Point screen) {
    // The point is random within 64 px of (0.75 W, 0.75 H), so it differs on each call.
    return renderer::random_in_circle(0.75f * screen.x, 0.75f * screen.y, kShowcaseRadius);
}

void sort_local_hand(std::vector<card::RenderCard>& hand) {
    // Fewer than two cards leave the hand unchanged.
    if (hand.size() < 2) return;
    std::stable_sort(hand.begin(), hand.end(), [](const card::RenderCard& a, const card::RenderCard& b) {
        // Cards with a lower hover level come first; names only break ties between equal levels.
        if (a.hover_level != b.hover_level) return a.hover_level < b.hover_level;
        return a.name < b.name;  // std::string compares bytes as unsigned
    });
}

}  // namespace client::table
