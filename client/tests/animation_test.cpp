// The motion model: poses written by each kind of animation over frame time,
// the chaining of new motions, and what a card does when it arrives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/animation.h"

namespace animation_test {
namespace {

using namespace client::anim;
using client::renderer::Point;

// An object that moves: what a card or a window hands to its animation.
struct Thing {
    Point position;
    float rotation = 0;
    float scale = 1;
    Animation animation;

    void tick(float dt) { animation.tick(position, rotation, scale, dt); }
    void tick_times(int frames, float dt) {
        for (int i = 0; i < frames; ++i) tick(dt);
    }
};

constexpr float kFrame = 1.0f / 60.0f;
// A frame time that adds up exactly, for flights that must end on a known frame.
constexpr float kExactFrame = 1.0f / 64.0f;

Animation path(std::initializer_list<Waypoint> waypoints) { return motion::Path{waypoints}; }

std::size_t sequence_size(const Animation& animation) {
    return std::get<motion::Sequence>(animation.kind).members.size();
}

// ---- Path ------------------------------------------------------------------------

TEST(Path, MovesLinearlyAndArrivesWhenTheTimeRunsOut) {
    Thing thing{{0, 0}, 0, 1, path({{{120, -60, 90, 2}, 1.0f}})};
    thing.tick_times(30, kFrame);
    EXPECT_NEAR(thing.position.x, 60, 0.01);
    EXPECT_NEAR(thing.position.y, -30, 0.01);
    EXPECT_NEAR(thing.rotation, 45, 0.01);
    EXPECT_NEAR(thing.scale, 1.5, 0.001);
    EXPECT_FALSE(thing.animation.is_finished());

    // This makes 61 frames in all, one more than the 60 the second needs, so the flight has surely
    // ended even if the float sum of sixty 1/60 steps falls short of 1.0; the pose can then be
    // compared exactly.
    thing.tick_times(31, kFrame);  // the last frame snaps whatever rounding left over
    EXPECT_EQ(thing.position, (Point{120, -60}));
    EXPECT_EQ(thing.rotation, 90);
    EXPECT_EQ(thing.scale, 2);
    EXPECT_TRUE(thing.animation.is_finished());
}

// At 600 px per second, each capped tick moves 10 px, so ten ticks reach 100 px; sixty ticks are
// needed to finish, and the 61 ticks given leave room for rounding.
TEST(Path, ASlowFrameAdvancesOnlyASixtiethOfASecond) {
    // dt = 0.1 is capped at 1/60 s: a one-second flight takes 60 frames, not 10.
    Thing thing{{0, 0}, 0, 1, path({{{600, 0, 0, 1}, 1.0f}})};
    thing.tick(0.1f);
    EXPECT_NEAR(thing.position.x, 10, 0.01);
    thing.tick_times(9, 0.1f);
    EXPECT_NEAR(thing.position.x, 100, 0.05);
    EXPECT_FALSE(thing.animation.is_finished());
    thing.tick_times(51, 0.1f);
    EXPECT_TRUE(thing.animation.is_finished());
    EXPECT_EQ(thing.position.x, 600);
}

TEST(Path, SnapsToAWaypointThatIsDueOrNear) {
    struct Case {
        const char* name;
        Point start;
        float remaining;
        float dt;
    };
    // Each case should finish on its first tick: a zero duration, a target 2.5 px or exactly 3 px
    // away (the boundary counts as near), a NaN time, or a negative time.
    const Case cases[] = {
        {"duration 0 is reached on the next tick", {0, 0}, 0.0f, kFrame},
        {"2.5 px away with time left", {97.5f, 50}, 5.0f, kFrame},
        {"exactly 3 px away", {100, 47}, 5.0f, kFrame},
        {"a time that is not a number", {0, 0}, NAN, kFrame},
        {"an overdue waypoint", {0, 0}, -1.0f, kFrame},
    };
    for (const Case& c : cases) {
        // The start rotation 10 and scale 0.5 differ from the target's 30 and 1.25, so a snap
        // shows on all three channels, not only the position.
        Thing thing{c.start, 10, 0.5f, path({{{100, 50, 30, 1.25f}, c.remaining}})};
        thing.tick(c.dt);
        EXPECT_EQ(thing.position, (Point{100, 50})) << c.name;
        EXPECT_EQ(thing.rotation, 30) << c.name;
        EXPECT_EQ(thing.scale, 1.25f) << c.name;
        EXPECT_TRUE(thing.animation.is_finished()) << c.name;
    }
}

// Unlike the zero-duration case above, which finishes on a positive tick, a step of 0, a negative
// one or NaN must leave even a due waypoint untouched and unfinished.
TEST(Path, ANonPositiveStepChangesNothing) {
    for (const float dt : {0.0f, -0.5f, NAN}) {
        Thing thing{{0, 0}, 0, 1, path({{{100, 0, 0, 1}, 0.0f}})};
        thing.tick(dt);
        EXPECT_EQ(thing.position, (Point{0, 0})) << dt;
        EXPECT_FALSE(thing.animation.is_finished()) << dt;
    }
}

TEST(Path, TimeToSpareStartsTheNextWaypointInTheSameTick) {
    Thing thing{{0, 0}, 0, 1, path({{{100, 0, 0, 1}, 0.01f}, {{100, 100, 0, 1}, 1.0f}})};
    thing.tick(kFrame);
    // 0.01 s went to the first waypoint, the remaining 1/60 - 0.01 s to the second.
    EXPECT_EQ(thing.position.x, 100);
    // The second leg has 1/60 - 0.01 ≈ 0.00667 s of its 1.0 s, so y ≈ 0.667 px; only one waypoint
    // is left, so the finished one was removed in the same tick.
    EXPECT_NEAR(thing.position.y, (kFrame - 0.01f) * 100, 0.001);
    EXPECT_EQ(std::get<motion::Path>(thing.animation.kind).waypoints.size(), 1u);
}

TEST(Path, SeveralWaypointsAreVisitedInOrder) {
    // A window that drops in, bounces back up and sinks (0.3 s, 0.1 s, then 0.6 s).
    Thing thing{
        {200, -250}, 0, 1, path({{{200, 250, 0, 1}, 0.3f}, {{200, 200, 0, 1}, 0.1f}, {{200, 320, 0, 1}, 0.6f}})};
    struct Probe {
        int frames;  // since the previous probe, at 60 fps
        float y;
    };
    const Probe probes[] = {
        {9, 0},     // half-way through the first leg
        {9, 250},   // at the first waypoint
        {3, 225},   // half-way up the bounce
        {3, 200},   // at the top of the bounce
        {18, 260},  // half-way down the last leg
        {19, 320},  // arrived
    };
    int frame = 0;
    for (const Probe& probe : probes) {
        thing.tick_times(probe.frames, kFrame);
        frame += probe.frames;
        EXPECT_NEAR(thing.position.y, probe.y, 0.5) << "after frame " << frame;
        EXPECT_EQ(thing.position.x, 200) << "after frame " << frame;
    }
    EXPECT_TRUE(thing.animation.is_finished());
}

// ---- Bubble ------------------------------------------------------------------------

TEST(Bubble, FromStepsStartsAt08AndChainsTargets) {
    // A step's last field is the value it starts from: 0.8 for the first step, then each earlier
    // step's target (1.1, then 0.95). The third field starts at 0.
    EXPECT_EQ(BubbleAnimation::from_steps({{1.0f, 0.2f}}).steps, (std::deque<BubbleStep>{{1.0f, 0.2f, 0.0f, 0.8f}}));
    EXPECT_EQ(std::get<motion::Bubble>(Animation::default_bubble().kind).bubble.steps,
              (std::deque<BubbleStep>{{1.1f, 0.2f, 0, 0.8f}, {0.95f, 0.3f, 0, 1.1f}, {1.0f, 0.5f, 0, 0.95f}}));
}

TEST(Bubble, DefaultBubbleScaleCurve) {
    // Ticks of a quarter of each step: the cubic ease gives 1/16, 1/2 and
    // 15/16 of the way at a quarter, half and three quarters of a step.
    Thing thing{{5, 6}, 12, 1.0f, Animation::default_bubble()};
    struct Probe {
        float dt;
        float scale;
    };
    // The steps last 0.2, 0.3 and 0.5 s, so the quarters are 0.05, 0.075 and 0.125 s. Each closing
    // tick (0.06, 0.09, 0.15) pushes past the step's end, e.g. 3·0.05 + 0.06 = 0.21 > 0.2. The
    // dt-0 first tick still applies 0.8, unlike Path, where a zero step changes nothing.
    const Probe probes[] = {
        {0.0f, 0.8f},  // jumps to 0.8 at once
        // the last tick of each step overshoots a little, which ends the step exactly
        {0.05f, 0.8f + 0.3f / 16},
        {0.05f, 0.95f},
        {0.05f, 0.8f + 0.3f * 15 / 16},
        {0.06f, 1.1f},
        {0.075f, 1.1f - 0.15f / 16},
        {0.075f, 1.025f},
        {0.075f, 1.1f - 0.15f * 15 / 16},
        {0.09f, 0.95f},
        {0.125f, 0.95f + 0.05f / 16},
        {0.125f, 0.975f},
        {0.125f, 0.95f + 0.05f * 15 / 16},
        {0.15f, 1.0f},
    };
    float time = 0;
    for (const Probe& probe : probes) {
        thing.tick(probe.dt);
        time += probe.dt;
        EXPECT_NEAR(thing.scale, probe.scale, 1e-4) << "at " << time << " s";
    }
    EXPECT_EQ(thing.scale, 1.0f);
    EXPECT_TRUE(thing.animation.is_finished());
    EXPECT_EQ(thing.position, (Point{5, 6}));  // only the scale moves
    EXPECT_EQ(thing.rotation, 12);
}

TEST(Bubble, ALongFrameEndsOnlyTheCurrentStep) {
    Thing thing{{0, 0}, 0, 1, Animation::default_bubble()};
    thing.tick(5.0f);
    EXPECT_EQ(thing.scale, 1.1f);
    thing.tick(5.0f);
    EXPECT_EQ(thing.scale, 0.95f);
    EXPECT_FALSE(thing.animation.is_finished());
    thing.tick(5.0f);
    EXPECT_EQ(thing.scale, 1.0f);
    EXPECT_TRUE(thing.animation.is_finished());
}

// ---- Wander ------------------------------------------------------------------------

TEST(Wander, StaysNearItsCentreAndLeavesRotationAndScale) {
    const Point centre{300, 200};
    Thing thing{centre, 7, 0.5f, Animation::resting_at(centre)};
    float furthest = 0;
    // This runs 3600 ticks, a minute at 60 fps. The bound is a radius of 5 plus one 1/60 s step at
    // 2 px/s.
    for (int i = 0; i < 60 * 60; ++i) {
        thing.tick(kFrame);
        furthest = std::max(furthest, std::hypot(thing.position.x - centre.x, thing.position.y - centre.y));
    }
    EXPECT_LE(furthest, 5.0f + 2.0f * kFrame);
    EXPECT_GT(furthest, 0.5f);  // it does drift
    EXPECT_EQ(thing.rotation, 7);
    EXPECT_EQ(thing.scale, 0.5f);
    EXPECT_FALSE(thing.animation.is_finished());
}

TEST(Wander, MovesAtItsSpeedAndPicksANewTargetOnArrival) {
    // Radius 0: the target is the centre itself.
    Thing thing{{0, 0}, 0, 1, motion::Wander{false, {}, 30, 0, {30, 40}}};
    thing.tick(0.5f);  // dt is not capped: 15 px along the way to (30, 40)
    EXPECT_NEAR(thing.position.x, 9, 1e-4);
    EXPECT_NEAR(thing.position.y, 12, 1e-4);
    EXPECT_TRUE(std::get<motion::Wander>(thing.animation.kind).has_target);

    // Once the position is within 0.75 of the target, the target is dropped, so a new one is
    // picked on a later tick.
    thing.position = {30.5f, 40};  // within 0.75 of the target
    thing.tick(0.01f);
    EXPECT_FALSE(std::get<motion::Wander>(thing.animation.kind).has_target);
}

// ---- Sequence -------------------------------------------------------------------------

TEST(Sequence, RunsOneMemberAtATime) {
    Thing thing{
        {0, 0},
        0,
        1,
        motion::Sequence{{path({{{60, 0, 0, 1}, 0.5f}}), Animation::default_bubble(), path({{{60, 60, 0, 1}, 0.5f}})}}};
    // Thirty-two frames of 1/64 s sum to exactly 0.5 s, so the first path ends. The finished
    // member stays at the front until the next tick.
    thing.tick_times(32, kExactFrame);
    EXPECT_EQ(thing.position, (Point{60, 0}));
    EXPECT_EQ(thing.scale, 1);  // the bubble has not started
    thing.tick(0.0f);           // drops the finished path, starts the bubble
    EXPECT_NEAR(thing.scale, 0.8f, 1e-6);
    EXPECT_EQ(sequence_size(thing.animation), 2u);
    thing.tick_times(3, 1.0f);  // the bubble's three steps
    EXPECT_EQ(thing.position, (Point{60, 0}));
    thing.tick_times(32, kExactFrame);
    EXPECT_EQ(thing.position, (Point{60, 60}));
    EXPECT_TRUE(thing.animation.is_finished());
}

TEST(Sequence, AMemberThatNeverFinishesHoldsItForEver) {
    // The wander never finishes, so the path behind it never starts. After 600 frames (10 s), x
    // stays within the wander's reach of 0.
    Thing thing{{0, 0}, 0, 1, motion::Sequence{{Animation::resting_at({0, 0}), path({{{500, 0, 0, 1}, 0.1f}})}}};
    thing.tick_times(600, kFrame);
    EXPECT_LT(thing.position.x, 6);
    EXPECT_EQ(sequence_size(thing.animation), 2u);
    EXPECT_FALSE(thing.animation.is_finished());
}

TEST(Animation, IsFinishedByKind) {
    struct Case {
        const char* name;
        Animation animation;
        bool finished;
    };
    // A Path or Bubble is finished only when it is empty. Idle and Wander never finish. A Sequence
    // is finished when every member is, and an empty one counts as finished.
    const Case cases[] = {
        {"idle", motion::Idle{}, false},
        {"wander", Animation::resting_at({1, 1}), false},
        {"path with a waypoint", path({{{1, 1, 0, 1}, 1}}), false},
        {"empty path", motion::Path{}, true},
        {"bubble with steps", Animation::default_bubble(), false},
        {"empty bubble", motion::Bubble{}, true},
        {"empty sequence", motion::Sequence{}, true},
        {"sequence of finished members", motion::Sequence{{motion::Path{}, motion::Bubble{}}}, true},
        {"sequence with a running member", motion::Sequence{{motion::Path{}, Animation::default_bubble()}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.animation.is_finished(), c.finished) << c.name;
}

TEST(Animation, FinalPositionByKind) {
    struct Case {
        const char* name;
        Animation animation;
        Point final_pos;
    };
    // The final position comes from the last member, followed into nested sequences. Idle and
    // Bubble give (0, 0), so a sequence ending in a bubble yields (0, 0), not its path's (1, 2).
    const Case cases[] = {
        {"idle", motion::Idle{}, {0, 0}},
        {"bubble", Animation::default_bubble(), {0, 0}},
        {"wander: its centre", Animation::resting_at({40, 50}), {40, 50}},
        {"path: its last waypoint", path({{{1, 2, 0, 1}, 1}, {{3, 4, 0, 1}, 1}}), {3, 4}},
        {"empty path", motion::Path{}, {0, 0}},
        {"sequence: its last member's end",
         motion::Sequence{{path({{{1, 2, 0, 1}, 1}}), motion::Sequence{{path({{{7, 8, 0, 1}, 1}})}}}},
         {7, 8}},
        {"sequence ending in a bubble",
         motion::Sequence{{path({{{1, 2, 0, 1}, 1}}), Animation::default_bubble()}},
         {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.animation.get_final_pos(), c.final_pos) << c.name;
}

TEST(Animation, CopiesAreDeep) {
    const Animation original = motion::Sequence{{path({{{60, 0, 0, 1}, 1.0f}}), Animation::default_bubble()}};
    // Ticking the copy to its end must leave the original's path and its remaining time untouched.
    Thing thing{{0, 0}, 0, 1, original};
    thing.tick_times(120, kFrame);
    thing.tick_times(3, 1.0f);
    EXPECT_TRUE(thing.animation.is_finished());
    EXPECT_FALSE(original.is_finished());
    EXPECT_EQ(std::get<motion::Path>(std::get<motion::Sequence>(original.kind).members[0].kind).waypoints[0].remaining,
              1.0f);
}

// ---- Attaching a motion ------------------------------------------------------------------

TEST(AttachMotion, ChainsAfterAFlightAndReplacesEverythingElse) {
    const Way target{100, 200, 15, 0.75f};
    struct Case {
        const char* name;
        Animation before;
        std::size_t tag_after;
        std::size_t members_after;  // for a Sequence
    };
    // The arguments are the target Way (x, y, rotation, scale), an optional ready-made motion, the
    // start position, the start {rotation, scale} and the duration. The pose jumps to the start at
    // once. Tag 2 is a Path and tag 4 a Sequence; a running path is wrapped with the new one into
    // two members, and an existing sequence gains one.
    const Case cases[] = {
        {"idle is replaced", motion::Idle{}, 2, 0},
        {"a wander is replaced at once", Animation::resting_at({5, 5}), 2, 0},
        {"a bubble is replaced", Animation::default_bubble(), 2, 0},
        {"a running path is finished first", path({{{9, 9, 0, 1}, 1}}), 4, 2},
        {"a sequence grows", motion::Sequence{{path({{{9, 9, 0, 1}, 1}}), Animation::default_bubble()}}, 4, 3},
    };
    for (const Case& c : cases) {
        Thing thing{{1, 1}, 3, 2, c.before};
        attach_motion(thing, target, std::nullopt, {10, 20}, {45, 0.5f}, 0.4f);
        EXPECT_EQ(thing.position, (Point{10, 20})) << c.name;
        EXPECT_EQ(thing.rotation, 45) << c.name;
        EXPECT_EQ(thing.scale, 0.5f) << c.name;
        ASSERT_EQ(thing.animation.tag(), c.tag_after) << c.name;
        if (c.tag_after == 4) {
            EXPECT_EQ(sequence_size(thing.animation), c.members_after) << c.name;
        } else {
            EXPECT_EQ(thing.animation, path({{target, 0.4f}})) << c.name;
        }
        EXPECT_EQ(thing.animation.get_final_pos(), (Point{100, 200})) << c.name;
    }
}

TEST(AttachMotion, TwoMotionsOnAnIdleCardMakeASequenceOfTwoPaths) {
    // A default Thing is Idle. The first call replaces it with a path; the second finds that path
    // running, so it chains both into a Sequence, and each flight takes 32 exact frames.
    Thing thing;
    attach_motion(thing, {100, 0, 0, 1}, std::nullopt, {0, 0}, {0, 1}, 0.5f);
    attach_motion(thing, {100, 100, 0, 1}, std::nullopt, thing.position, {0, 1}, 0.5f);
    EXPECT_EQ(thing.animation,
              Animation(motion::Sequence{{path({{{100, 0, 0, 1}, 0.5f}}), path({{{100, 100, 0, 1}, 0.5f}})}}));
    thing.tick_times(32, kExactFrame);
    EXPECT_EQ(thing.position, (Point{100, 0}));
    thing.tick_times(32, kExactFrame);
    EXPECT_EQ(thing.position, (Point{100, 100}));
    EXPECT_TRUE(thing.animation.is_finished());
}

TEST(AttachMotion, AnExplicitMotionIgnoresTargetAndDuration) {
    Thing thing{{0, 0}, 0, 1, Animation::resting_at({0, 0})};
    // The given bubble is used unchanged, and the target and the 3.0 s duration are ignored, but
    // the start pose is still applied.
    attach_motion(thing, {999, 999, 0, 1}, Animation::default_bubble(), {50, 60}, {0, 1}, 3.0f);
    EXPECT_EQ(thing.animation, Animation::default_bubble());
    EXPECT_EQ(thing.position, (Point{50, 60}));
}

// ---- Arrival actions ------------------------------------------------------------------------

TEST(ArrivalActions, AppliedInOrderWhenTheMotionHasEnded) {
    const Point here{300, 400};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> actions;
        Animation after;
        std::uint8_t visible_after;
    };
    // Starting from a finished empty path, the result is Idle unless code 2 is last. Code 2
    // becomes a speed-2, radius-5 wander around the stopping point. Code 0 hides the card, and any
    // other code is stored as the visible byte. In {2, 0}, the later 0 sets the motion back to
    // Idle.
    const Case cases[] = {
        {"no codes: idle", {}, motion::Idle{}, 1},
        {"2: drift around where it stopped", {2}, motion::Wander{false, {}, 2, 5, here}, 1},
        {"0: hidden", {0}, motion::Idle{}, 0},
        {"another code becomes the visible byte", {7}, motion::Idle{}, 7},
        {"wander, then hide: the last code decides the motion", {2, 0}, motion::Idle{}, 0},
        {"hide, then wander", {0, 2}, motion::Wander{false, {}, 2, 5, here}, 0},
    };
    for (const Case& c : cases) {
        Animation animation = motion::Path{};
        std::vector<std::uint8_t> actions = c.actions;
        std::uint8_t visible = 1;
        EXPECT_TRUE(run_arrival_actions(animation, actions, visible, here)) << c.name;
        EXPECT_EQ(animation, c.after) << c.name;
        EXPECT_EQ(visible, c.visible_after) << c.name;
        EXPECT_TRUE(actions.empty()) << c.name;
    }
}

TEST(ArrivalActions, WaitForTheMotionToEnd) {
    // A running path, a wander and a default Animation are each unfinished, so the call returns
    // false and leaves the motion, the codes and the visible byte for a later call.
    for (const Animation& running : {path({{{1, 1, 0, 1}, 1}}), Animation::resting_at({0, 0}), Animation()}) {
        Animation animation = running;
        std::vector<std::uint8_t> actions{0};
        std::uint8_t visible = 1;
        EXPECT_FALSE(run_arrival_actions(animation, actions, visible, {0, 0}));
        EXPECT_EQ(animation, running);
        EXPECT_EQ(actions, std::vector<std::uint8_t>{0});
        EXPECT_EQ(visible, 1);
    }
}

}  // namespace
}  // namespace animation_test
