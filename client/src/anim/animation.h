#pragma once

// Everything that moves on screen (cards on the table and in menus, pop-up
// windows) is driven by one small motion model: an Animation that is ticked
// once per frame with the frame time and writes a pose (position, rotation,
// scale) into the object it belongs to.
//
//   Animation motion = Animation::default_bubble();
//   motion.tick(window_corner, scratch_rotation, window_scale, GetFrameTime());
//   if (motion.is_finished()) ...
//
// Units: screen pixels (x right, y down), degrees, a scale factor, seconds.
//
// Index
//   1. Poses and steps: Way, Waypoint, BubbleStep, BubbleAnimation
//   2. The five kinds of motion
//   3. Animation
//   4. Attaching a new motion to an object (the chaining rule)

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "render/geometry.h"

namespace client::anim {

using renderer::Point;

// ---- 1. Poses and steps ------------------------------------------------------

// A target pose.
struct Way {
    float x = 0;
    float y = 0;
    float rotation = 0;  // degrees
    float scale = 1;

    Point position() const { return {x, y}; }
    bool operator==(const Way&) const = default;
};

// A pose and the time left to reach it.
struct Waypoint {
    Way way;
    float remaining = 0;  // seconds

    bool operator==(const Waypoint&) const = default;
};

// One leg of a scale pop: from `start` to `target` over `duration`, eased.
struct BubbleStep {
    float target = 1;
    float duration = 0;
    float elapsed = 0;
    float start = 1;

    bool operator==(const BubbleStep&) const = default;
};

struct BubbleAnimation {
    std::deque<BubbleStep> steps;

    // Steps in the given order, as (target scale, duration) pairs: the first
    // starts from 0.8, each later one from the previous step's target.
    static BubbleAnimation from_steps(std::initializer_list<std::pair<float, float>> targets);

    bool operator==(const BubbleAnimation&) const = default;
};

// ---- 2. The five kinds of motion ------------------------------------------------

class Animation;

namespace motion {

// Nothing moves; never finishes.
struct Idle {
    bool operator==(const Idle&) const = default;
};

// Drifts at `speed` from random point to random point of a disc; never finishes.
struct Wander {
    bool has_target = false;
    Point target;
    float speed = 0;  // px/s
    float radius = 0;
    Point centre;

    bool operator==(const Wander&) const = default;
};

// Through the waypoints one after another; finished when none is left.
struct Path {
    std::deque<Waypoint> waypoints;

    bool operator==(const Path&) const = default;
};

// Only the scale, through the steps; finished when none is left.
struct Bubble {
    BubbleAnimation bubble;

    bool operator==(const Bubble&) const = default;
};

// Its members one after another; finished when every member is.
struct Sequence {
    std::vector<Animation> members;

    bool operator==(const Sequence&) const;
};

}  // namespace motion

// ---- 3. Animation ------------------------------------------------------------------

class Animation {
  public:
    // In tag order: Idle 0, Wander 1, Path 2, Bubble 3, Sequence 4.
    using Kind = std::variant<motion::Idle, motion::Wander, motion::Path, motion::Bubble, motion::Sequence>;

    Animation() = default;  // Idle
    Animation(motion::Idle m) : kind(std::move(m)) {}
    Animation(motion::Wander m) : kind(std::move(m)) {}
    Animation(motion::Path m) : kind(std::move(m)) {}
    Animation(motion::Bubble m) : kind(std::move(m)) {}
    Animation(motion::Sequence m) : kind(std::move(m)) {}

    // The standard pop of windows and cards: 0.8 -> 1.1 in 0.2 s, -> 0.95 in
    // 0.3 s, -> 1.0 in 0.5 s.
    static Animation default_bubble();
    // A card lying at `centre` that drifts gently within 5 px of it.
    static Animation resting_at(Point centre);

    // Advances by dt seconds and writes the pose; each kind writes only what
    // it animates.
    void tick(Point& position, float& rotation, float& scale, float dt);
    bool is_finished() const;
    // Where the motion ends: a Wander's centre, a Path's last waypoint, a
    // Sequence's last member's end; (0, 0) for Idle, Bubble, an empty Path and
    // an empty Sequence.
    Point get_final_pos() const;

    std::size_t tag() const { return kind.index(); }
    template <typename M> bool is() const { return std::holds_alternative<M>(kind); }

    bool operator==(const Animation&) const = default;

    Kind kind;
};

// ---- 4. Attaching a new motion ------------------------------------------------------

// Chains `next` onto `current`: a running Path becomes a Sequence [path, next]
// (the flight in progress ends first), a Sequence gets `next` appended, and
// anything else (Idle, Wander, Bubble) is replaced by `next` at once.
void chain_motion(Animation& current, Animation next);

// The chaining rule applied to an object with `animation`, `position`,
// `rotation` and `scale` members: the pose jumps to the start pose, then the
// new motion (`explicit_motion`, or else a one-waypoint Path to `target` in
// `duration` seconds) is chained onto the object's animation.
template <typename Object> void attach_motion(Object& object, const Way& target,
                                              std::optional<Animation> explicit_motion, Point start_position,
                                              std::pair<float, float> start_rotation_scale, float duration) {
    object.position = start_position;
    object.rotation = start_rotation_scale.first;
    object.scale = start_rotation_scale.second;
    Animation next =
        explicit_motion ? std::move(*explicit_motion) : Animation(motion::Path{{Waypoint{target, duration}}});
    chain_motion(object.animation, std::move(next));
}

// What a card does when its motion has ended (the arrival codes).
inline constexpr std::uint8_t kArrivalWander = 2;  // drift around where it stopped

// When `animation` is finished, applies each arrival code in order and empties
// the list: code 2 makes the animation a gentle wander around `position`; any
// other code v sets `visible` to v and makes the animation Idle. With no codes
// a finished animation simply becomes Idle. Returns whether it was finished.
bool run_arrival_actions(Animation& animation, std::vector<std::uint8_t>& actions, std::uint8_t& visible,
                         Point position);

}  // namespace client::anim
