// The shader sources built into the program: each catalogue entry carries the
// file that belongs to it, whole.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "render/shaders.h"

namespace {

using client::renderer::ShaderSource;

// Compiles `declaration` as an ECMAScript regex on every call and searches anywhere in the source.
// Under that default grammar, ^ and $ match only at the ends of the whole text, not at line
// breaks, and the anchored patterns below rely on this.
bool declares(std::string_view source, const std::string& declaration) {
    const std::regex pattern(declaration);
    return std::regex_search(source.begin(), source.end(), pattern);
}

TEST(ShaderCatalogue, EveryEntryIsAWholeFragmentShaderDeclaringItsUniforms) {
    std::set<std::string_view> sources;
    for (const ShaderSource& entry : client::renderer::shader_catalogue()) {
        SCOPED_TRACE(entry.name);
        sources.insert(entry.fragment);
        // Only whole // comment lines may come before the version line, because ^ anchors at the
        // very start of the text.
        EXPECT_TRUE(declares(entry.fragment, R"(^(//[^\n]*\n)*#version 330\n)")) << "no version line first";
        EXPECT_TRUE(declares(entry.fragment, R"(uniform sampler2D tex;)"));
        EXPECT_TRUE(declares(entry.fragment, R"(out vec4 finalColor;)"));
        // The file ends where the shader does: nothing cut off, nothing after it.
        EXPECT_TRUE(declares(entry.fragment, R"(\n\}\n$)")) << "does not end with main's closing brace";
        // An embedded NUL would cut the source short for any reader that treats it as a C string.
        EXPECT_EQ(entry.fragment.find('\0'), std::string_view::npos);
        for (const std::string_view uniform : entry.uniforms) {
            // Each listed uniform must appear as `uniform <type> <name>;`; a name `time`, for
            // example, needs a line like `uniform float time;`.
            EXPECT_TRUE(declares(entry.fragment, R"(uniform \w+ )" + std::string(uniform) + ";"))
                << "uniform " << uniform << " is not declared";
        }
    }
    // The set compares string_views by content, so two entries with identical text count once and
    // the sizes no longer match.
    EXPECT_EQ(sources.size(), client::renderer::shader_catalogue().size()) << "two entries share one source";
}

// The vertex shader's outputs are checked only by name here, not matched against each fragment
// shader's inputs.
TEST(ShaderCatalogue, VertexShaderFeedsWhatTheFragmentShadersRead) {
    const std::string_view vertex = client::renderer::kVertexShader;
    for (const char* declaration :
         {R"(^#version 330\n)", R"(in vec3 vertexPosition;)", R"(in vec2 vertexTexCoord;)", R"(in vec4 vertexColor;)",
          R"(uniform mat4 mvp;)", R"(out vec2 fragTexCoord;)", R"(out vec4 fragColor;)"}) {
        EXPECT_TRUE(declares(vertex, declaration)) << declaration;
    }
}

}  // namespace
