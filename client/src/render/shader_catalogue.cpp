/*
 * Lists the fragment shaders built into the program, each with the uniform names callers may set,
 * and turns a uniform value into the floats and raylib uniform type that SetShaderValue takes.
 * load_shaders compiles this list in order and looks up each listed name plus the sampler, and
 * use_shader_uniforms runs each value it sets through uniform_data.
 */
#include "render/shaders.h"

#include <span>
#include <string_view>
#include <type_traits>

#include "render/embedded_shaders.h"

namespace client::renderer {

namespace {

constexpr std::string_view kOutlineUniforms[] = {"u_tex_size", "u_outline_size", "u_outline_color"};
constexpr std::string_view kHighlightUniforms[] = {"u_color", "u_intensity"};
constexpr std::string_view kNewUniforms[] = {"u_time"};
constexpr std::string_view kPixelartUniforms[] = {"u_grain"};
constexpr std::string_view kBlurUniforms[] = {"resolution", "direction"};

// Views the embedded bytes as characters without copying them; the view is not null-terminated, so
// callers copy it into a std::string before handing it to raylib.
std::string_view text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

const std::string_view kVertexShader = text(embedded::vertex_glsl());

std::span<const ShaderSource> shader_catalogue() {
    // A function-local static, built on the first call, so the span returned points at storage
    // that lives for the whole program.
    static const ShaderSource catalogue[] = {
        {"sdf", text(embedded::sdf_glsl()), {}},
        {"outline", text(embedded::outline_glsl()), kOutlineUniforms},
        {"select", text(embedded::select_glsl()), {}},
        {"fade", text(embedded::fade_glsl()), {}},
        {"highlight", text(embedded::highlight_glsl()), kHighlightUniforms},
        {"new", text(embedded::new_glsl()), kNewUniforms},
        {"pixelart", text(embedded::pixelart_glsl()), kPixelartUniforms},
        {"blur", text(embedded::blur_glsl()), kBlurUniforms},
        {"grayscale", text(embedded::grayscale_glsl()), {}},
    };
    return catalogue;
}

// The variant is unwrapped through its base type because std::visit is given the std::variant
// itself, not the derived ShaderValue.
UniformData uniform_data(const ShaderValue& value) {
    return std::visit(
        [](const auto& v) -> UniformData {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                // A bool goes out as a single float, true as 1.0 and false as 0.0, since only
                // float uniform types are sent.
                return {{v ? 1.0f : 0.0f}, SHADER_UNIFORM_FLOAT};
            } else if constexpr (std::is_same_v<T, float>) {
                return {{v}, SHADER_UNIFORM_FLOAT};
            } else if constexpr (std::is_same_v<T, Vec2Value>) {
                return {{v.x, v.y}, SHADER_UNIFORM_VEC2};
            } else {
                // Each colour channel is scaled from 0..255 to 0..1, e.g. an alpha of 255 becomes
                // 1.0 and 51 becomes 0.2.
                return {{v.r / 255.0f, v.g / 255.0f, v.b / 255.0f, v.a / 255.0f}, SHADER_UNIFORM_VEC4};
            }
        },
        static_cast<const ShaderValue::variant&>(value));
}

}  // namespace client::renderer
