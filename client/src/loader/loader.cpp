#include "loader/loader.h"

#include <string>
#include <utility>

#include "render/gui_layout.h"
#include "render/renderer.h"

namespace client::loader {

namespace {

// Each dot swings from 32 left of the centre to 12 right of it, shifted by
// its own step so that the four icons never lie exactly on top of each other.
constexpr float kSwingLeft = -32.0f;
constexpr float kSwingRight = 12.0f;
constexpr float kDotStep = 5.0f;
constexpr float kLegSeconds = 0.25f;  // times (i + 1): dot 0 fastest, dot 3 slowest

constexpr float kTextBelow = 65.0f;
constexpr float kButtonBelow = 118.0f;
constexpr float kButtonLine = 55.0f;

std::string icon_name(common::model::Rarity rarity) {
    switch (rarity) {
    case common::model::Rarity::Rare: return "card_icon_rare";
    case common::model::Rarity::Epic: return "card_icon_epic";
    case common::model::Rarity::Legendary: return "card_icon_legendary";
    case common::model::Rarity::Normal: break;
    }
    return "card_icon_normal";
}

}  // namespace

Loader::Loader(std::optional<std::string> text, bool cancellable, float x, float y)
    : text_(std::move(text)), position_{x, y}, cancellable_(cancellable) {
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        LoaderDot& dot = dots_[i];
        dot.position = {x + kSwingLeft + kDotStep * static_cast<float>(i), y};
        dot.rotation = 0;
        dot.rarity = static_cast<common::model::Rarity>(i);
        dot.animation = anim::Animation();
    }
    for (std::size_t i = 0; i < dots_.size(); ++i) reset_index(i);
}

void Loader::reset_index(std::size_t i) {
    if (i >= dots_.size()) return;
    LoaderDot& dot = dots_[i];
    const float shift = kDotStep * static_cast<float>(i);
    const float leg = static_cast<float>(i + 1) * kLegSeconds;
    dot.animation = anim::motion::Path{{
        anim::Waypoint{anim::Way{position_.x + kSwingLeft + shift, dot.position.y, 0.0f, 1.0f}, leg},
        anim::Waypoint{anim::Way{position_.x + kSwingRight + shift, dot.position.y, 0.0f, 1.0f}, leg},
    }};
}

void Loader::update(float dt) {
    for (LoaderDot& dot : dots_) {
        float scale = 1.0f;  // the icons keep their size; only position and rotation are kept
        dot.animation.tick(dot.position, dot.rotation, scale, dt);
    }
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        const anim::Animation& swing = dots_[i].animation;
        if (swing.is<anim::motion::Path>() && swing.is_finished()) reset_index(i);
    }
}

renderer::GuiResult Loader::render() {
    auto& rl = renderer::rl();
    const float half = kIconSize / 2;
    for (const LoaderDot& dot : dots_) {
        rl.render_tex(rl.get_static_tex(icon_name(dot.rarity)),
                      {dot.position.x - half, dot.position.y - half, kIconSize, kIconSize}, {half, half}, false,
                      dot.rotation);
    }

    if (text_) {
        const renderer::Point size = rl.get_text_size(*text_, "play-64");
        rl.render_text("play-64", *text_, WHITE, {position_.x - size.x / 2, position_.y + kTextBelow - size.y / 2});
    }

    if (!cancellable_) return {};
    // Measured first so that the button, whatever the language, is centred under the icons.
    const renderer::GuiEntity button = renderer::gui_big_button(rl.gui_layer, rl.trans("cancel"));
    const float y = position_.y + kButtonBelow;
    const float width = renderer::gui_render_entity(button, false, true, position_.x - half, y, kButtonLine).advance;
    return renderer::gui_render_entity(button, false, false, position_.x - width / 2, y, kButtonLine);
}

}  // namespace client::loader
