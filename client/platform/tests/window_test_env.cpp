/*
 * Gives the shared test window a title unique to this process, opens it through the test support
 * helper at the fixed size with resizable, MSAA and borderless flags, and compares colours channel
 * by channel within a tolerance.
 */
#include "window_test_env.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace platform_test {

const char *WindowTitle()
{
    // Built on the first call only; being static, the string outlives every caller, so the
    // returned pointer stays valid for the whole process.
    static const std::string title = "brasswick-platform-tests-" + std::to_string(getpid());
    return title.c_str();
}

void EnsureWindow()
{
    test_support::open_window(kWindowWidth, kWindowHeight, WindowTitle(),
                              FLAG_WINDOW_RESIZABLE | FLAG_MSAA_4X_HINT | FLAG_BORDERLESS_WINDOWED_MODE);
}

bool SameColor(Color a, Color b, int tolerance)
{
    return (std::abs(a.r - b.r) <= tolerance) && (std::abs(a.g - b.g) <= tolerance) &&
           (std::abs(a.b - b.b) <= tolerance) && (std::abs(a.a - b.a) <= tolerance);
}

}  // namespace platform_test
