#pragma once

// A window of the GUI toolkit, kept in the renderer's window table under its
// name while it exists.

#include <optional>
#include <string>

#include "render/geometry.h"

namespace client::renderer {

struct AnimatedWindow {
    std::optional<std::string> title;
    Rect rect;           // where the window is, unscaled
    float scale = 1.0f;  // while it opens
    bool open = true;    // false once its close button is pressed
    bool closable = false;
    bool minimisable = false;
    bool minimised = false;
    bool titled = false;
    bool dragging = false;
    Point grab;          // mouse offset in the title tab while dragging
    bool modal = false;  // counts towards the GUI layer
};

}  // namespace client::renderer
