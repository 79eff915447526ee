/**********************************************************************************************
*
*   input.cpp - keyboard, mouse and text input
*
*   GLFW callbacks write the "current" state; EndDrawing copies current to "previous" before
*   polling, so "pressed" means up in the previous frame and down in this one. Key presses and
*   typed code points are queued (16 each) and read one per call.
*
**********************************************************************************************/
#include "platform_hooks.h"
#include "platform_internal.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstring>

namespace brasswick::platform {

//----------------------------------------------------------------------------------
// Defines, types and globals
//----------------------------------------------------------------------------------
namespace {

constexpr int kMaxKeys = 512;
constexpr int kMaxMouseButtons = 8;
constexpr int kMaxQueue = 16;

struct InputState
{
    unsigned char currentKey[kMaxKeys];
    unsigned char previousKey[kMaxKeys];
    unsigned char repeatKey[kMaxKeys];
    int keyQueue[kMaxQueue];
    int keyQueueCount;
    int charQueue[kMaxQueue];
    int charQueueCount;
    int exitKey = KEY_ESCAPE;
    unsigned char currentButton[kMaxMouseButtons];
    unsigned char previousButton[kMaxMouseButtons];
    Vector2 position;
    Vector2 wheel;
};

InputState gInput;

bool ValidKey(int key)
{
    return (key > 0) && (key < kMaxKeys);
}
bool ValidButton(int button)
{
    return (button >= 0) && (button < kMaxMouseButtons);
}

int PopFront(int *queue, int &count)
{
    if (count == 0) return 0;
    int value = queue[0];
    std::memmove(queue, queue + 1, (count - 1) * sizeof(int));
    count--;
    return value;
}

//----------------------------------------------------------------------------------
// Event handlers (shared by the GLFW callbacks and the test hooks)
//----------------------------------------------------------------------------------
void HandleKey(int key, int action)
{
    if (!ValidKey(key)) return;
    if (action == GLFW_RELEASE)
        gInput.currentKey[key] = 0;
    else if (action == GLFW_PRESS)
        gInput.currentKey[key] = 1;
    else if (action == GLFW_REPEAT)
        gInput.repeatKey[key] = 1;

    if ((action == GLFW_PRESS) && (gInput.keyQueueCount < kMaxQueue)) gInput.keyQueue[gInput.keyQueueCount++] = key;
    if ((action == GLFW_PRESS) && (key == gInput.exitKey) && (Window() != nullptr))
        glfwSetWindowShouldClose(Window(), GLFW_TRUE);
}

void HandleChar(unsigned int codepoint)
{
    if (gInput.charQueueCount < kMaxQueue) gInput.charQueue[gInput.charQueueCount++] = static_cast<int>(codepoint);
}

void HandleMouseButton(int button, int action)
{
    if (ValidButton(button)) gInput.currentButton[button] = (action == GLFW_PRESS) ? 1 : 0;
}

void HandleMouseMove(double x, double y)
{
    gInput.position = Vector2{ static_cast<float>(x), static_cast<float>(y) };
}

void HandleScroll(double dx, double dy)
{
    gInput.wheel.x += static_cast<float>(dx);
    gInput.wheel.y += static_cast<float>(dy);
}

void OnKey(GLFWwindow *, int key, int, int action, int)
{
    HandleKey(key, action);
}
void OnChar(GLFWwindow *, unsigned int codepoint)
{
    HandleChar(codepoint);
}
void OnMouseButton(GLFWwindow *, int button, int action, int)
{
    HandleMouseButton(button, action);
}
void OnCursorPos(GLFWwindow *, double x, double y)
{
    HandleMouseMove(x, y);
}
void OnScroll(GLFWwindow *, double dx, double dy)
{
    HandleScroll(dx, dy);
}

}  // namespace

//----------------------------------------------------------------------------------
// Internal interface
//----------------------------------------------------------------------------------
void InstallInputCallbacks(GLFWwindow *window)
{
    glfwSetKeyCallback(window, OnKey);
    glfwSetCharCallback(window, OnChar);
    glfwSetMouseButtonCallback(window, OnMouseButton);
    glfwSetCursorPosCallback(window, OnCursorPos);
    glfwSetScrollCallback(window, OnScroll);
}

void BeginInputFrame()
{
    std::memcpy(gInput.previousKey, gInput.currentKey, sizeof(gInput.currentKey));
    std::memset(gInput.repeatKey, 0, sizeof(gInput.repeatKey));
    std::memcpy(gInput.previousButton, gInput.currentButton, sizeof(gInput.currentButton));
    gInput.keyQueueCount = 0;
    gInput.charQueueCount = 0;
    gInput.wheel = Vector2{ 0.0f, 0.0f };
}

void ResetInputState()
{
    int exitKey = gInput.exitKey;
    gInput = InputState{};
    gInput.exitKey = exitKey;
}

namespace hooks {
void InjectKey(int key, int action)
{
    HandleKey(key, action);
}
void InjectChar(unsigned int codepoint)
{
    HandleChar(codepoint);
}
void InjectMouseButton(int button, int action)
{
    HandleMouseButton(button, action);
}
void InjectMouseMove(double x, double y)
{
    HandleMouseMove(x, y);
}
void InjectScroll(double dx, double dy)
{
    HandleScroll(dx, dy);
}
}  // namespace hooks

}  // namespace brasswick::platform

using namespace brasswick::platform;

//----------------------------------------------------------------------------------
// Keyboard
//----------------------------------------------------------------------------------

// Key went down since the previous frame
bool IsKeyPressed(int key)
{
    return ValidKey(key) && (gInput.previousKey[key] == 0) && (gInput.currentKey[key] == 1);
}

// Key auto-repeated since the previous frame
bool IsKeyPressedRepeat(int key)
{
    return ValidKey(key) && (gInput.repeatKey[key] == 1);
}

// Key is held
bool IsKeyDown(int key)
{
    return ValidKey(key) && (gInput.currentKey[key] == 1);
}

// Key went up since the previous frame
bool IsKeyReleased(int key)
{
    return ValidKey(key) && (gInput.previousKey[key] == 1) && (gInput.currentKey[key] == 0);
}

// Key is not held
bool IsKeyUp(int key)
{
    return !IsKeyDown(key);
}

// Next queued key press, 0 when the queue is empty
int GetKeyPressed(void)
{
    return PopFront(gInput.keyQueue, gInput.keyQueueCount);
}

// Next queued Unicode code point, 0 when the queue is empty
int GetCharPressed(void)
{
    return PopFront(gInput.charQueue, gInput.charQueueCount);
}

// Key that requests closing the window; KEY_NULL disables it
void SetExitKey(int key)
{
    gInput.exitKey = key;
}

//----------------------------------------------------------------------------------
// Mouse
//----------------------------------------------------------------------------------

// Button went down since the previous frame
bool IsMouseButtonPressed(int button)
{
    return ValidButton(button) && (gInput.previousButton[button] == 0) && (gInput.currentButton[button] == 1);
}

// Button is held
bool IsMouseButtonDown(int button)
{
    return ValidButton(button) && (gInput.currentButton[button] == 1);
}

// Button went up since the previous frame
bool IsMouseButtonReleased(int button)
{
    return ValidButton(button) && (gInput.previousButton[button] == 1) && (gInput.currentButton[button] == 0);
}

// Button is not held
bool IsMouseButtonUp(int button)
{
    return !IsMouseButtonDown(button);
}

// Mouse position in window pixels
int GetMouseX(void)
{
    return static_cast<int>(gInput.position.x);
}
int GetMouseY(void)
{
    return static_cast<int>(gInput.position.y);
}
Vector2 GetMousePosition(void)
{
    return gInput.position;
}

// Wheel movement since the previous frame along the axis that moved more
float GetMouseWheelMove(void)
{
    return (std::fabs(gInput.wheel.x) > std::fabs(gInput.wheel.y)) ? gInput.wheel.x : gInput.wheel.y;
}

// Wheel movement since the previous frame, both axes
Vector2 GetMouseWheelMoveV(void)
{
    return gInput.wheel;
}
