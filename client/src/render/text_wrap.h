#pragma once

// Word wrapping of the renderer's auto-wrapped text, kept apart from drawing
// so that the layout can be measured without a window.

#include <functional>
#include <string_view>
#include <vector>

#include "render/geometry.h"

namespace client::renderer {

struct PlacedWord {
    std::string_view word;
    Point at;  // top-left corner
};

struct WrappedText {
    std::vector<PlacedWord> words;
    float height = 0;  // vertical space used, one line height per line
};

// Lays `text` out from `position`: one line per "\n"-separated line (no
// line after a final "\n", none at all for ""), words at every " " (so two
// spaces leave an empty word), 10 pixels between words. A word that would
// reach `position.x + max_width` first moves to a new line, even the first
// word of a line.
WrappedText wrap_text(std::string_view text, Point position, float max_width, float line_height,
                      const std::function<float(std::string_view)>& width_of);

}  // namespace client::renderer
