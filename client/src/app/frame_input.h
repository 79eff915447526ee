#pragma once

// The frame loop's input bookkeeping: the double click and the held
// Backspace the text inputs repeat from.

#include "render/renderer.h"

namespace client::app {

// Two left presses make a double click when the second comes less than
// 301 ms after the first.
bool is_double_click(renderer::Clock::time_point previous, renderer::Clock::time_point now);

struct FrameInput {
    bool left_pressed = false;
    bool backspace_pressed = false;
    bool backspace_released = false;
};

// Start of a frame: clears the double-click flag, then records this frame's
// left press and Backspace going down or up in the renderer.
void track_frame_input(renderer::RlBackend& rl, const FrameInput& input, renderer::Clock::time_point now);

// F3 switches between 120 frames per second and unlimited (0).
int toggled_frame_limit(int current);

}  // namespace client::app
