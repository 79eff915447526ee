#pragma once

// The stack of clip rectangles. Clips do not intersect: the innermost one
// replaces the outer ones until it is popped. The renderer turns the answers
// into rlgl calls.

#include <deque>
#include <optional>

#include "render/geometry.h"

namespace client::renderer {

class ScissorStack {
  public:
    // Pushes `clip`; true when it is the first, so clipping must be switched on.
    bool push(Rect clip);
    // Pops the innermost clip (nothing when empty) and returns the clip that
    // is active now; none means clipping must be switched off.
    std::optional<Rect> pop();
    std::optional<Rect> active() const;

  private:
    std::deque<Rect> clips_;
};

}  // namespace client::renderer
