#include "render/shaders.h"

#include <type_traits>

namespace client::renderer {

namespace {

constexpr std::string_view kSdfFragment = R"glsl(#version 330

// Input vertex attributes (from vertex shader)
in vec2 fragTexCoord;
in vec4 fragColor;

// Input uniform values
uniform sampler2D tex;
uniform vec4 colDiffuse;

// Output fragment color
out vec4 finalColor;

// NOTE: Add your custom variables here

void main()
{
    // Texel color fetching from texture sampler
    // NOTE: Calculate alpha using signed distance field (SDF)
    float distanceFromOutline = texture(tex, fragTexCoord).a - 0.5;
    float distanceChangePerFragment = length(vec2(dFdx(distanceFromOutline), dFdy(distanceFromOutline)));
    float alpha = smoothstep(-distanceChangePerFragment, distanceChangePerFragment, distanceFromOutline);

    // Calculate final fragment color
    finalColor = vec4(fragColor.rgb, fragColor.a*alpha);
}
)glsl";

constexpr std::string_view kOutlineFragment = R"glsl(#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
out vec4 finalColor;

uniform vec2 u_tex_size;
uniform float u_outline_size;
uniform vec4 u_outline_color;

void main()
{
    vec4 texel = texture(tex, fragTexCoord);
    vec2 texelScale = vec2(u_outline_size / u_tex_size.x, u_outline_size / u_tex_size.y);

    vec4 corners = vec4(0.0);
    corners.x = texture(tex, fragTexCoord + vec2(texelScale.x, texelScale.y)).a;
    corners.y = texture(tex, fragTexCoord + vec2(texelScale.x, -texelScale.y)).a;
    corners.z = texture(tex, fragTexCoord + vec2(-texelScale.x, texelScale.y)).a;
    corners.w = texture(tex, fragTexCoord + vec2(-texelScale.x, -texelScale.y)).a;

    float outline = min(dot(corners, vec4(1.0)), 1.0);
    vec4 color = mix(vec4(0.0), u_outline_color, outline);
    finalColor = mix(color, texel, texel.a);
}
)glsl";

constexpr std::string_view kSelectFragment = R"glsl(#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
out vec4 finalColor;

void main()
{
    vec4 texelColor = texture(tex, fragTexCoord);

    if (texelColor.a >= 0.0) {
        finalColor = texelColor * 1.15;
    } else {
        finalColor = texelColor;
    }
}
)glsl";

constexpr std::string_view kFadeFragment = R"glsl(#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
out vec4 finalColor;

void main()
{
    vec4 texelColor = texture(tex, fragTexCoord);

    if (texelColor.a >= 0.0) {
        finalColor = vec4(texelColor.rgb * 0.55, texelColor.a);
    } else {
        finalColor = texelColor;
    }
}
)glsl";

constexpr std::string_view kHighlightFragment = R"glsl(#version 330

in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 finalColor;

uniform sampler2D tex;
uniform vec4 u_color;
uniform float u_intensity;

void main()
{
    vec4 texelColor = texture(tex, fragTexCoord);

    if (texelColor.a > 0) {
        finalColor = mix(texelColor, u_color, u_intensity);
    } else {
        finalColor = texelColor;
    }
}
)glsl";

constexpr std::string_view kNewFragment = R"glsl(#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
uniform float u_time;

out vec4 finalColor;

void main()
{
    vec4 texelColor = texture(tex, fragTexCoord);
    float n_time = u_time / 1000.0;

    if (texelColor.a >= 0.0) {
        finalColor = vec4(n_time, texelColor.g, texelColor.b, texelColor.a);
    } else {
        finalColor = texelColor;
    }
}
)glsl";

constexpr std::string_view kPixelartFragment = R"glsl(#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
out vec4 finalColor;

const float renderWidth = 256;
const float renderHeight = 392;

uniform float u_grain;

void main()
{
    float dx = u_grain * (1.0 / renderWidth);
    float dy = u_grain * (1.0 / renderHeight);

    vec2 coord = vec2(dx * round(fragTexCoord.x / dx), dy * round(fragTexCoord.y / dy));

    finalColor = texture(tex, coord);
}
)glsl";

constexpr std::string_view kBlurFragment = R"glsl(// shaders/blur.fs
#version 330

in vec2 fragTexCoord;
out vec4 finalColor;

uniform sampler2D tex;
uniform vec2 resolution;
uniform vec2 direction; // (1.0, 0.0) for horizontal, (0.0, 1.0) for vertical

void main() {
    vec2 texelSize = 1.0 / resolution;
    vec4 result = vec4(0.0);
    float weights[5] = float[](0.227, 0.194, 0.121, 0.054, 0.016);

    for (int i = -4; i <= 4; i++) {
        result += texture(tex, fragTexCoord + direction * texelSize * float(i)) * weights[abs(i)];
    }

    finalColor = result;
}
)glsl";

constexpr std::string_view kGrayscaleFragment = R"glsl(#version 330

// Input vertex attributes (from vertex shader)
in vec2 fragTexCoord;
in vec4 fragColor;

// Input uniform values
uniform sampler2D tex;


// Output fragment color
out vec4 finalColor;

// NOTE: Add here your custom variables

void main()
{
    // Texel color fetching from texture sampler
    vec4 texelColor = texture(tex, fragTexCoord) * fragColor;

    // Convert texel color to grayscale using NTSC conversion weights
    float gray = dot(texelColor.rgb, vec3(0.299, 0.587, 0.114));

    // Calculate final fragment color
    finalColor = vec4(gray, gray, gray, texelColor.a);
}
)glsl";

constexpr std::string_view kOutlineUniforms[] = {"u_tex_size", "u_outline_size", "u_outline_color"};
constexpr std::string_view kHighlightUniforms[] = {"u_color", "u_intensity"};
constexpr std::string_view kNewUniforms[] = {"u_time"};
constexpr std::string_view kPixelartUniforms[] = {"u_grain"};
constexpr std::string_view kBlurUniforms[] = {"resolution", "direction"};

constexpr ShaderSource kCatalogue[] = {
    {"sdf", kSdfFragment, {}},
    {"outline", kOutlineFragment, kOutlineUniforms},
    {"select", kSelectFragment, {}},
    {"fade", kFadeFragment, {}},
    {"highlight", kHighlightFragment, kHighlightUniforms},
    {"new", kNewFragment, kNewUniforms},
    {"pixelart", kPixelartFragment, kPixelartUniforms},
    {"blur", kBlurFragment, kBlurUniforms},
    {"grayscale", kGrayscaleFragment, {}},
};

}  // namespace

const std::string_view kVertexShader = R"glsl(#version 330

// Input vertex attributes
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec3 vertexNormal;
in vec4 vertexColor;

// Input uniform values
uniform mat4 mvp;

// Output vertex attributes (to fragment shader)
out vec2 fragTexCoord;
out vec4 fragColor;

// NOTE: Add here your custom variables

void main()
{
    // Send vertex attributes to fragment shader
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;

    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)glsl";

std::span<const ShaderSource> shader_catalogue() { return kCatalogue; }

UniformData uniform_data(const ShaderValue& value) {
    return std::visit(
        [](const auto& v) -> UniformData {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return {{v ? 1.0f : 0.0f}, SHADER_UNIFORM_FLOAT};
            } else if constexpr (std::is_same_v<T, float>) {
                return {{v}, SHADER_UNIFORM_FLOAT};
            } else if constexpr (std::is_same_v<T, Vec2Value>) {
                return {{v.x, v.y}, SHADER_UNIFORM_VEC2};
            } else {
                return {{v.r / 255.0f, v.g / 255.0f, v.b / 255.0f, v.a / 255.0f}, SHADER_UNIFORM_VEC4};
            }
        },
        static_cast<const ShaderValue::variant&>(value));
}

}  // namespace client::renderer
