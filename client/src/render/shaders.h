#pragma once

// The catalogue of fragment shaders compiled at start-up, and the uniform
// values callers hand to use_shader_uniforms.

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "raylib.h"

namespace client::renderer {

struct ShaderSource {
    std::string_view name;
    std::string_view fragment;
    std::span<const std::string_view> uniforms;  // set by callers; "tex" comes on top
};

// The vertex shader every catalogue entry shares.
extern const std::string_view kVertexShader;

// sdf, outline, select, fade, highlight, new, pixelart, blur, grayscale: the
// order in which they are compiled.
std::span<const ShaderSource> shader_catalogue();

// A compiled catalogue entry: the program and the location of each of its
// uniforms (-1 where the compiler dropped one).
struct ShaderEntry {
    Shader shader{};
    std::map<std::string, int, std::less<>> locations;
};

struct Vec2Value {
    float x = 0;
    float y = 0;
};

// A uniform value; sent as float, vec2 or vec4 (a colour as bytes / 255, a
// bool as 1.0 or 0.0).
struct ShaderValue : std::variant<bool, float, Vec2Value, Color> {
    using variant::variant;
};

using ShaderUniforms = std::map<std::string, ShaderValue, std::less<>>;

// The floats and the raylib uniform type SetShaderValue receives for a value.
struct UniformData {
    std::array<float, 4> values{};
    int type = SHADER_UNIFORM_FLOAT;
};
UniformData uniform_data(const ShaderValue& value);

}  // namespace client::renderer
