#pragma once

// The loading indicator: four rarity icons swinging left and right, an
// optional line of text under them and, while a match search runs, a cancel
// button. The App holds at most one, behind its loader lock, and touches it
// only on the main thread.

#include <array>
#include <optional>
#include <string>

#include "anim/animation.h"
#include "app/scene.h"
#include "model/enums.h"
#include "render/geometry.h"
#include "render/gui_entity.h"

namespace client::loader {

using renderer::Point;

struct LoaderDot {
    Point position;  // centre of the icon
    float rotation = 0;
    common::model::Rarity rarity = common::model::Rarity::Normal;
    anim::Animation animation;
};

class Loader final : public app::MutUpdate {
  public:
    static constexpr float kIconSize = 64.0f;

    // Centred on (x, y); `text` is already translated.
    Loader(std::optional<std::string> text, bool cancellable, float x, float y);

    // Starts dot i's swing again from its left end; out of range: nothing.
    void reset_index(std::size_t i);
    void update(float dt) override;
    // Draws the icons, the text and the cancel button; the button's result
    // (state 2 in the frame it is clicked), or state 0.
    renderer::GuiResult render();

    bool cancellable() const { return cancellable_; }
    const std::optional<std::string>& text() const { return text_; }
    const std::array<LoaderDot, 4>& dots() const { return dots_; }
    Point position() const { return position_; }
    Point size() const { return size_; }

  private:
    std::array<LoaderDot, 4> dots_;
    std::optional<std::string> text_;
    Point position_;
    Point size_{kIconSize, kIconSize};
    bool cancellable_ = false;
};

}  // namespace client::loader
