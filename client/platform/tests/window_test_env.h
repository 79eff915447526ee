// Shared window for the tests that draw: opened once per process, kept open.
#pragma once

#include "raylib.h"
#include "window_frame.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform_test {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// Title unique to this process: tests running in parallel share one X server
const char *WindowTitle();

void EnsureWindow();  // opens the window on first use
// Clear, draw, read back (before the swap)
inline Image Frame(Color background, const std::function<void()> &draw)
{
    return test_support::frame(background, draw);
}

// Fixture for suites that need the window
class WindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureWindow(); }
    void SetUp() override { ASSERT_TRUE(IsWindowReady()) << "no display: run under xvfb-run"; }
};

bool SameColor(Color a, Color b, int tolerance = 0);

}  // namespace platform_test
