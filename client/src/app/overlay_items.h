#pragma once

// What floats above every scene: the notices that fly to a top corner and
// the flying pictures the match screen throws across the screen.

#include <chrono>
#include <optional>
#include <string>

#include "anim/animation.h"
#include "model/enums.h"
#include "raylib.h"
#include "render/geometry.h"
#include "render/shaders.h"

namespace client::app {

// A server or match message on its way to a top corner.
struct Notice {
    std::string text;
    renderer::Point position;  // top-left corner of the text
    renderer::Point target;
    std::chrono::system_clock::time_point expiry;
    std::int32_t font_size = 74;
    Color color{};
    float speed = 200.0f;  // pixels per second
};

// A message waiting to become a notice.
struct NoticeRequest {
    common::model::ServerMessageType kind = common::model::ServerMessageType::Info;
    std::string text;
};

// A shader and the uniforms an effect is drawn with.
struct EffectShader {
    std::string name;
    renderer::ShaderUniforms uniforms;
};

// A picture flying across the screen.
struct Effect {
    std::string texture;
    std::optional<EffectShader> shader;
    anim::Animation animation;
    renderer::Rect rect;  // x and y follow the animation; the size stays
    float rotation = 0;
    bool remove_when_finished = true;
    bool finished = false;
};

}  // namespace client::app
