// Input through the X server with xdotool, for tests that drive a real window.
// Keys and buttons are sampled once a frame, and a frame under a software
// renderer can be slow: a press and its release seen in the same frame would
// be no press at all, so every press is held across frames and the pointer
// rests before and after it.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// The shell line that finds the window `search` names (the arguments of
// `xdotool search`), gives it the keyboard focus and runs xdotool `commands`
// on it; "{w}" in `commands` names the window.
std::string xdotool_on(std::string_view search, std::string_view commands);

// Seconds the pointer rests before a press, the press is held, and the
// pointer rests after the release.
struct Hold {
    double before = 0.2;
    double held = 0.4;
    double after = 0.2;
};

// xdotool commands: button 1 pressed at window pixel (x, y), held, released.
std::string click_at(float x, float y, Hold hold);
// xdotool commands: button 1 pressed at (x, y) after `before` seconds, left down.
std::string press_at(float x, float y, double before);
// xdotool commands: the key `name` pressed, held and released (`hold.before` is not used).
std::string key_press(std::string_view name, Hold hold);

}  // namespace test_support
