/*
 * Collects one frame's mouse, key and GUI state into a TurnInput, and supplies the table geometry
 * a turn is played on: the drop-zone band, card rectangles, a hit test that undoes a card's
 * rotation, and the hero's resting point. It also recomputes both sides' scores from their rows.
 * Scores are crossed: each side's attack sum is reduced by the other side's debuff sum.
 */
#include "scene/pvp/turn_input.h"

#include <cmath>

#include "card/card_face.h"
#include "raylib.h"
#include "render/renderer.h"
#include "scene/pvp/pvp_state.h"

namespace client::scene::pvp {

namespace {

constexpr float kDegrees = 0.017453292f;  // radians per degree
constexpr float kColumnRight = 268.0f;    // the information column and its margin
constexpr float kRowCentreShift = 100.0f;
constexpr float kHeroMargin = 32.0f;
constexpr float kHeroRise = 300.0f;

}  // namespace

TurnInput TurnInput::read(const renderer::RlBackend& rl) {
    const Vector2 mouse = GetMousePosition();
    const Point window{static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())};
    TurnInput input;
    input.mouse = {mouse.x, mouse.y};
    input.screen = rl.screen;
    input.left_pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    input.left_down = IsMouseButtonDown(MOUSE_BUTTON_LEFT);
    input.left_released = IsMouseButtonReleased(MOUSE_BUTTON_LEFT);
    input.space_pressed = IsKeyPressed(KEY_SPACE);
    input.double_click = rl.double_click;
    input.gui_hover = rl.hover;
    input.gui_layer = rl.gui_layer;
    // Also true when the renderer's stored size and raylib's current size give different strings,
    // so a stale stored size counts as a resize even without raylib's flag.
    input.resized = IsWindowResized() || renderer::to_string(rl.screen) != renderer::to_string(window);
    return input;
}

Rect drop_zone(Point screen) {
    const float w = screen.x - kColumnRight;
    const float h = screen.y / 4;
    // The band is centred 100 right of the screen centre, so its left edge is always 268/2 − 100 =
    // 34... e.g. 1280x720 gives w 1012, h 180 and a rect at (234, 270); the left edge stays at 234
    // for any width and the right edge sits 34 short of the screen edge.
    return {screen.x / 2 + kRowCentreShift - w / 2, screen.y / 2 - h / 2, w, h};
}

Rect card_rect(Point centre, float scale) {
    const float w = card::kFaceWidth * scale;
    const float h = card::kFaceHeight * scale;
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

// Comparisons are strict, so rectangles that only share an edge do not overlap.
bool overlaps(Rect a, Rect b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

bool hits_card(const card::RenderCard& card, Point at) {
    // Faces are drawn turned about their centre, so the mouse is turned back about it.
    const Point d = at - card.position;
    const float c = std::cos(-card.rotation * kDegrees);
    const float s = std::sin(-card.rotation * kDegrees);
    // Rotates the offset by minus the card's angle; e.g. rotation 90 with d (10, 0) gives c 0, s
    // −1 and local (0, −10).
    const Point local{c * d.x - s * d.y, s * d.x + c * d.y};
    const float half_w = card::kFaceWidth * card.scale / 2;
    const float half_h = card::kFaceHeight * card.scale / 2;
    // Bounds are inclusive, so a point exactly on an edge hits.
    return local.x >= -half_w && local.x <= half_w && local.y >= -half_h && local.y <= half_h;
}

// E.g. a 1280x720 screen and a width of 200 give (1048, 420).
Point hero_default_pos(Point screen, float width) { return {screen.x - width - kHeroMargin, screen.y - kHeroRise}; }

RowSums row_sums(const table::ClientCardCollection& row) {
    RowSums sums;
    for (const card::RenderCard& card : row) {
        sums.attack = saturating_add(sums.attack, card.card.get_quality_attack());
        sums.debuff = saturating_add(sums.debuff, card.card.get_quality_debuff());
    }
    return sums;
}

void update_scores(table::Table& table) {
    const RowSums local = row_sums(table.local().row);
    const RowSums opponent = row_sums(table.opponent().row);
    // E.g. local attack 10 against an opponent debuff of 3 gives a local score of 7.
    table.local().score = saturating_sub(local.attack, opponent.debuff);
    table.opponent().score = saturating_sub(opponent.attack, local.debuff);
}

}  // namespace client::scene::pvp
