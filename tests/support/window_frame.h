// A window of the platform layer for tests that draw: opened once, frames read
// back as images. Needs an X display (the tests run under xvfb-run).
#pragma once

#include "raylib.h"

#include <functional>
#include <ostream>

namespace test_support {

// Opens a window of `width` x `height` titled `title` with the config `flags`,
// trying again when a loaded X server refuses the connection; whether it is open.
bool open_window(int width, int height, const char* title, unsigned flags);

// Clears to `background`, draws, and reads the frame back before the swap.
Image frame(Color background, const std::function<void()>& draw);

}  // namespace test_support

// Colours print as (r, g, b, a) in failure messages.
inline std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
