// A window with the client's renderer for code that draws cards: opened once
// per process with every font and shader, kept open. The window tests and the
// picture programs share it.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "raylib.h"
#include "window_frame.h"

namespace card_test {

constexpr int kWindowWidth = 1900;
constexpr int kWindowHeight = 1050;

// Opens the window and creates the renderer (fonts, shaders) on first use.
void ensure_renderer();

// An opaque texture of one colour, stored in the renderer under `name`.
void add_solid_texture(const std::string& name, Color color);

using test_support::frame;

// Red, green and blue within `tolerance` (the frame's alpha is not compared).
bool near_color(Color a, Color b, int tolerance);
// Pixels of the frame's rectangle (x, y, w, h) within `tolerance` of `color`.
int count_near(Image image, int x, int y, int w, int h, Color color, int tolerance);

}  // namespace card_test
