/*
 * Builds xdotool command strings in which a shell variable holds the window id that the search
 * found.
 */
#include "x_input.h"

#include <fmt/format.h>

namespace test_support {

std::string xdotool_on(std::string_view search, std::string_view commands) {
    // Each "{w}" in commands becomes "$id". press_at writes "{{w}}" so its own format call leaves
    // "{w}" for this one.
    return fmt::format("id=$(xdotool search {} | head -1) && xdotool windowfocus --sync $id {}", search,
                       fmt::format(fmt::runtime(commands), fmt::arg("w", "$id")));
}

std::string press_at(float x, float y, double before) {
    return fmt::format("mousemove --window {{w}} {} {} sleep {} mousedown 1", x, y, before);
}

std::string click_at(float x, float y, Hold hold) {
    return fmt::format("{} sleep {} mouseup 1 sleep {}", press_at(x, y, hold.before), hold.held, hold.after);
}

std::string key_press(std::string_view name, Hold hold) {
    // With the default Hold, key_press("Return", {}) gives "keydown Return sleep 0.4 keyup Return
    // sleep 0.2".
    return fmt::format("keydown {0} sleep {1} keyup {0} sleep {2}", name, hold.held, hold.after);
}

}  // namespace test_support
