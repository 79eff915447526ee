/*
 * Drives every on-screen motion through one variant: Animation::tick dispatches on the held kind
 * to a helper that writes only the parts of the pose that kind animates. Paths spend each tick's
 * time budget on waypoints taken from the front of a deque, bubbles ease the scale through steps
 * taken from the front, and sequences drop finished members from the front and tick only the first
 * that is still running. chain_motion decides how a new motion joins the current one.
 * run_arrival_actions turns a finished motion into Idle or a resting wander once its queued codes
 * have been applied.
 */
#include "anim/animation.h"

#include <algorithm>
#include <cmath>

namespace client::anim {

namespace {

// A slow frame slows a path down instead of making it jump.
constexpr float kLongestPathStep = 1.0f / 60.0f;
// Closer than this to a waypoint counts as there.
constexpr float kWaypointSnap = 3.0f;
// A wanderer this close to its target picks a new one on the next tick.
constexpr float kWanderReached = 0.75f;
constexpr float kRestingSpeed = 2.0f;
constexpr float kRestingRadius = 5.0f;
// Every bubble's first step eases up from this scale, so a pop starts slightly shrunk.
constexpr float kBubbleFirstStart = 0.8f;

float distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Cubic ease in and out over t in [0, 1].
float ease_in_out_cubic(float t) {
    // The two halves meet at 0.5 when t is 0.5; for example t 0.25 gives 0.0625, and t 0.75 gives
    // rest 0.5 and 1 - 0.125 / 2 = 0.9375.
    if (t < 0.5f) return 4.0f * t * t * t;
    const float rest = 2.0f - 2.0f * t;
    return 1.0f - rest * rest * rest / 2.0f;
}

// The target is picked lazily and moves the position at speed * dt pixels a tick; resting_at's 2
// px/s at 60 fps is about 0.033 px a tick.
void tick_wander(motion::Wander& wander, Point& position, float dt) {
    if (!wander.has_target) {
        wander.target = renderer::random_in_circle(wander.centre.x, wander.centre.y, wander.radius);
        wander.has_target = true;
    }
    const Point to_target = wander.target - position;
    const float length = std::hypot(to_target.x, to_target.y);
    // A zero length is skipped so the division never runs on a position already at the target.
    if (length > 0) position = position + to_target * (wander.speed * dt / length);
    // This uses the distance measured before this tick's move, so a new target is drawn the tick
    // after the wanderer comes within 0.75 px.
    if (length <= kWanderReached) wander.has_target = false;
}

void snap_to(const Way& way, Point& position, float& rotation, float& scale) {
    position = way.position();
    rotation = way.rotation;
    scale = way.scale;
}

void tick_path(motion::Path& path, Point& position, float& rotation, float& scale, float dt) {
    // With dt 0.1 only 1/60 s is spent, so the path runs slower rather than skipping. A NaN dt
    // makes std::min return NaN, and that case, like zero or negative steps, fails the test below
    // and leaves the pose untouched.
    float step = std::min(dt, kLongestPathStep);
    if (!(step > 0)) return;
    while (!path.waypoints.empty()) {
        Waypoint& next = path.waypoints.front();
        // A waypoint whose time is not a number is due within this step.
        const float before = std::isnan(next.remaining) ? step : next.remaining;
        const float used = std::clamp(before, 0.0f, step);  // an overdue waypoint uses no time
        // When before is negative, used clamps to 0 and remaining keeps its negative value, which
        // triggers the snap below.
        next.remaining = before - used;

        // After a snap, the time left in the step carries over to the next waypoint. For example,
        // a waypoint with 0.005 s left uses 0.005 of a 1/60 step, and the rest goes to the next
        // one.
        if (distance(position, next.way.position()) <= kWaypointSnap || next.remaining <= 0) {
            snap_to(next.way, position, rotation, scale);
            path.waypoints.pop_front();
            step -= used;
            if (step > 0) continue;  // time to spare: on to the next waypoint
            return;
        }

        // Position, rotation and scale all arrive together when the time runs out.
        const float share = used / before;
        position = position + (next.way.position() - position) * share;
        rotation += (next.way.rotation - rotation) * share;
        scale += (next.way.scale - scale) * share;
        return;
    }
}

void tick_bubble(BubbleAnimation& bubble, float& scale, float dt) {
    if (bubble.steps.empty()) return;
    BubbleStep& step = bubble.steps.front();
    step.elapsed += dt;
    // A step with no duration jumps straight to its target. Time beyond a step's end is not
    // carried into the next step.
    const float t = step.duration > 0 ? std::clamp(step.elapsed / step.duration, 0.0f, 1.0f) : 1.0f;
    scale = step.start + (step.target - step.start) * ease_in_out_cubic(t);
    if (t >= 1.0f) {
        scale = step.target;
        bubble.steps.pop_front();  // the next step starts on the next tick
    }
}

// A leading member is erased once finished, and only one member advances per tick. A Wander or
// Idle member never finishes, so members queued after it never run.
void tick_sequence(motion::Sequence& sequence, Point& position, float& rotation, float& scale, float dt) {
    auto& members = sequence.members;
    const auto running =
        std::find_if(members.begin(), members.end(), [](const Animation& member) { return !member.is_finished(); });
    members.erase(members.begin(), running);
    if (!members.empty()) members.front().tick(position, rotation, scale, dt);
}

}  // namespace

// ---- BubbleAnimation ------------------------------------------------------------------

BubbleAnimation BubbleAnimation::from_steps(std::initializer_list<std::pair<float, float>> targets) {
    // For {{1.1, 0.2}, {0.95, 0.3}}, the steps go 0.8 to 1.1 and then 1.1 to 0.95.
    BubbleAnimation bubble;
    float start = kBubbleFirstStart;
    for (const auto& [target, duration] : targets) {
        bubble.steps.push_back(BubbleStep{target, duration, 0.0f, start});
        start = target;
    }
    return bubble;
}

// Written out: a defaulted comparison here (a Sequence holds Animations, which
// hold Sequences) crashes clang 14.
bool motion::Sequence::operator==(const Sequence& other) const { return members == other.members; }

// ---- Animation ---------------------------------------------------------------------------

Animation Animation::default_bubble() {
    return motion::Bubble{BubbleAnimation::from_steps({{1.1f, 0.2f}, {0.95f, 0.3f}, {1.0f, 0.5f}})};
}

Animation Animation::resting_at(Point centre) {
    return motion::Wander{false, {}, kRestingSpeed, kRestingRadius, centre};
}

// An Idle kind matches no branch and writes nothing.
void Animation::tick(Point& position, float& rotation, float& scale, float dt) {
    if (auto* wander = std::get_if<motion::Wander>(&kind)) {
        tick_wander(*wander, position, dt);
    } else if (auto* path = std::get_if<motion::Path>(&kind)) {
        tick_path(*path, position, rotation, scale, dt);
    } else if (auto* bubble = std::get_if<motion::Bubble>(&kind)) {
        tick_bubble(bubble->bubble, scale, dt);
    } else if (auto* sequence = std::get_if<motion::Sequence>(&kind)) {
        tick_sequence(*sequence, position, rotation, scale, dt);
    }
}

bool Animation::is_finished() const {
    if (const auto* path = std::get_if<motion::Path>(&kind)) return path->waypoints.empty();
    if (const auto* bubble = std::get_if<motion::Bubble>(&kind)) return bubble->bubble.steps.empty();
    if (const auto* sequence = std::get_if<motion::Sequence>(&kind)) {
        return std::all_of(sequence->members.begin(), sequence->members.end(),
                           [](const Animation& member) { return member.is_finished(); });
    }
    return false;  // Idle and Wander go on until replaced
}

// Idle and Bubble fall through to the default, a point at (0, 0).
Point Animation::get_final_pos() const {
    if (const auto* wander = std::get_if<motion::Wander>(&kind)) return wander->centre;
    if (const auto* path = std::get_if<motion::Path>(&kind)) {
        return path->waypoints.empty() ? Point{} : path->waypoints.back().way.position();
    }
    if (const auto* sequence = std::get_if<motion::Sequence>(&kind)) {
        return sequence->members.empty() ? Point{} : sequence->members.back().get_final_pos();
    }
    return {};
}

// ---- Attaching motions -----------------------------------------------------------------

void chain_motion(Animation& current, Animation next) {
    if (current.is<motion::Path>()) {
        motion::Sequence sequence;
        // current is moved into the sequence before being reassigned, so its moved-from value is
        // never read.
        sequence.members.push_back(std::move(current));
        sequence.members.push_back(std::move(next));
        current = std::move(sequence);
    } else if (auto* sequence = std::get_if<motion::Sequence>(&current.kind)) {
        sequence->members.push_back(std::move(next));
    } else {
        current = std::move(next);
    }
}

bool run_arrival_actions(Animation& animation, std::vector<std::uint8_t>& actions, std::uint8_t& visible,
                         Point position) {
    // An unfinished animation keeps running, and its codes stay queued for a later call.
    if (!animation.is_finished()) return false;
    animation = motion::Idle{};
    // Codes apply in order and the last one decides the motion: {5, 2} sets visible to 5 and then
    // wanders around position, while {2, 5} ends Idle with visible 5.
    for (const std::uint8_t code : actions) {
        if (code == kArrivalWander) {
            animation = Animation::resting_at(position);
        } else {
            visible = code;
            animation = motion::Idle{};
        }
    }
    actions.clear();
    return true;
}

}  // namespace client::anim
