#pragma once

// A card on screen and a crafting item on screen. Every screen that shows a
// card (table, inventory, market, showroom, main menu) holds RenderCards;
// how one is drawn is in card/card_face.h.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "anim/animation.h"
#include "model/card.h"
#include "model/enums.h"
#include "render/geometry.h"
#include "render/shaders.h"

namespace client::card {

using renderer::Point;

// A catalogue shader and the uniforms it is drawn with.
struct CardShader {
    std::string name;
    renderer::ShaderUniforms uniforms;
};

struct RenderCard {
    // A card made to compose faces only, never found on the table.
    static constexpr std::string_view kDummyId = "dummy";

    // Idle at (0, 0), scale 0.5, with a shadow, visible, created now.
    RenderCard(common::model::Card card, std::string id, std::string tex_name, std::string name);
    // From the card alone: its texture and display names derived from it.
    static RenderCard of(const common::model::Card& card, std::string id);

    // Sets the pending move (replacing an earlier one) and returns a copy.
    RenderCard transition(common::model::Location from, common::model::Location to);
    // Attaches a motion by the chaining rule of anim::attach_motion: the card
    // jumps to the start pose, then flies to `target` in `duration` seconds
    // after any flight it is on (or runs `explicit_motion` instead).
    void recalculate_animation(const anim::Way& target, std::optional<anim::Animation> explicit_motion,
                               Point start_position, std::pair<float, float> start_rotation_scale, float duration);
    // The arrival codes, once the motion has ended (anim::run_arrival_actions).
    bool run_arrival_actions();
    // Advances the motion by dt and takes its pose.
    void tick_animation(float dt);

    std::optional<common::model::Location> destination;  // pending move target, consumed by the table layout
    std::optional<common::model::Location> origin;       // pending move source
    std::string id;                                      // the card's Id text
    std::string tex_name;                                // names the art texture and the face
    std::string name;                                    // printed on the face
    common::model::Card card;
    std::vector<std::uint8_t> arrival_actions;
    std::optional<CardShader> shader;  // drawn through it when present
    anim::Animation animation;
    Point position;  // centre on screen
    std::chrono::system_clock::time_point created;
    float rotation = 0;  // degrees, clockwise on screen
    float scale = 0.5f;
    bool hovered = false;          // drawn with "select"
    bool shadow = true;            // drop shadow under the card
    bool dragged = false;          // held by the mouse
    bool show_kinds = false;       // the face is composed with the family icons
    bool leaving = false;          // sent off screen by the main menu
    bool faded = false;            // drawn with "fade"
    std::uint8_t visible = 1;      // 0: the owner does not draw it
    std::uint8_t hover_level = 1;  // 1 normal, 2 under the mouse
};

// A crafting item on screen.
struct RenderCraftItem {
    RenderCraftItem(common::model::CraftItem item, std::uint64_t count);

    common::model::CraftItem item;
    std::string tex_name;  // "item_" + the type in snake case
    std::string name;      // the type in title case
    std::uint64_t count = 0;
};

}  // namespace client::card
