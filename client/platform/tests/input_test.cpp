// Per-frame input state, queues, exit key, resizing and clipboard, through the same handlers
// the GLFW callbacks use; one test drives the real X server with xdotool.
#include "platform_hooks.h"
#include "window_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform_test;
namespace hooks = brasswick::platform::hooks;

namespace {

// These match GLFW's release, press and repeat codes, so the hooks receive exactly what the GLFW
// key callback would pass.
constexpr int kPress = 1, kRelease = 0, kRepeat = 2;

// Edges, queues and wheel movement are renewed at each frame boundary, so each call here is one
// step in the per-frame rules tested below.
void NextFrame()
{
    BeginDrawing();
    EndDrawing();
}

struct FrameState
{
    bool pressed, down, released;
};

struct KeyFrameCase
{
    const char *name;
    // actions[i] and expected[i] describe the same frame, so expected must be at least as long as
    // actions.
    std::vector<std::vector<int>> actions;  // GLFW actions arriving before each frame
    std::vector<FrameState> expected;       // state read during each frame
};

// Printed by name in test listings
void PrintTo(const KeyFrameCase &c, std::ostream *out)
{
    *out << c.name;
}

class WindowKeyFrames : public WindowTest, public ::testing::WithParamInterface<KeyFrameCase>
{
};

TEST_P(WindowKeyFrames, PressedAndReleasedLastOneFrame)
{
    const KeyFrameCase &c = GetParam();
    // A fresh frame first, so edges left by an earlier test cannot show in frame 0.
    NextFrame();
    for (size_t frame = 0; frame < c.actions.size(); frame++) {
        // Queries follow the injection without a frame in between, so injected state is readable
        // in the same frame. In the tap case, down then up leaves neither pressed nor down set.
        for (int action : c.actions[frame]) hooks::InjectKey(KEY_SPACE, action);
        const FrameState &e = c.expected[frame];
        EXPECT_EQ(IsKeyPressed(KEY_SPACE), e.pressed) << "frame " << frame;
        EXPECT_EQ(IsKeyDown(KEY_SPACE), e.down) << "frame " << frame;
        EXPECT_EQ(IsKeyReleased(KEY_SPACE), e.released) << "frame " << frame;
        NextFrame();
    }
    // Space is released and committed so the next test starts with it up.
    hooks::InjectKey(KEY_SPACE, kRelease);
    NextFrame();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowKeyFrames,
    ::testing::Values(
        KeyFrameCase{
            "press_hold_release",
            { { kPress }, {}, { kRelease }, {} },
            { { true, true, false }, { false, true, false }, { false, false, true }, { false, false, false } } },
        KeyFrameCase{ "repeat_is_not_a_new_press",
                      { { kPress }, { kRepeat }, { kRepeat } },
                      { { true, true, false }, { false, true, false }, { false, true, false } } },
        // Down and up between two frames: raylib sees neither edge
        KeyFrameCase{ "tap_within_one_poll",
                      { { kPress, kRelease }, {} },
                      { { false, false, false }, { false, false, false } } }),
    [](const auto &info) { return std::string(info.param.name); });

class WindowInput : public WindowTest
{
};

TEST_F(WindowInput, KeyQueriesRejectCodesOutOfRange)
{
    // 0, negative codes, and codes from 512 up all read as false rather than indexing past the key
    // arrays.
    for (int key : { -1, 0, 512, 100000 }) {
        EXPECT_FALSE(IsKeyPressed(key));
        EXPECT_FALSE(IsKeyDown(key));
        EXPECT_FALSE(IsKeyReleased(key));
    }
    EXPECT_FALSE(IsMouseButtonDown(-1));
    EXPECT_FALSE(IsMouseButtonPressed(8));
}

TEST_F(WindowInput, CharQueueReturnsCodepointsInOrderAndEmptiesEachFrame)
{
    NextFrame();
    // 0xE9 needs two UTF-8 bytes and 0x1F0A1 lies beyond 16 bits, so whole code points are queued,
    // not bytes or UTF-16 units; 0 marks an empty queue.
    for (unsigned int c : { 0x48u, 0xE9u, 0x1F0A1u }) hooks::InjectChar(c);
    EXPECT_EQ(GetCharPressed(), 0x48);
    EXPECT_EQ(GetCharPressed(), 0xE9);
    EXPECT_EQ(GetCharPressed(), 0x1F0A1);
    EXPECT_EQ(GetCharPressed(), 0);

    hooks::InjectChar('x');
    NextFrame();
    EXPECT_EQ(GetCharPressed(), 0) << "unread characters do not outlive their frame";

    // Twenty are injected but only 16 can be read back, so the extra four are dropped, not queued.
    for (int i = 0; i < 20; i++) hooks::InjectChar('a' + i);
    int read = 0;
    while (GetCharPressed() != 0) read++;
    EXPECT_EQ(read, 16) << "the queue holds 16 code points";
}

TEST_F(WindowInput, KeyPressQueueKeepsOrder)
{
    NextFrame();
    hooks::InjectKey(KEY_C, kPress);
    hooks::InjectKey(KEY_V, kPress);
    EXPECT_EQ(GetKeyPressed(), KEY_C);
    EXPECT_EQ(GetKeyPressed(), KEY_V);
    EXPECT_EQ(GetKeyPressed(), 0);
    // Both keys are released so they are not left down for the next test.
    hooks::InjectKey(KEY_C, kRelease);
    hooks::InjectKey(KEY_V, kRelease);
    NextFrame();
}

TEST_F(WindowInput, MouseButtonsPositionAndWheelPerFrame)
{
    NextFrame();
    hooks::InjectMouseMove(123.5, 45.25);
    hooks::InjectMouseButton(MOUSE_BUTTON_LEFT, kPress);
    // Two scroll events in one frame add up to -2.
    hooks::InjectScroll(0, -1);
    hooks::InjectScroll(0, -1);
    EXPECT_EQ(GetMousePosition().x, 123.5f);
    EXPECT_EQ(GetMousePosition().y, 45.25f);
    EXPECT_TRUE(IsMouseButtonPressed(MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(IsMouseButtonPressed(MOUSE_BUTTON_RIGHT));
    EXPECT_FLOAT_EQ(GetMouseWheelMove(), -2.0f);

    NextFrame();
    EXPECT_FALSE(IsMouseButtonPressed(MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
    EXPECT_FLOAT_EQ(GetMouseWheelMove(), 0.0f) << "wheel movement lasts one frame";
    hooks::InjectScroll(3, 1);
    // With x = 3 and y = 1, the larger magnitude wins, so 3 is returned.
    EXPECT_FLOAT_EQ(GetMouseWheelMove(), 3.0f) << "the axis that moved more";

    hooks::InjectMouseButton(MOUSE_BUTTON_LEFT, kRelease);
    // A release is visible in the frame it arrives and is gone the next.
    EXPECT_TRUE(IsMouseButtonReleased(MOUSE_BUTTON_LEFT));
    NextFrame();
    EXPECT_FALSE(IsMouseButtonReleased(MOUSE_BUTTON_LEFT));
}

TEST_F(WindowInput, ExitKeyRequestsCloseUnlessDisabled)
{
    NextFrame();
    // An exit key of 0 disables the close request.
    SetExitKey(0);
    hooks::InjectKey(KEY_ESCAPE, kPress);
    NextFrame();
    EXPECT_FALSE(WindowShouldClose()) << "exit key 0: Escape does not close";
    hooks::InjectKey(KEY_ESCAPE, kRelease);

    SetExitKey(KEY_ESCAPE);
    hooks::InjectKey(KEY_ESCAPE, kPress);
    NextFrame();
    EXPECT_TRUE(WindowShouldClose());
    hooks::InjectKey(KEY_ESCAPE, kRelease);
    NextFrame();
    EXPECT_FALSE(WindowShouldClose()) << "one request is reported once";
    SetExitKey(0);
}

TEST_F(WindowInput, ResizeIsReportedForOneFrame)
{
    NextFrame();
    SetWindowSize(700, 500);
    // The window system applies the size asynchronously, so up to 50 frames are polled for the
    // resize flag.
    for (int i = 0; (i < 50) && !IsWindowResized(); i++) NextFrame();
    EXPECT_TRUE(IsWindowResized());
    EXPECT_EQ(GetScreenWidth(), 700);
    EXPECT_EQ(GetRenderHeight(), 500);
    // A red square in the new bottom-right corner lands at (695, 495) only if drawing uses 700 x
    // 500.
    Image image = Frame(BLACK, [] { DrawRectangle(690, 490, 10, 10, Color{ 255, 0, 0, 255 }); });
    EXPECT_EQ(image.width, 700);
    EXPECT_EQ(GetImageColor(image, 695, 495).r, 255) << "the projection follows the new size";
    UnloadImage(image);
    // Frame ends a frame, which clears the one-frame resize flag.
    EXPECT_FALSE(IsWindowResized());

    // The default size is restored and awaited so later tests using this window see kWindowWidth.
    SetWindowSize(kWindowWidth, kWindowHeight);
    for (int i = 0; (i < 50) && (GetScreenWidth() != kWindowWidth); i++) NextFrame();
    EXPECT_EQ(GetScreenWidth(), kWindowWidth);
}

TEST_F(WindowInput, ClipboardRoundTripsUtf8)
{
    SetClipboardText("h\xC3\xA9llo");
    const char *text = GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "h\xC3\xA9llo");
}

TEST_F(WindowInput, TargetFpsPacesFramesAndZeroUnlimits)
{
    // The first frame after the change may be unpaced, so the second frame's time is checked, with
    // 1 ms of slack for the timer.
    SetTargetFPS(30);
    NextFrame();
    NextFrame();
    EXPECT_GE(GetFrameTime(), 1.0f / 30 - 0.001f) << "a paced frame lasts at least the target time";
    SetTargetFPS(0);
    NextFrame();
    // With a target of 0, frames are not paced, but each still has a positive measured time.
    EXPECT_GT(GetFrameTime(), 0.0f);
    EXPECT_GE(GetFPS(), 0);
}

// Real X events: the pointer moved and clicked by xdotool reach the GLFW callbacks
TEST_F(WindowInput, XServerMouseEventsArrive)
{
    // command -v fails when xdotool is absent, which skips the test rather than failing it.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool not installed";
    SetWindowPosition(0, 0);
    NextFrame();
    // Raised first: windows of tests running in parallel may overlap this one
    std::string command = std::string("xdotool search --name '^") + WindowTitle() +
                          "$' | head -1 | "
                          "xargs -I{} xdotool windowraise {} mousemove --window {} 77 66 mousedown 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    bool pressed = false;
    // X events arrive asynchronously, so up to 200 frames are polled.
    for (int i = 0; (i < 200) && !pressed; i++) {
        NextFrame();
        pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    }
    EXPECT_TRUE(pressed);
    EXPECT_EQ(GetMouseX(), 77);
    EXPECT_EQ(GetMouseY(), 66);
    // The button is released so the X server is not left with it held for other tests.
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
    for (int i = 0; (i < 200) && IsMouseButtonDown(MOUSE_BUTTON_LEFT); i++) NextFrame();
    EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
}

}  // namespace
