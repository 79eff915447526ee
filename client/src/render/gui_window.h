#pragma once

// Windows of the GUI toolkit: a framed panel with an optional title tab (by
// which it is dragged), minimise and close buttons, Escape, and a pop-in
// animation. A window is created once by name (RlBackend::gui_create_window)
// and drawn every frame with gui_render_window; a modal one raises the GUI
// layer while it exists, so the widgets beneath it stop reacting.
//
//   rl().gui_create_window("craft_window", anim::Animation::default_bubble(), rect,
//                          true, false, true, "Craft", false, true);
//   const WindowResult shown = gui_render_window("craft_window", [&](Rect content) { ... });
//   if (shown.removed) ...  // closed with its button or Escape
//
// Index
//   1. AnimatedWindow, the table entry
//   2. Drawing a window
//   3. Geometry of the frame, tab and buttons

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "anim/animation.h"
#include "render/geometry.h"

namespace client::renderer {

// ---- 1. AnimatedWindow -------------------------------------------------------------

// One open window, kept in the renderer's window table under its name.
struct AnimatedWindow {
    std::optional<std::string> title;  // text of the title tab
    anim::Animation animation;         // moves or scales the window; Idle once finished
    Rect rect;                         // where the window is, unscaled
    float scale = 1.0f;                // while it opens
    bool open = true;                  // false once its close button is pressed
    bool closable = false;             // close button and Escape
    bool minimisable = false;          // minimise button
    bool minimised = false;            // only the title tab is drawn
    bool titled = false;               // title tab even without a title
    bool dragging = false;             // the title tab is held
    Point grab;                        // mouse offset in the title tab while dragging
    bool modal = false;                // counts towards the GUI layer
};

// ---- 2. Drawing a window ------------------------------------------------------------

struct WindowResult {
    Rect content;          // the drawn rectangle handed to the content; empty when nothing was drawn
    bool removed = false;  // closed this frame (close button or Escape) and taken out of the table
};

// Ticks the window's animation, draws its frame, title tab and buttons, then
// the content clipped to the drawn rectangle. An unknown name draws nothing.
// The window is removed when its close button is pressed, or on Escape when
// it is closable. Stops the program when the "gui" texture is missing.
WindowResult gui_render_window(std::string_view name, const std::function<void(Rect)>& content);

// ---- 3. Geometry ----------------------------------------------------------------------

inline constexpr float kTitleTabHeight = 40;
inline constexpr float kWindowButtonSize = 32;

// Scale a window starts at: the first keyframe's (a bubble's starting scale, a
// path's first waypoint's), 1 when the animation has none.
float initial_window_scale(const anim::Animation& animation);
// The rectangle scaled by `scale` about its centre.
Rect scale_about_centre(Rect rect, float scale);
// The title tab standing on the window's top edge, `title_width` + 32 wide
// (100 without a title).
Rect title_tab_rect(Rect window, std::optional<float> title_width);
// The minimise button just right of the title tab.
Rect minimise_button_rect(Rect tab);
// The close button above the window's top-right corner.
Rect close_button_rect(Rect window);
// Where a window dragged by its tab goes: the tab's origin follows the mouse.
Point dragged_window_position(Point mouse, Point grab);

}  // namespace client::renderer
