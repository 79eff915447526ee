#include "window_test_env.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform_test {

const char *WindowTitle()
{
    static const std::string title = "brasswick-platform-tests-" + std::to_string(getpid());
    return title.c_str();
}

void EnsureWindow()
{
    if (IsWindowReady()) return;
    SetTraceLogLevel(LOG_WARNING);
    SetConfigFlags(FLAG_WINDOW_RESIZABLE | FLAG_MSAA_4X_HINT | FLAG_BORDERLESS_WINDOWED_MODE);
    // A loaded X server now and then refuses a connection: try again before giving up
    for (int attempt = 0; (attempt < 5) && !IsWindowReady(); attempt++) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        InitWindow(kWindowWidth, kWindowHeight, WindowTitle());
    }
}

Image Frame(Color background, const std::function<void()> &draw)
{
    BeginDrawing();
    ClearBackground(background);
    draw();
    Image image = LoadImageFromScreen();
    EndDrawing();
    return image;
}

bool SameColor(Color a, Color b, int tolerance)
{
    return (std::abs(a.r - b.r) <= tolerance) && (std::abs(a.g - b.g) <= tolerance) &&
           (std::abs(a.b - b.b) <= tolerance) && (std::abs(a.a - b.a) <= tolerance);
}

} // namespace platform_test
