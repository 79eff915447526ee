#pragma once

// The GLSL sources of the shader catalogue (client/resources/shaders), linked
// in at build time (client/cmake/embed_files.cmake). The bytes are the files'
// as they are, with no terminating NUL.

#include <span>

namespace client::renderer::embedded {

std::span<const unsigned char> vertex_glsl();

std::span<const unsigned char> sdf_glsl();
std::span<const unsigned char> outline_glsl();
std::span<const unsigned char> select_glsl();
std::span<const unsigned char> fade_glsl();
std::span<const unsigned char> highlight_glsl();
std::span<const unsigned char> new_glsl();
std::span<const unsigned char> pixelart_glsl();
std::span<const unsigned char> blur_glsl();
std::span<const unsigned char> grayscale_glsl();

}  // namespace client::renderer::embedded
