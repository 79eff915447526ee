/*
 * Compiles each catalogue shader against the shared vertex shader, records where its uniforms and
 * its "tex" sampler live, and switches shaders on by name, optionally setting uniform values
 * first. A shader that fails to compile is fatal, and so is setting a uniform the catalogue does
 * not list for that shader.
 */
#include <string>

#include <fmt/format.h>

#include "log/log.h"
#include "log_targets.h"
#include "render/renderer.h"
#include "render/shaders.h"
#include "util/fatal.h"

namespace client::renderer {

namespace {

constexpr std::string_view kSampler = "tex";

}  // namespace

void RlBackend::load_shaders() {
    // Copied once into a std::string so that c_str gives the null terminator the string_view
    // lacks.
    const std::string vertex(kVertexShader);
    for (const ShaderSource& source : shader_catalogue()) {
        ShaderEntry entry;
        entry.shader = LoadShaderFromMemory(vertex.c_str(), std::string(source.fragment).c_str());
        // raylib reports a failed compile or link as program id 0.
        if (entry.shader.id == 0) common::fatal(fmt::format("shader {} error", source.name));
        common::log::trace(kTarget, "<< {}", source.name);

        const auto locate = [&](std::string_view uniform) {
            const int location = GetShaderLocation(entry.shader, std::string(uniform).c_str());
            common::log::trace(kTarget, " << shader_loc {} {}", uniform, location);
            // A location of -1 is stored as well, so a uniform the compiler dropped still passes
            // the lookup in use_shader_uniforms.
            entry.locations.insert_or_assign(std::string(uniform), location);
        };
        for (const std::string_view uniform : source.uniforms) locate(uniform);
        // The sampler is looked up for every shader, including those whose uniform list is empty.
        locate(kSampler);

        shaders.insert_or_assign(std::string(source.name), std::move(entry));
    }
}

void RlBackend::use_shader(std::string_view name) {
    if (const auto found = shaders.find(name); found != shaders.end()) BeginShaderMode(found->second.shader);
}

void RlBackend::use_shader_uniforms(std::string_view name, const ShaderUniforms& uniforms) {
    const auto found = shaders.find(name);
    if (found == shaders.end()) return;
    const ShaderEntry& entry = found->second;
    // Set before the shader goes on, so render_tex makes mipmaps ahead of any draw this frame;
    // reset_frame_gui_state clears it again.
    uniform_shader_this_frame_ = true;
    BeginShaderMode(entry.shader);
    for (const auto& [uniform, value] : uniforms) {
        const auto location = entry.locations.find(uniform);
        if (location == entry.locations.end()) {
            // Only a name missing from the catalogue's list for this shader gets here; the program
            // then ends with that name in the message.
            common::exit_with_error(kTarget, fmt::format("Wrong uniform loc {}", uniform));
        }
        const UniformData data = uniform_data(value);
        SetShaderValue(entry.shader, location->second, data.values.data(), data.type);
    }
}

}  // namespace client::renderer
