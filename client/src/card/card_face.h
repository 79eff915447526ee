#pragma once

// Card faces: every card the client shows is drawn from one picture of its
// face, composed once per (card type, rarity) on a 256 x 392 canvas and kept in
// the renderer's texture map under "_card_<texture name>_<rarity>". Nothing
// else of the card enters the key, so every copy of a type and rarity shares
// the face the first composition made (with or without family icons).
//
//   card::render_card(rl, table_card);          // composes the face on first use
//   card::compose_faces(rl, wall);              // a frame's missing faces, drawn together
//   card::render_card_back(rl, x, y, 0.25f, 0);
//
// Everything here runs on the render thread, with the renderer it is given.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "card/render_card.h"
#include "model/enums.h"
#include "raylib.h"

namespace client::renderer {
class RlBackend;
}

namespace client::card {

// The face is designed at this size; a card of scale s covers 256s x 392s.
inline constexpr float kFaceWidth = 256.0f;
inline constexpr float kFaceHeight = 392.0f;

inline constexpr Color kInk{43, 42, 40, 255};           // captions, number shadows, icon frames
inline constexpr Color kAttackGreen{14, 150, 34, 255};  // attack number
inline constexpr Color kDebuffRed{212, 21, 59, 255};    // debuff number
inline constexpr Color kCardShadow{0, 0, 0, 96};        // drop shadow

// "_card_" + texture name + "_" + rarity text, e.g. "_card_fire_dragon_epic".
std::string face_key(std::string_view tex_name, common::model::Rarity rarity);
std::string face_key(const RenderCard& card);

// Composes the face of the card's (type, rarity) and stores it, replacing an
// earlier face of that key. A missing art, "border" or "kind_*" texture ends
// the process (Texture ... not found).
void create_card_texture(renderer::RlBackend& rl, const RenderCard& card);

// Composes the faces these cards lack, as the first of each key drawn in this
// order would: one frame's faces are all laid out before any is given its
// mipmaps, so the driver draws them together instead of one at a time.
void compose_faces(renderer::RlBackend& rl, std::span<const RenderCard> cards);

// Draws the card at its position, rotation and scale: drop shadow, face
// (through "select", "fade" or its own shader), then its live attack and
// debuff numbers. Composes the face first when the cache lacks it.
void render_card(renderer::RlBackend& rl, const RenderCard& card);

// The back of a card centred on (x, y), turned about its top-left corner.
void render_card_back(renderer::RlBackend& rl, float x, float y, float scale, float rotation);

// ---- Layout, apart from drawing ---------------------------------------------------

// The four corner colours of the face's ground, in DrawRectangleGradientEx's
// parameter order.
struct FaceGradient {
    Color top_left, bottom_left, top_right, bottom_right;
};
FaceGradient face_gradient(const common::model::Card& card);

// Top of the index-th of `count` family icons on the face.
float kind_icon_top(std::size_t count, std::size_t index);

// Where one live number of a card on screen is written.
struct NumberBox {
    Point position;  // top-left of the unrotated box
    Point size;
    std::string font;  // "play-N"
    std::string text;  // signed decimal
};
struct CardNumbers {
    NumberBox attack;
    NumberBox debuff;
};
CardNumbers card_numbers(const RenderCard& card);

}  // namespace client::card
