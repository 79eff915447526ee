#pragma once

// Laying widgets out: one widget at a cursor, or a row of them that wraps at
// the screen's right edge. Right-to-left rows grow leftwards from the cursor
// and report negative advances, so callers always add advances to walk on.
//
//   const GuiRow row = gui_render_entities({gui::Image{"coin", 32, 32}, gui::Space{12},
//                                           gui_text(layer, 30, gold, WHITE, 0)},
//                                          false, false, x, y, 30);
//
// Index
//   1. Rendering widgets
//   2. GUI layers: when a widget reacts
//   3. Layout arithmetic

#include <cstdint>
#include <vector>

#include "render/geometry.h"
#include "render/gui_entity.h"

namespace client::renderer {

class RlBackend;

// ---- 1. Rendering widgets --------------------------------------------------------

// Draws one widget at (x, y) on a line `line_height` tall, or only measures it.
// When drawing inside a clip that does not hold (x, y) the widget is skipped
// (state 0, advance 0).
GuiResult gui_render_entity(const GuiEntity& entity, bool right_to_left, bool measure_only, float x, float y,
                            float line_height);

struct GuiRow {
    std::vector<GuiResult> results;  // one per widget, in order
    Point cursor;                    // where the next widget would go
};

// Lays the widgets out one after another from (x, y). When drawing, each is
// measured first and, if it would reach the screen's right edge, the row goes
// on one line lower at x.
GuiRow gui_render_entities(const std::vector<GuiEntity>& entities, bool right_to_left, bool measure_only, float x,
                           float y, float line_height);

// The same on a given renderer rather than the global one.
GuiResult gui_render_entity(RlBackend& rl, const GuiEntity& entity, bool right_to_left, bool measure_only, float x,
                            float y, float line_height);
GuiRow gui_render_entities(RlBackend& rl, const std::vector<GuiEntity>& entities, bool right_to_left, bool measure_only,
                           float x, float y, float line_height);

// ---- 2. GUI layers ------------------------------------------------------------------

// The GUI layer the widget was first seen in; the first call records the
// current gui_layer and the record never changes.
std::int32_t gui_entity_layer(RlBackend& rl, const GuiEntity& entity);
// Whether the widget answers the mouse now: its recorded layer is the current one.
bool gui_entity_reacts(RlBackend& rl, const GuiEntity& entity);

// ---- 3. Layout arithmetic --------------------------------------------------------------

// Left edge of a box `width` wide laid out at x.
inline float box_left(float x, float width, bool right_to_left) { return right_to_left ? x - width : x; }

// Where a row widget of `advance` is drawn: at the cursor, or at the start of
// the next line when the screen width is reached (screen_w <= cursor.x + advance).
Point row_position(Point cursor, float advance, float start_x, float line_height, float screen_w);

// Whether the point lies inside the rectangle, edges included.
bool contains(Rect rect, Point p);

}  // namespace client::renderer
