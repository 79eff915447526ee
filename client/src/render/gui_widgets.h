#pragma once

// How each kind of widget is drawn and what it reports, called by
// gui_render_entity once it has decided where the widget goes. Each returns
// its advance unsigned; the caller turns it for right-to-left rows.
//
// Index
//   1. Where a widget goes
//   2. The widgets
//   3. Geometry

#include "render/geometry.h"
#include "render/gui_entity.h"

namespace client::renderer {

class RlBackend;

// ---- 1. Where a widget goes --------------------------------------------------------

struct WidgetPlace {
    float x = 0;  // the cursor; a right-to-left widget ends here
    float y = 0;
    float line_height = 0;
    bool right_to_left = false;
    bool measure_only = false;
    bool reacts = false;  // recorded at the current GUI layer
};

// ---- 2. The widgets -------------------------------------------------------------------

GuiResult render_gui_text(RlBackend& rl, const GuiText& text, const WidgetPlace& at);
GuiResult render_gui_image(RlBackend& rl, const gui::Image& image, const WidgetPlace& at);
GuiResult render_gui_checkbox(RlBackend& rl, const gui::Checkbox& checkbox, const WidgetPlace& at);
GuiResult render_gui_slider(RlBackend& rl, const gui::Slider& slider, const WidgetPlace& at);
GuiResult render_gui_button(RlBackend& rl, const gui::Button& button, const WidgetPlace& at);
GuiResult render_gui_item(RlBackend& rl, const gui::Item& item, const WidgetPlace& at);

// ---- 3. Geometry ---------------------------------------------------------------------------

// The slider's value for the mouse at `mouse_x`, before clamping.
float slider_value_at(float mouse_x, float track_x, float track_w);
// The knob: knob_w x track height, centred on x + value x track width.
Rect slider_knob(Rect track, float value, float knob_w);

// A button's face and lower edge (the strip the face stands on), as drawn:
// pressing moves the face 5 pixels down and the edge 5 pixels up.
struct ButtonShape {
    Rect face;
    Rect edge;
};
ButtonShape button_shape(Rect box, float border, bool pressed);

}  // namespace client::renderer
