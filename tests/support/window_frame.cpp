/*
 * Opens the raylib test window at most once per process and captures drawn frames as images.
 */
#include "window_frame.h"

#include <chrono>
#include <thread>

namespace test_support {

bool open_window(int width, int height, const char* title, unsigned flags) {
    if (IsWindowReady()) return true;
    SetTraceLogLevel(LOG_WARNING);
    SetConfigFlags(flags);
    // InitWindow can fail when the X server refuses the connection, so up to five tries are made,
    // 200 ms apart after the first.
    for (int attempt = 0; attempt < 5 && !IsWindowReady(); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        InitWindow(width, height, title);
    }
    return IsWindowReady();
}

Image frame(Color background, const std::function<void()>& draw) {
    BeginDrawing();
    ClearBackground(background);
    draw();
    // Read before EndDrawing swaps buffers, so the image holds this frame's drawing.
    Image image = LoadImageFromScreen();
    EndDrawing();
    return image;
}

}  // namespace test_support
