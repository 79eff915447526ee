/*
 * Runs the showroom scene. update leaves on Escape and fills tiers_ once, from the first frame
 * that has a catalogue. render measures the description and lays out one section per tier, then
 * draws everything inside a scroll panel: headings, each entry with its rarity squares and recipe
 * hammer, and a closing band with the title and description. tiers_mutex_ guards tiers_ between
 * the two calls. Entries keep the viewer's chosen rarity, and dress copies that choice into the
 * card before it is drawn or its face is composed.
 */
#include "scene/wiki.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "card/card_face.h"
#include "raylib.h"
#include "render/color.h"
#include "render/gui.h"
#include "render/palette.h"
#include "render/renderer.h"
#include "table/wooden_table.h"

namespace client::scene::wiki {

namespace {

using common::model::Rarity;

constexpr Color kFelt = palette::kFeltGreen;  // shows wherever the wood does not reach
constexpr Color kInk = palette::kInk;
constexpr Color kBand = palette::kShadow;
// Backdrop of the hammer square while the mouse is not on it.
constexpr Color kRecipeIdle{0, 0, 0, 196};
// Speed and radius of the wander given to idle showroom cards around their slot.
constexpr float kWanderSpeed = 2.0f;
constexpr float kWanderRadius = 5.0f;
constexpr float kTextLeft = 64;
constexpr float kFirstHeading = 64;
constexpr float kTitleToText = 64;
// The recipe tooltip opens up and to the right of the hammer, clear of the card.
constexpr Point kTooltipOffset{100, -100};

// Shared by the Escape key and the back button; it only changes the global state kind.
void to_main_menu(app::App& app) {
    app.alter_state([](app::GlobalState& global) { global.state = AppStateKind::MainMenu; });
}

void draw_square_outline(Rect square) {
    // Draws a fixed 28x28 outline inset by 2 from the square's top-left, whatever the square's
    // size.
    DrawRectangleRoundedLinesEx({square.x + 2, square.y + 2, 28, 28}, 4.0f / 28.0f, 5, 2.0f, WHITE);
}

// Each entry shows its card in the chosen rarity, with its families.
card::RenderCard& dress(ShowroomEntry& entry) {
    // Mutates the entry's own card, so its face key and drawing follow the chosen rarity.
    entry.card.card.rarity = entry.chosen;
    entry.card.show_kinds = true;
    return entry.card;
}

}  // namespace

void WikiScene::update(float /*dt*/) {
    auto app = container_->get<app::App>();
    if (IsKeyPressed(KEY_ESCAPE)) to_main_menu(*app);
    // Returns before taking the lock while no catalogue exists; the empty check below means tiers_
    // is built only once and later choices survive.
    if (!app->has_cards()) return;
    std::lock_guard lock(tiers_mutex_);
    if (tiers_.empty()) tiers_ = showroom_tiers(app->cards());
}

void WikiScene::render() {
    auto app = container_->get<app::App>();
    auto& rl = renderer::rl();
    const float width = rl.screen.x;
    const float height = rl.screen.y;

    std::lock_guard lock(tiers_mutex_);
    std::vector<std::size_t> counts;
    // Counts follow tiers_' iteration order, and the drawing loop below walks layout.sections in
    // the same order, so section i belongs to the i-th tier.
    for (const auto& [tier, entries] : tiers_) counts.push_back(entries.size());
    const ShowroomLayout layout = showroom_layout(width, kFirstHeading, counts);
    // The description keeps the cards' right margin, and the page grows past its
    // usual height when a large catalogue would push the description off its end.
    const std::string description = rl.trans("wiki.desc");
    const float text_width = width - 2 * kTextLeft;
    // Measured before the panel exists so the page height can include it; only the returned height
    // is used here, and the text is drawn near the end.
    const float description_height = rl.render_text_auto("play-40", description, true, {kTextLeft, 0}, text_width);
    const float page_height = showroom_height(layout.end_y, description_height);

    const renderer::ScrollPanelResult page =
        renderer::gui_render_scroll_panel(kShowroomPanel, {}, {0, 0, width, height}, {0, 0, width - 12, page_height});
    const Point scroll = page.scroll;
    // Clips all page drawing to the panel's view until end_scissor_mode at the bottom.
    rl.begin_scissor_mode(page.view);
    ClearBackground(kFelt);
    table::render_wooden_table(rl);

    const renderer::GuiEntity back = renderer::gui_big_button_no_border(rl.gui_layer, rl.trans("back"));
    // Offset by the scroll, so the back button scrolls with the page.
    if (renderer::gui_render_entity(back, false, false, scroll.x + 64, scroll.y, 70).clicked()) {
        to_main_menu(*app);
    }

    const Vector2 pointer = GetMousePosition();
    const Point mouse{pointer.x, pointer.y};
    const bool pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    const float dt = GetFrameTime();
    // Called while render already holds tiers_mutex_, which this method relies on when it reads
    // tiers_.
    compose_missing_faces();
    auto section = layout.sections.begin();
    for (auto& [tier, entries] : tiers_) {
        const std::string heading = fmt::format("{} | {} cards", rl.trans(fmt::format("t{}", tier)), entries.size());
        rl.render_text("play-50", heading, kInk, {kTextLeft, section->heading_y + scroll.y});
        for (std::size_t i = 0; i < entries.size(); ++i) {
            render_entry(entries[i], section->slots[i] + Point{0, scroll.y}, mouse, pressed, dt);
        }
        ++section;
    }

    const float end_y = layout.end_y + scroll.y;
    // The band starts 32 above the title and runs to the page's end.
    DrawRectangleRec({0, end_y - 32, width, page_height - end_y}, kBand);
    rl.render_text("play-50", rl.trans("wiki.title"), WHITE, {kTextLeft, end_y});
    rl.render_text_auto("play-40", description, false, {kTextLeft, end_y + kTitleToText}, text_width);
    rl.end_scissor_mode();
}

void WikiScene::compose_missing_faces() const {
    auto& rl = renderer::rl();
    std::vector<card::RenderCard> missing;
    for (const auto& [tier, entries] : tiers_) {
        for (const ShowroomEntry& entry : entries) {
            if (rl.textures.contains(card::face_key(entry.card.tex_name, entry.chosen))) continue;
            // The method is const and dress needs a mutable entry, so a copy is dressed instead.
            ShowroomEntry copy = entry;
            missing.push_back(dress(copy));
        }
    }
    // All missing faces are composed in one call; the list may be empty.
    card::compose_faces(rl, missing);
}

void WikiScene::render_entry(ShowroomEntry& entry, Point slot, Point mouse, bool pressed, float dt) {
    auto& rl = renderer::rl();
    card::RenderCard& shown = dress(entry);
    shown.scale = 1.0f;
    shown.position = slot;
    // Hover uses the slot's unrotated full-size rectangle, not the card's wandering position.
    const Rect bounds{slot.x - card::kFaceWidth / 2, slot.y - card::kFaceHeight / 2, card::kFaceWidth,
                      card::kFaceHeight};
    shown.hovered = renderer::contains(bounds, mouse);
    // Starts the wander only from Idle, so a running wander is not restarted each frame.
    if (shown.animation.is<anim::motion::Idle>()) {
        shown.animation = anim::motion::Wander{false, {}, kWanderSpeed, kWanderRadius, slot};
    }

    for (const Rarity rarity : common::model::kAllRarities) {
        const Rect square = rarity_square(slot, rarity);
        DrawRectangleRounded(square.to_rectangle(), 0.125f, 5, color::rarity_color(rarity));
        const bool under = over_square(square, mouse);
        if (under || rarity == entry.chosen) draw_square_outline(square);
        if (under) {
            rl.cursor_kind = 1;
            // dress already ran this frame, so a new choice shows on the card from the next frame.
            if (pressed) entry.chosen = rarity;
        }
    }

    if (shown.card.recipe) {
        const Rect square = recipe_square(slot);
        if (over_square(square, mouse)) {
            rl.cursor_kind = 1;
            DrawRectangleRec(square.to_rectangle(), WHITE);
            // Places the recipe tooltip relative to the square's top-left corner.
            rl.hovered_item = renderer::HoveredItem{shown.card, Point{square.x, square.y} + kTooltipOffset};
        } else {
            DrawRectangleRec(square.to_rectangle(), kRecipeIdle);
        }
        rl.render_tex(rl.get_static_tex("hammer"), square, {0, 0}, false, 0);
    }

    // Ticked after the squares are drawn; the squares stay at the slot while the card moves.
    shown.animation.tick(shown.position, shown.rotation, shown.scale, dt);
    card::render_card(rl, shown);
}

}  // namespace client::scene::wiki
