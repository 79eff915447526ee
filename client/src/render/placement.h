#pragma once

// The arithmetic of where things are drawn and whether they are drawn at all:
// the corner tests that skip off-screen and clipped work before any raylib
// call, sprite frames, the origin rule of textures and text placements.

#include <cstdint>
#include <vector>

#include "raylib.h"
#include "render/geometry.h"

namespace client::renderer {

// True when one of the rectangle's four corners lies inside `area`, bounds
// included. A rectangle that covers the whole area with every corner outside
// it counts as not visible.
bool any_corner_inside(Rect rect, Rect area);

// The clip test of a text whose top-left point is `at` and whose height is h:
// x within the clip, and its top or its bottom within the clip.
bool text_inside_clip(Point at, float height, Rect clip);

// Frame `index` of a sheet cut into frame_w x frame_h pieces, `per_row` to a row.
Rect sprite_source(float frame_w, float frame_h, float per_row, std::uint16_t index);

// What DrawTexturePro receives for a texture drawn into `dest`: the position
// moves by the origin so that dest.x, dest.y stays the top-left corner of the
// unrotated image and rotation turns about dest + origin. An origin that is
// zero to two decimals counts as zero. `flip` mirrors the source vertically.
struct TextureDraw {
    Rectangle source;
    Rectangle dest;
    Vector2 origin;
};
TextureDraw place_texture(Rect source, Rect dest, Point origin, bool flip);

// True when the draw shows the source smaller than it is along either axis,
// whatever the signs that mirror or flip it: the only draws that can sample a
// mipmap below the full picture.
bool reduces(const TextureDraw& draw);

// Top-left corner of a text of `text_size` centred in the box and turned with
// the box about its centre by `rotation` degrees.
Point centered_text_position(Point box_position, Point box_size, Point text_size, float rotation);

// The chequered squares beside a section title: two 24 x 24 rows, left of the
// text from x 0 and right of it up to the screen width.
std::vector<Rect> section_title_squares(float screen_w, float text_x, float text_w, float band_y);

// raylib's rlScissor takes whole pixels with y counted from the bottom.
struct ScissorBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const ScissorBox&) const = default;
};
ScissorBox to_scissor_box(Rect clip, int render_height);

}  // namespace client::renderer
