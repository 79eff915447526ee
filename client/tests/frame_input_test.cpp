/*
 * Unit tests for per-frame input tracking: the 300 ms double-click window, the double-click flag
 * on the backend, held-backspace timestamps and the F3 frame-limit toggle. Every test passes
 * explicit time points into track_frame_input or is_double_click, so the results never depend on
 * the real clock. The DoubleClick and HeldKeys tests build a fresh RlBackend and feed it one
 * FrameInput per simulated frame.
 */
#include <gtest/gtest.h>

#include "app/frame_input.h"

namespace frame_input_test {
namespace {

using namespace std::chrono_literals;
using client::app::FrameInput;
using client::app::track_frame_input;
using client::renderer::Clock;
using client::renderer::RlBackend;

// A million hours past the clock's epoch, so a default last press time is far more than 300 ms
// before any press at kStart.
const Clock::time_point kStart = Clock::time_point{} + 1'000'000h;

// The three flags map one to one onto a frame's left click, backspace press and backspace release.
FrameInput input(bool left, bool backspace_down, bool backspace_up) {
    FrameInput in;
    in.left_pressed = left;
    in.backspace_pressed = backspace_down;
    in.backspace_released = backspace_up;
    return in;
}

TEST(DoubleClick, SecondPressWithinThreeHundredMilliseconds) {
    struct Case {
        Clock::duration gap;
        bool expected;
    };
    // The cases pin the boundary: a gap of 300.999 ms still counts as a double click and 301 ms
    // does not.
    const Case cases[] = {{0ms, true}, {1ms, true}, {300ms, true}, {300999us, true}, {301ms, false}, {5s, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(client::app::is_double_click(kStart, kStart + c.gap), c.expected)
            << std::chrono::duration_cast<std::chrono::microseconds>(c.gap).count() << "us";
    }
}

TEST(DoubleClick, FlagLastsOnlyTheFrameOfTheSecondPress) {
    RlBackend rl(100, 100);
    const FrameInput press = input(true, false, false);
    const FrameInput idle{};

    track_frame_input(rl, press, kStart);  // long after the epoch: a single click
    EXPECT_FALSE(rl.double_click);
    // An idle frame between presses leaves the press time alone, so the next press is still
    // measured from kStart.
    track_frame_input(rl, idle, kStart + 100ms);
    EXPECT_FALSE(rl.double_click);
    track_frame_input(rl, press, kStart + 300ms);
    EXPECT_TRUE(rl.double_click);
    track_frame_input(rl, idle, kStart + 310ms);
    EXPECT_FALSE(rl.double_click);
    // Measured from the latest press, so a third press 301 ms later is single.
    track_frame_input(rl, press, kStart + 601ms);
    EXPECT_FALSE(rl.double_click);
    EXPECT_EQ(rl.last_left_press, kStart + 601ms);
}

TEST(HeldKeys, BackspaceRecordedWhileDown) {
    RlBackend rl(100, 100);
    track_frame_input(rl, input(false, true, false), kStart);
    ASSERT_EQ(rl.held_keys.count(KEY_BACKSPACE), 1u);
    EXPECT_EQ(rl.held_keys.at(KEY_BACKSPACE), kStart);

    // An empty frame keeps the original press time; only a new press or a release changes the
    // entry.
    track_frame_input(rl, {}, kStart + 50ms);
    EXPECT_EQ(rl.held_keys.at(KEY_BACKSPACE), kStart);

    track_frame_input(rl, input(false, true, false), kStart + 80ms);  // pressed again: overwritten
    EXPECT_EQ(rl.held_keys.at(KEY_BACKSPACE), kStart + 80ms);

    // A release removes the key from held_keys rather than storing a time.
    track_frame_input(rl, input(false, false, true), kStart + 90ms);
    EXPECT_EQ(rl.held_keys.count(KEY_BACKSPACE), 0u);
}

TEST(FrameLimit, F3TogglesBetweenOneTwentyAndUnlimited) {
    // The toggle swaps 120 and 0 (unlimited), so applying it twice gets back to 120.
    EXPECT_EQ(client::app::toggled_frame_limit(120), 0);
    EXPECT_EQ(client::app::toggled_frame_limit(0), 120);
    EXPECT_EQ(client::app::toggled_frame_limit(client::app::toggled_frame_limit(120)), 120);
}

}  // namespace
}  // namespace frame_input_test
