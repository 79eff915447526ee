/*
 * Keeps clips in a deque whose back is the innermost; push flags the first clip and pop on an
 * empty stack just reports none.
 */
#include "render/scissor_stack.h"

namespace client::renderer {

bool ScissorStack::push(Rect clip) {
    const bool first = clips_.empty();
    clips_.push_back(clip);
    return first;
}

std::optional<Rect> ScissorStack::pop() {
    if (!clips_.empty()) clips_.pop_back();
    return active();
}

std::optional<Rect> ScissorStack::active() const {
    if (clips_.empty()) return std::nullopt;
    return clips_.back();
}

}  // namespace client::renderer
