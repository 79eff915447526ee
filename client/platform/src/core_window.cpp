/**********************************************************************************************
*
*   core_window.cpp - window, OpenGL context, frame loop, timing and logging
*
*   One GLFW window with an OpenGL 3.3 core context (functions through libepoxy). A frame runs
*   BeginDrawing .. EndDrawing; EndDrawing flushes the batch, swaps, sleeps to the target frame
*   time and polls input, so input changes become visible between frames.
*
*   Configuration flags: at creation only FLAG_WINDOW_RESIZABLE, FLAG_MSAA_4X_HINT,
*   FLAG_WINDOW_UNDECORATED, FLAG_WINDOW_HIDDEN, FLAG_WINDOW_TOPMOST and FLAG_VSYNC_HINT take
*   effect; FLAG_BORDERLESS_WINDOWED_MODE is only recorded (it acts through later window-state
*   toggles), so the window opens at the requested size.
*
**********************************************************************************************/
#include "platform_internal.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace brasswick::platform {

//----------------------------------------------------------------------------------
// Types and globals
//----------------------------------------------------------------------------------
namespace {

constexpr int kFpsCaptureFrames = 30;       // frames averaged by GetFPS
constexpr float kFpsAverageSeconds = 0.5f;  // over about this long

struct CoreState
{
    GLFWwindow *window = nullptr;
    bool ready = false;
    bool shouldClose = false;
    unsigned int flags = 0;
    int screenWidth = 0, screenHeight = 0;
    int renderWidth = 0, renderHeight = 0;
    bool resizedLastFrame = false;
    bool usingTexture = false;
    bool cursorHidden = false;
};

struct TimeState
{
    double current = 0, previous = 0;
    double update = 0, draw = 0, frame = 0;
    double target = 0;  // seconds per frame, 0 = unlimited
    unsigned long long frameCounter = 0;
};

struct FpsState
{
    int index = 0;
    float history[kFpsCaptureFrames] = {};
    float average = 0, last = 0;
};

CoreState gCore;
TimeState gTime;
FpsState gFps;
std::atomic<int> gTraceLogLevel{ LOG_INFO };  // read by font-baking worker threads

//----------------------------------------------------------------------------------
// Module functions
//----------------------------------------------------------------------------------
void OnGlfwError(int code, const char *description)
{
    TraceLog(LOG_WARNING, "GLFW: Error: %i Description: %s", code, description);
}

void OnWindowSize(GLFWwindow *, int width, int height)
{
    gCore.screenWidth = width;
    gCore.screenHeight = height;
    gCore.resizedLastFrame = true;
}

void OnFramebufferSize(GLFWwindow *, int width, int height)
{
    gCore.renderWidth = width;
    gCore.renderHeight = height;
    ResizeScreenTarget(width, height);
}

GLFWwindow *CreateWindow(int width, int height, const char *title)
{
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, (gCore.flags & FLAG_WINDOW_RESIZABLE) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, (gCore.flags & FLAG_WINDOW_UNDECORATED) ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, (gCore.flags & FLAG_WINDOW_HIDDEN) ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_FLOATING, (gCore.flags & FLAG_WINDOW_TOPMOST) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, (gCore.flags & FLAG_MSAA_4X_HINT) ? 4 : 0);

    GLFWwindow *window = glfwCreateWindow(width, height, (title != nullptr) ? title : "", nullptr, nullptr);
    if ((window == nullptr) && (gCore.flags & FLAG_MSAA_4X_HINT)) {
        TraceLog(LOG_WARNING, "DISPLAY: MSAA 4x not available, trying without it");
        glfwWindowHint(GLFW_SAMPLES, 0);
        window = glfwCreateWindow(width, height, (title != nullptr) ? title : "", nullptr, nullptr);
    }
    return window;
}

}  // namespace

//----------------------------------------------------------------------------------
// Internal interface
//----------------------------------------------------------------------------------
GLFWwindow *Window()
{
    return gCore.window;
}
bool GpuReady()
{
    return gCore.ready;
}

}  // namespace brasswick::platform

using namespace brasswick::platform;

//----------------------------------------------------------------------------------
// Window
//----------------------------------------------------------------------------------

// Open the window and its OpenGL context
void InitWindow(int width, int height, const char *title)
{
    if (gCore.ready) {
        TraceLog(LOG_WARNING, "SYSTEM: Window already initialized");
        return;
    }
    TraceLog(LOG_INFO, "Initializing raylib %s (Brasswick platform layer)", RAYLIB_VERSION);

    glfwSetErrorCallback(OnGlfwError);
    if (glfwInit() == GLFW_FALSE) {
        TraceLog(LOG_WARNING, "GLFW: Failed to initialize GLFW");
        return;
    }

    if ((width <= 0) || (height <= 0)) {
        const GLFWvidmode *mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
        if (mode != nullptr) {
            if (width <= 0) width = mode->width;
            if (height <= 0) height = mode->height;
        }
    }

    GLFWwindow *window = CreateWindow(width, height, title);
    if (window == nullptr) {
        TraceLog(LOG_WARNING, "GLFW: Failed to initialize Window");
        glfwTerminate();
        return;
    }
    glfwMakeContextCurrent(window);
    if (epoxy_gl_version() < 33) {
        TraceLog(LOG_WARNING, "GL: OpenGL 3.3 core not available (got %i)", epoxy_gl_version());
        glfwDestroyWindow(window);
        glfwTerminate();
        return;
    }
    glfwSwapInterval((gCore.flags & FLAG_VSYNC_HINT) ? 1 : 0);

    gCore.window = window;
    glfwGetWindowSize(window, &gCore.screenWidth, &gCore.screenHeight);
    glfwGetFramebufferSize(window, &gCore.renderWidth, &gCore.renderHeight);
    if (!InitRenderer(gCore.renderWidth, gCore.renderHeight)) {
        TraceLog(LOG_WARNING, "GL: Failed to create the default shader");
        glfwDestroyWindow(window);
        glfwTerminate();
        gCore.window = nullptr;
        return;
    }
    if (gCore.flags & FLAG_MSAA_4X_HINT) glEnable(GL_MULTISAMPLE);

    // Centred in the monitor's work area, title bar kept on screen
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &areaX, &areaY, &areaWidth, &areaHeight);
    if ((areaWidth > 0) && (areaHeight > 0))
        glfwSetWindowPos(window, std::max(areaX, areaX + (areaWidth - gCore.screenWidth) / 2),
                         std::max(areaY, areaY + (areaHeight - gCore.screenHeight) / 2));

    glfwSetWindowSizeCallback(window, OnWindowSize);
    glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
    ResetInputState();
    InstallInputCallbacks(window);

    gCore.ready = true;
    gCore.shouldClose = false;
    gCore.resizedLastFrame = false;
    gCore.usingTexture = false;
    gTime.previous = GetTime();
    gTime.frameCounter = 0;
    gFps = FpsState{};
    TraceLog(LOG_INFO, "DISPLAY: Window %i x %i, framebuffer %i x %i, GL %s", gCore.screenWidth, gCore.screenHeight,
             gCore.renderWidth, gCore.renderHeight, reinterpret_cast<const char *>(glGetString(GL_VERSION)));
}

// Close the window and release the context
void CloseWindow(void)
{
    if (!gCore.ready) return;
    CloseRenderer();
    glfwDestroyWindow(gCore.window);
    glfwTerminate();
    gCore = CoreState{ .flags = gCore.flags };
    ResetInputState();
    TraceLog(LOG_INFO, "Window closed successfully");
}

// Close requested by the window's close button or the exit key, seen once per request
bool WindowShouldClose(void)
{
    return gCore.ready ? gCore.shouldClose : true;
}

// Window and context exist
bool IsWindowReady(void)
{
    return gCore.ready;
}

// Window size changed during the last frame's event polling
bool IsWindowResized(void)
{
    return gCore.resizedLastFrame;
}

// Maximize a resizable window
void MaximizeWindow(void)
{
    if (!gCore.ready) return;
    if (glfwGetWindowAttrib(gCore.window, GLFW_RESIZABLE) == GLFW_TRUE) {
        glfwMaximizeWindow(gCore.window);
        gCore.flags |= FLAG_WINDOW_MAXIMIZED;
    }
}

// Move the window (top-left corner, screen pixels)
void SetWindowPosition(int x, int y)
{
    if (gCore.ready) glfwSetWindowPos(gCore.window, x, y);
}

// Resize the window; IsWindowResized reports it after the next poll
void SetWindowSize(int width, int height)
{
    if (gCore.ready) glfwSetWindowSize(gCore.window, width, height);
}

// Window size in screen pixels
int GetScreenWidth(void)
{
    return gCore.screenWidth;
}
int GetScreenHeight(void)
{
    return gCore.screenHeight;
}
// Framebuffer size in pixels
int GetRenderWidth(void)
{
    return gCore.renderWidth;
}
int GetRenderHeight(void)
{
    return gCore.renderHeight;
}

// Put UTF-8 text on the clipboard
void SetClipboardText(const char *text)
{
    if (gCore.ready && (text != nullptr)) glfwSetClipboardString(gCore.window, text);
}

// UTF-8 text of the clipboard; NULL when it holds no text
const char *GetClipboardText(void)
{
    return gCore.ready ? glfwGetClipboardString(gCore.window) : nullptr;
}

// Show the system cursor over the window
void ShowCursor(void)
{
    if (!gCore.ready) return;
    glfwSetInputMode(gCore.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    gCore.cursorHidden = false;
}

// Hide the system cursor over the window (it still moves)
void HideCursor(void)
{
    if (!gCore.ready) return;
    glfwSetInputMode(gCore.window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    gCore.cursorHidden = true;
}

// System cursor hidden by HideCursor
bool IsCursorHidden(void)
{
    return gCore.cursorHidden;
}

//----------------------------------------------------------------------------------
// Drawing modes
//----------------------------------------------------------------------------------

// Fill the current target (within the scissor rectangle, if enabled) with a colour
void ClearBackground(Color color)
{
    if (gCore.ready) ClearTarget(color);
}

// Start a frame: time since the last frame's end counts as update time
void BeginDrawing(void)
{
    gTime.current = GetTime();
    gTime.update = gTime.current - gTime.previous;
    gTime.previous = gTime.current;
    rlLoadIdentity();
}

// Finish a frame: flush, swap, wait for the target frame time, poll input
void EndDrawing(void)
{
    if (!gCore.ready) return;
    rlDrawRenderBatchActive();

    double swapStart = NowSeconds();
    double swapCpuStart = ThreadCpuSeconds();
    glfwSwapBuffers(gCore.window);
    AddGlSeconds(NowSeconds() - swapStart, ThreadCpuSeconds() - swapCpuStart);

    gTime.current = GetTime();
    gTime.draw = gTime.current - gTime.previous;
    gTime.previous = gTime.current;
    gTime.frame = gTime.update + gTime.draw;
    if (gTime.frame < gTime.target) {
        WaitTime(gTime.target - gTime.frame);
        gTime.current = GetTime();
        double waited = gTime.current - gTime.previous;
        gTime.previous = gTime.current;
        gTime.frame += waited;
    }

    BeginInputFrame();
    gCore.resizedLastFrame = false;
    glfwPollEvents();
    gCore.shouldClose = (glfwWindowShouldClose(gCore.window) == GLFW_TRUE);
    glfwSetWindowShouldClose(gCore.window, GLFW_FALSE);
    gTime.frameCounter++;
}

// Draw into a render texture, with the projection of its size
void BeginTextureMode(RenderTexture2D target)
{
    if (!gCore.ready) return;
    BindTextureTarget(target.id, target.texture.width, target.texture.height);
    gCore.usingTexture = true;
}

// Back to drawing into the window
void EndTextureMode(void)
{
    if (!gCore.ready) return;
    BindScreenTarget();
    gCore.usingTexture = false;
}

// Clip to a rectangle given with y from the top of the current target
void BeginScissorMode(int x, int y, int width, int height)
{
    rlEnableScissorTest();
    rlScissor(x, CurrentTargetHeight() - (y + height), width, height);
}

// Stop clipping
void EndScissorMode(void)
{
    rlDisableScissorTest();
}

//----------------------------------------------------------------------------------
// Timing
//----------------------------------------------------------------------------------

// Frame rate to pace EndDrawing to; below 1 means unlimited
void SetTargetFPS(int fps)
{
    gTime.target = (fps < 1) ? 0.0 : 1.0 / static_cast<double>(fps);
    TraceLog(LOG_INFO, "TIMER: Target time per frame: %02.03f milliseconds",
             static_cast<float>(gTime.target) * 1000.0f);
}

// Seconds the previous frame took: update, draw and wait
float GetFrameTime(void)
{
    return static_cast<float>(gTime.frame);
}

// Seconds since the window library started
double GetTime(void)
{
    return glfwGetTime();
}

// Frames per second averaged over the last half second
int GetFPS(void)
{
    if (gTime.frameCounter == 0) gFps = FpsState{};
    float frameTime = GetFrameTime();
    if (frameTime == 0.0f) return 0;

    float now = static_cast<float>(GetTime());
    if ((now - gFps.last) > kFpsAverageSeconds / kFpsCaptureFrames) {
        gFps.last = now;
        gFps.index = (gFps.index + 1) % kFpsCaptureFrames;
        gFps.average -= gFps.history[gFps.index];
        gFps.history[gFps.index] = frameTime / kFpsCaptureFrames;
        gFps.average += gFps.history[gFps.index];
    }
    return (gFps.average > 0.0f) ? static_cast<int>(std::round(1.0f / gFps.average)) : 0;
}

// Sleep for most of the time, then spin for the last 5 % to wake up on time
void WaitTime(double seconds)
{
    if (seconds <= 0.0) return;
    double destination = NowSeconds() + seconds;
    double sleepSeconds = seconds - seconds * 0.05;
    struct timespec request;
    request.tv_sec = static_cast<time_t>(sleepSeconds);
    request.tv_nsec = static_cast<long>((sleepSeconds - static_cast<double>(request.tv_sec)) * 1e9);
    while (nanosleep(&request, &request) == -1) {
    }
    while (NowSeconds() < destination) {
    }
}

//----------------------------------------------------------------------------------
// Configuration, logging and memory
//----------------------------------------------------------------------------------

// Flags applied by the next InitWindow
void SetConfigFlags(unsigned int flags)
{
    gCore.flags |= flags;
}

// Lowest level TraceLog prints
void SetTraceLogLevel(int logLevel)
{
    gTraceLogLevel = logLevel;
}

// Print "LEVEL: message" to standard output in one write; LOG_FATAL ends the program
void TraceLog(int logLevel, const char *text, ...)
{
    if ((text == nullptr) || (logLevel < gTraceLogLevel)) return;
    const char *prefix = "";
    switch (logLevel) {
        case LOG_TRACE: prefix = "TRACE: "; break;
        case LOG_DEBUG: prefix = "DEBUG: "; break;
        case LOG_INFO: prefix = "INFO: "; break;
        case LOG_WARNING: prefix = "WARNING: "; break;
        case LOG_ERROR: prefix = "ERROR: "; break;
        case LOG_FATAL: prefix = "FATAL: "; break;
        default: break;
    }
    char buffer[1024];
    int used = std::snprintf(buffer, sizeof(buffer), "%s", prefix);
    va_list args;
    va_start(args, text);
    std::vsnprintf(buffer + used, sizeof(buffer) - used - 1, text, args);
    va_end(args);
    std::fprintf(stdout, "%s\n", buffer);
    if (logLevel == LOG_FATAL) std::exit(EXIT_FAILURE);
}

// Zeroed allocation, freed with MemFree
void *MemAlloc(unsigned int size)
{
    return std::calloc(size, 1);
}
void MemFree(void *ptr)
{
    std::free(ptr);
}
