/*
 * Keeps the renderer's per-frame record of left clicks and the held Backspace key, and the toggle
 * between 120 frames per second and an unlimited rate.
 */
#include "app/frame_input.h"

#include <chrono>

namespace client::app {

namespace {

// The comparison is strict: a second press 300 ms after the first counts as a double click, one
// 301 ms after does not.
constexpr auto kDoubleClickWindow = std::chrono::milliseconds(301);
constexpr int kFrameLimit = 120;

}  // namespace

bool is_double_click(renderer::Clock::time_point previous, renderer::Clock::time_point now) {
    return now - previous < kDoubleClickWindow;
}

void track_frame_input(renderer::RlBackend& rl, const FrameInput& input, renderer::Clock::time_point now) {
    // Cleared every frame, so the flag is true only in the frame of the second press.
    rl.double_click = false;
    if (input.left_pressed) {
        // The check uses the time of the previous press before it is overwritten; three quick
        // presses make both the second and the third a double click.
        rl.double_click = is_double_click(rl.last_left_press, now);
        rl.last_left_press = now;
    }
    // Stores the moment Backspace went down, so a later press overwrites the time the key repeat
    // starts from.
    if (input.backspace_pressed) rl.held_keys.insert_or_assign(KEY_BACKSPACE, now);
    if (input.backspace_released) rl.held_keys.erase(KEY_BACKSPACE);
}

// 120 becomes 0; any other value, such as 0 or 60, becomes 120.
int toggled_frame_limit(int current) { return current == kFrameLimit ? 0 : kFrameLimit; }

}  // namespace client::app
