#include "card/card_face.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "card/card_texts.h"
#include "render/color.h"
#include "render/renderer.h"
#include "rlgl.h"

namespace client::card {

namespace {

using common::model::Card;
using common::model::CardKind;
using common::model::Rarity;
using renderer::Rect;
using renderer::RlBackend;

constexpr Color kBase{241, 234, 214, 255};
constexpr Color kHeroBase{178, 207, 211, 255};
constexpr Color kIconGround{255, 255, 255, 255};

constexpr Rect kFaceArea{8, 8, 240, 376};
constexpr float kFrameRoundness = 16.0f / 240.0f;
constexpr float kFrameThickness = 8.0f;
constexpr Point kNameCentre{128, 20};
constexpr Rect kArtArea{8, 44, 240, 240};
constexpr Rect kBorderArea{8, 284, 240, 8};
constexpr Point kNoEffectAt{16, 310};
constexpr Point kTriggerAt{16, 294};
constexpr Point kDescriptionAt{24, 322};
constexpr float kIconX = 8;
constexpr float kIconSize = 32;
constexpr float kIconPitch = 40;
constexpr float kIconRoundness = 0.25f;
constexpr int kSegments = 5;

constexpr Point kShadowOffset{10, 10};
constexpr float kShadowRadius = 16.0f;

// Each channel through a 32-bit float, truncated into 0..255; opaque.
template <typename F> Color per_channel(Color c, F f) {
    const auto channel = [&](unsigned char v) {
        return static_cast<unsigned char>(std::clamp(std::trunc(f(static_cast<float>(v))), 0.0f, 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), 255};
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void draw_texture(RlBackend& rl, std::string_view name, Rect area) {
    rl.render_tex(rl.get_static_tex(name), area, {0, 0}, false, 0);
}

void draw_effect(RlBackend& rl, const Card& card) {
    const auto effect = card.effect_with_rarity();
    if (!effect) {
        rl.render_text("play-20", "No effect", kInk, kNoEffectAt);
        return;
    }
    // The server always sends a trigger with an effect; without one the
    // description stands alone.
    if (card.trigger) {
        rl.render_text("play-bold-24", fmt::format("{}:", common::model::trigger_caption(*card.trigger)), kInk,
                       kTriggerAt);
    }
    rl.render_text("play-20", effect_description(*effect), kInk, kDescriptionAt);
}

void draw_kind_icons(RlBackend& rl, const Card& card) {
    std::size_t index = 0;
    for (const CardKind kind : card.kinds) {
        const Rect icon{kIconX, kind_icon_top(card.kinds.size(), index++), kIconSize, kIconSize};
        DrawRectangleRounded(icon.to_rectangle(), kIconRoundness, kSegments, kIconGround);
        DrawRectangleRoundedLinesEx(icon.to_rectangle(), kIconRoundness, kSegments, 1.0f, kInk);
        draw_texture(rl, "kind_" + lower(common::model::kind_text(kind)), icon);
    }
}

Point rotated(Point v, float degrees) {
    const float radians = degrees * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// `toward_middle` is +1 for the attack (left corner), -1 for the debuff.
NumberBox number_box(Point anchor, std::int64_t value, std::int64_t bonus, float scale, float toward_middle) {
    if (bonus <= 0) {
        const float side = 50.0f * scale;
        return {anchor - Point{side / 2, side / 2},
                {side, side},
                fmt::format("play-{}", 2 * static_cast<int>(std::ceil(20.0f * scale))),
                fmt::format("{}", value)};
    }
    // A raised number stands out: larger and pulled towards the middle.
    const Point centre = anchor + Point{10.0f * toward_middle, 0};
    return {centre - Point{32.5f, 32.5f},
            {65, 65},
            fmt::format("play-{}", 2 * static_cast<int>(std::ceil(32.5f * scale))),
            fmt::format("{}", value)};
}

void draw_number(RlBackend& rl, const NumberBox& box, float rotation, Color color) {
    if (!rl.has_font(box.font)) return;  // no font at this scale: the number is left out
    rl.render_text_centered_ex(box.font, box.text, box.position + Point{1, 1}, box.size, rotation, kInk);
    rl.render_text_centered_ex(box.font, box.text, box.position, box.size, rotation, color);
}

}  // namespace

std::string face_key(std::string_view tex_name, Rarity rarity) {
    return fmt::format("_card_{}_{}", tex_name, common::model::rarity_text(rarity));
}

std::string face_key(const RenderCard& card) { return face_key(card.tex_name, card.card.rarity); }

FaceGradient face_gradient(const Card& card) {
    const Color base = card.kinds.contains(CardKind::Hero) ? kHeroBase : kBase;
    return {
        per_channel(base, [](float b) { return b * 0.9f; }),
        per_channel(base, [](float b) { return b * 0.85f; }),
        per_channel(base, [](float b) { return b + (255.0f - b) * 0.1f; }),
        per_channel(base, [](float b) { return b + (255.0f - b) * 0.15f; }),
    };
}

float kind_icon_top(std::size_t count, std::size_t index) {
    const float n = static_cast<float>(count);
    return 196.0f - (kIconPitch * n - 1.0f) / 2.0f + kIconPitch * static_cast<float>(index);
}

namespace {

// Lays the card's face out on a canvas of its own and returns the canvas's
// picture, still without mipmaps. The rest of the canvas (framebuffer, depth
// buffer) is released: a render texture unloaded without its colour texture
// keeps that texture.
Texture2D draw_face(RlBackend& rl, const RenderCard& card) {
    if (!rl.card_canvas) {
        rl.card_canvas = LoadRenderTexture(static_cast<int>(kFaceWidth), static_cast<int>(kFaceHeight));
    }
    rl.begin_canvas_mode(*rl.card_canvas);
    ClearBackground({0, 0, 0, 0});

    const FaceGradient ground = face_gradient(card.card);
    DrawRectangleGradientEx(kFaceArea.to_rectangle(), ground.top_left, ground.bottom_left, ground.top_right,
                            ground.bottom_right);
    const Color rarity = color::rarity_color(card.card.rarity);
    DrawRectangleRoundedLinesEx(kFaceArea.to_rectangle(), kFrameRoundness, kSegments, kFrameThickness, rarity);

    const Point name_size = rl.get_text_size(card.name, "play-bold-24");
    rl.render_text("play-bold-24", card.name, rarity, kNameCentre - name_size * 0.5f);

    draw_texture(rl, card.tex_name, kArtArea);
    draw_texture(rl, "border", kBorderArea);
    draw_effect(rl, card.card);
    if (card.show_kinds) draw_kind_icons(rl, card.card);

    rl.end_canvas_mode();

    RenderTexture2D canvas = *rl.card_canvas;
    rl.card_canvas.reset();
    const Texture2D face = canvas.texture;
    canvas.texture.id = 0;
    UnloadRenderTexture(canvas);
    return face;
}

// Gives a drawn face its mipmaps and files it under `key`. A face composed
// again (a new bundle) replaces the old picture, which goes.
void keep_face(RlBackend& rl, const std::string& key, Texture2D face) {
    GenTextureMipmaps(&face);
    SetTextureFilter(face, TEXTURE_FILTER_TRILINEAR);
    rl.card_texture_bytes += static_cast<std::uint64_t>(face.width) * static_cast<std::uint64_t>(face.height) * 4;
    if (const auto replaced = rl.textures.find(key); replaced != rl.textures.end())
        rl.release_texture(replaced->second);
    rl.textures.insert_or_assign(key, face);
}

}  // namespace

void create_card_texture(RlBackend& rl, const RenderCard& card) { keep_face(rl, face_key(card), draw_face(rl, card)); }

void compose_faces(RlBackend& rl, std::span<const RenderCard> cards) {
    // Making mipmaps waits for the face to be drawn; by the first of a group
    // the driver has had the whole group to draw. A group at a time bounds
    // what the driver holds for faces not yet drawn.
    constexpr std::size_t kGroup = 8;
    std::vector<std::pair<std::string, Texture2D>> drawn;
    const auto keep_group = [&] {
        for (const auto& [key, face] : drawn) keep_face(rl, key, face);
        drawn.clear();
    };
    for (const RenderCard& card : cards) {
        std::string key = face_key(card);
        const auto same = [&](const auto& face) { return face.first == key; };
        if (rl.textures.contains(key) || std::ranges::any_of(drawn, same)) continue;
        drawn.emplace_back(std::move(key), draw_face(rl, card));
        if (drawn.size() == kGroup) keep_group();
    }
    keep_group();
}

CardNumbers card_numbers(const RenderCard& card) {
    const float s = card.scale;
    const float w = kFaceWidth * s;
    const float h = kFaceHeight * s;
    // The corners turn with the card; the 8 and 40 px insets do not scale.
    const Point attack_anchor = card.position + rotated({8 + 25 * s - w / 2, 40 + 25 * s - h / 2}, card.rotation);
    const Point debuff_anchor = card.position + rotated({w / 2 - 8 - 25 * s, 40 + 25 * s - h / 2}, card.rotation);
    return {
        number_box(attack_anchor, card.card.get_quality_attack(), card.card.attack_bonus, s, +1),
        number_box(debuff_anchor, card.card.get_quality_debuff(), card.card.debuff_bonus, s, -1),
    };
}

void render_card(RlBackend& rl, const RenderCard& card) {
    auto face = rl.textures.find(face_key(card));
    if (face == rl.textures.end()) {
        create_card_texture(rl, card);
        face = rl.textures.find(face_key(card));
    }
    const Texture2D texture = face->second;

    const float w = kFaceWidth * card.scale;
    const float h = kFaceHeight * card.scale;

    if (card.shadow) {
        // The card's own outline, turned with it, 10 px right and down on screen.
        rlPushMatrix();
        rlTranslatef(card.position.x + kShadowOffset.x, card.position.y + kShadowOffset.y, 0);
        rlRotatef(card.rotation, 0, 0, 1);
        DrawRectangleRounded({-w / 2, -h / 2, w, h}, kShadowRadius / std::min(w, h), kSegments, kCardShadow);
        rlPopMatrix();
    }

    // The last shader switched on is the one in effect.
    const bool highlighted = card.hovered || card.faded;
    if (card.hovered) rl.use_shader("select");
    if (card.faded) rl.use_shader("fade");
    if (card.shader) rl.use_shader_uniforms(card.shader->name, card.shader->uniforms);

    // The canvas picture is stored upside down, hence the flip.
    rl.render_tex(renderer::tex::Static{texture}, {card.position.x - w / 2, card.position.y - h / 2, w, h},
                  {w / 2, h / 2}, true, card.rotation);

    if (card.shader) EndShaderMode();
    if (highlighted) EndShaderMode();

    const CardNumbers numbers = card_numbers(card);
    draw_number(rl, numbers.attack, card.rotation, kAttackGreen);
    draw_number(rl, numbers.debuff, card.rotation, kDebuffRed);
}

void render_card_back(RlBackend& rl, float x, float y, float scale, float rotation) {
    rl.render_tex(rl.get_static_tex("card_back"),
                  {x - kFaceWidth / 2 * scale, y - kFaceHeight / 2 * scale, kFaceWidth * scale, kFaceHeight * scale},
                  {0, 0}, false, rotation);
}

}  // namespace client::card
