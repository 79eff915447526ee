// Where the GUI harness puts the widgets that its test drives with real X
// input, shared by gui_harness.cpp and gui_harness_test.cpp. Window pixels.
#pragma once

namespace gui_harness {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

// Buttons of the scene: label, left edge and top of the row.
constexpr const char* kPressLabel = "Press me";
constexpr float kPressX = 40, kPressY = 40;
constexpr const char* kOpenModalLabel = "Open modal";
constexpr float kOpenModalX = 40, kOpenModalY = 120;
// First drawn once the modal window is open.
constexpr const char* kLateLabel = "Late";
constexpr float kLateX = 40, kLateY = 200;
constexpr float kButtonLine = 50;  // line height of those rows

// A window with a title tab, dragged by it, holding a text input.
constexpr float kDragX = 420, kDragY = 150, kDragW = 460, kDragH = 260;
constexpr const char* kDragTitle = "Drag me";
constexpr float kInputOffsetX = 32, kInputOffsetY = 60, kInputW = 360, kInputH = 32;

// The modal window.
constexpr float kModalX = 300, kModalY = 420, kModalW = 400, kModalH = 200;

}  // namespace gui_harness
